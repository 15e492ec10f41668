// What tomec's outputs may never do: grant more than the user had, follow a
// link however its path is spelt, wait on a pipe nobody reads, leave a
// half-written file behind a signal, or pass with its report lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include "support/fake_reader.h"
#include "support/shared_folder.h"
#include "support/temp_folder.h"
#include "tomec/binder.h"
#include "tomec/command_line.h"
#include "tomec/temporary_file.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

// Uses lstat so that a link would report its own mode and not its target's. The mask keeps the
// set-id and sticky bits along with the permissions and drops the file type. If the path can't be
// read, st stays zero, which matches none of the modes expected below.
mode_t ModeOf(const std::string& path) {
  struct stat st {};
  ::lstat(path.c_str(), &st);
  return st.st_mode & 07777;
}

TEST(OutputSafety, AReplacedFileKeepsItsPermissionsButNoSpecialBits) {
  TempFolder folder;
  const std::string path = folder.Path("guide");
  // Octal modes before and after. 06777 loses set-user-id and set-group-id and becomes 0777, and
  // 01750 loses the sticky bit. 0640 has nothing to lose; it shows that writing a Program adds no
  // execute bits to a file that had none.
  struct Case {
    mode_t before, after;
  } cases[] = {{06777, 0777}, {04755, 0755}, {01750, 0750}, {0640, 0640}};
  for (const Case& c : cases) {
    TempFolder::Write(path, "old");
    // Set after the old text is written, because on Linux a write by an ordinary user can clear
    // the set-id bits.
    ASSERT_EQ(::chmod(path.c_str(), c.before), 0);
    std::string error;
    ASSERT_TRUE(WriteOutput(path, "new", OutputKind::Program, nullptr, error)) << error;
    EXPECT_EQ(ModeOf(path), c.after) << std::oct << c.before;
    EXPECT_EQ(TempFolder::Read(path), "new");
  }
}

