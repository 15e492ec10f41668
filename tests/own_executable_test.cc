#include "platform/own_executable.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_services.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

using Names = std::vector<std::string>;

TEST(OwnExecutable, CandidatesAfterProcSelfExe) {
  struct Case {
    const char* execFn;
    const char* argv0;
    const char* path;
    Names after;  // the names tried after /proc/self/exe
  };
  const Case cases[] = {
      // A shell runs a command it found along PATH by its full name.
      {"/bin/tome", "tome", "/opt/bin:/bin", {"/bin/tome", "/opt/bin/tome", "/bin/tome"}},
      // argv[0] with a slash names the file itself; once is enough.
      {"./guide", "./guide", "/usr/bin", {"./guide"}},
      {"", "books/guide", "/usr/bin", {"books/guide"}},
      // A program started as exec -a does: both names.
      {"/srv/guide", "/usr/bin/tome", "/usr/bin", {"/srv/guide", "/usr/bin/tome"}},
      // Empty PATH entries are the current folder, as for the shell.
      {"", "guide", ":/opt/bin:", {"./guide", "/opt/bin/guide", "./guide"}},
      {"/srv/guide", "", "/usr/bin", {"/srv/guide"}},
      {"", "", "/usr/bin", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.execFn) + " | " + c.argv0 + " | " + c.path);
    Names expected{"/proc/self/exe"};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(OwnExecutableCandidates(c.execFn, c.argv0, c.path), expected);
  }
}

TEST(OwnExecutable, TheFirstNameThatOpensAsAFileWins) {
  TempFolder t;
  const std::string reader = t.Path("reader");
  TempFolder::Write(reader, "a reader");
  TempFolder::Write(t.Path("other"), "another file");
  std::filesystem::create_directory(t.Path("folder"));
  std::filesystem::create_symlink(reader, t.Path("link"));
  std::filesystem::create_symlink(t.Path("missing"), t.Path("dangling"));
  struct stat st;
  ASSERT_EQ(::stat(reader.c_str(), &st), 0);
  const std::string real = std::filesystem::canonical(reader).string();
  struct Case {
    Names candidates;
    std::string found;  // empty: none
  };
  const Case cases[] = {
      {{t.Path("missing"), t.Path("dangling"), t.Path("folder"), reader, t.Path("other")}, real},
      // A link names its target.
      {{t.Path("link"), t.Path("other")}, real},
      {{t.Path("missing"), t.Path("folder")}, ""},
      {{}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.found);
    std::optional<OwnFile> found = FirstReadableFile(c.candidates);
    ASSERT_EQ(found.has_value(), !c.found.empty());
    if (!found) continue;
    EXPECT_EQ(found->path, c.found);
    EXPECT_EQ(found->device, st.st_dev);
    EXPECT_EQ(found->inode, st.st_ino);
  }
}

TEST(OwnExecutable, ARelativeNameIsMadeAbsoluteInTheFolderItWasGivenIn) {
  TempFolder t;
  TempFolder::Write(t.Path("reader"), "a reader");
  const std::string before = std::filesystem::current_path().string();
  ASSERT_EQ(::chdir(t.Path("").c_str()), 0);
  std::optional<OwnFile> found = FirstReadableFile({"./reader"});
  ASSERT_EQ(::chdir(before.c_str()), 0);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, std::filesystem::canonical(t.Path("reader")).string());
}

TEST(OwnExecutable, ProcSelfExeIsKeptByItsName) {
  std::optional<OwnFile> found = FirstReadableFile({"/proc/self/exe"});
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, "/proc/self/exe");
  // The running program's folder is the one the test program lies in.
  std::optional<std::string> name = OwnExecutableName();
  ASSERT_TRUE(name);
  EXPECT_EQ(*name, std::filesystem::canonical("/proc/self/exe").string());
  EXPECT_EQ(ProgramFolder(), DirectoryOf(*name));
}

}  // namespace
}  // namespace tome