// As root in a shared folder: a file that another user made stays theirs.
TEST(OutputSafety, AnotherUsersFileIsNotReplaced) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  struct passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  TempFolder folder;
  // A sticky, world-writable folder like /tmp. The sticky bit does not hold root back, so the
  // refusal has to come from WriteOutput itself.
  ASSERT_EQ(::chmod(folder.root.c_str(), 01777), 0);
  const std::string path = folder.Path("guide");
  TempFolder::Write(path, "theirs");
  ASSERT_EQ(::chmod(path.c_str(), 06777), 0);
  ASSERT_EQ(::chown(path.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  std::string error;
  EXPECT_FALSE(WriteOutput(path, "ours", OutputKind::Program, nullptr, error));
  EXPECT_NE(error.find("belongs to nobody"), std::string::npos) << error;
  EXPECT_EQ(TempFolder::Read(path), "theirs");
  // The owner is checked as well as the text, since a file renamed over this one would belong to
  // root.
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
}

TEST(OutputSafety, ALinkIsRefusedHoweverItsPathIsSpelt) {
  TempFolder folder;
  const std::string victim = folder.Path("victim"), link = folder.Path("link");
  TempFolder::Write(victim, "kept");
  fs::create_symlink(victim, link);
  // A link to a pipe has two grounds for refusal. The loop expects the one about the link, so the
  // link must be noticed before its target is looked at.
  mkfifo(folder.Path("pipe").c_str(), 0600);
  fs::create_symlink(folder.Path("pipe"), folder.Path("pipe-link"));
  // On Linux /dev/fd leads to /proc/self/fd, so three steps up reach the root and the rest names
  // the link again. The path begins like an open descriptor but ends at an ordinary link, so
  // judging it by its prefix would let it through.
  const std::string viaDescriptors = "/dev/fd/../../.." + link;
  for (const std::string& out :
       {link, viaDescriptors, folder.Path("pipe-link"), "/proc/self/fd/../../../.." + link}) {
    std::string error;
    EXPECT_FALSE(CheckOutput(out, {}, error)) << out;
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    // Cleared so that the second message can only have come from WriteOutput.
    error.clear();
    EXPECT_FALSE(WriteOutput(out, "written", OutputKind::Data, nullptr, error)) << out;
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
  }
  EXPECT_EQ(TempFolder::Read(victim), "kept");
  // WriteOutput must neither write through the link nor put a regular file in its place.
  EXPECT_TRUE(fs::is_symlink(link));
}

// Opening a pipe for writing normally blocks until a reader opens it. If WriteOutput did that,
// this test would hang instead of failing.
TEST(OutputSafety, APipeThatNothingReadsIsRefusedAtOnce) {
  TempFolder folder;
  const std::string pipe = folder.Path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  std::string error;
  EXPECT_FALSE(WriteOutput(pipe, "bytes", OutputKind::Data, nullptr, error));
  EXPECT_NE(error.find("nothing reads"), std::string::npos) << error;
  EXPECT_TRUE(fs::is_fifo(pipe));
}

// A source that another user planted as a link in /tmp would have root
// compile a file that user may not read into a book that user may.
TEST(OutputSafety, ALinkThatAnotherUserPlantedInASharedFolderIsNotRead) {
  if (!RunningAsRoot()) GTEST_SKIP() << "needs root to give a link to another user";
  TempFolder folder;
  const std::string shared = folder.Path("shared"), secret = folder.Path("secret.txt");
  MakeFolder(shared, 01777);
  TempFolder::Write(secret, "not for the other user\n");
  // Both links lie in the same folder and lead to the same file. They differ just in the flag
  // given to PlantLink, so a refusal of one and not the other can't come from the target or the
  // folder.
  PlantLink(shared + "/theirs.txt", secret, true);
  PlantLink(shared + "/mine.txt", secret);
  std::vector<uint8_t> bytes;
  std::string error;
  EXPECT_FALSE(ReadWholeFile(shared + "/theirs.txt", bytes, error));
  EXPECT_NE(error.find("does not follow such links"), std::string::npos) << error;
  EXPECT_TRUE(bytes.empty());
  EXPECT_TRUE(ReadWholeFile(shared + "/mine.txt", bytes, error)) << error;
}

TEST(OutputSafety, ATerminatingSignalRemovesTheFileBeingWritten) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    TempFolder folder;
    // The signal ends a child process, so the test program survives to look at the folder. The
    // child leaves through _exit, which skips the exit handlers copied from the parent: 3 means
    // the file could not be made or written, 4 that the signal did not end the process.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TemporaryFile temp(folder.Path(".tomec-XXXXXX"));
      if (temp.fd() < 0 || ::write(temp.fd(), "half", 4) != 4) ::_exit(3);
      ::raise(signal);
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The child must die of the signal itself, not clean up and exit normally, so that whoever
    // waits for it can tell it was interrupted.
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);
    // Death by a signal runs no destructors, so an empty folder means the file was removed while
    // the signal was being handled.
    EXPECT_TRUE(fs::is_empty(folder.root)) << strsignal(signal);
  }
}

TEST(OutputSafety, AReportThatCannotBeWrittenFailsTheRun) {
  TempFolder folder;
  const std::string reader = folder.Path("reader"), source = folder.Path("book.txt");
  TempFolder::Write(reader, FakeReader());
  TempFolder::Write(source, "a line\n");
  std::FILE* err = std::tmpfile();
  // Has to run first, as the second of the runs below binds the image written here.
  ASSERT_EQ(RunTomec({source, "--image-only", "-o", folder.Path("img")}, err, err), 0);
  const std::vector<std::vector<std::string>> runs = {
      {source, "-o", folder.Path("book"), "--reader", reader},
      {"--bind", folder.Path("img"), "-o", folder.Path("bound"), "--reader", reader},
  };
  for (const std::vector<std::string>& args : runs) {
    // Writes to /dev/full fail for want of space. A buffered stream may not show this until it is
    // flushed, so the run has to flush its report before it settles on an exit status.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(RunTomec(args, full, err), 1) << args[0];
    std::fclose(full);
    // Both argument lists end with the output path, "--reader" and the reader, so the third from
    // the end is the output: index 2 of 5 in the first run, index 3 of 6 in the second.
    EXPECT_TRUE(fs::exists(args[args.size() - 3])) << "the output itself is written";
  }
  std::fclose(err);
}

}  // namespace
}  // namespace tome
