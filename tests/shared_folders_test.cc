/*
 * Checks, on real files in a temporary folder, which symbolic links may be followed and which
 * existing files may be written in place. The verdict turns on who owns the link or file and on
 * the owner and mode of the folder it lies in. Each test lays out its folders, then runs a table
 * of paths against the expected verdicts. Cases with another user's files need root, as only root
 * can give files away.
 */
#include "platform/shared_folders.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "support/shared_folder.h"
#include "support/temp_folder.h"

namespace tome {
namespace {

TEST(SharedFolders, WhichLinksMayBeFollowed) {
  TempFolder t;
  const std::string target = t.Path("target");
  TempFolder::Write(target, "old");
  MakeFolder(t.Path("real"), 0755);
  TempFolder::Write(t.Path("real/f"), "in a folder");
  // Sticky and writable by everyone, as /tmp is. Another user's link is refused only in such a
  // folder, and even there it passes when the folder's owner made it, as in owned.
  MakeFolder(t.Path("shared"), 01777);
  const bool root = RunningAsRoot();
  PlantLink(t.Path("shared/mine"), target);
  PlantLink(t.Path("shared/my-relative"), "../target");
  PlantLink(t.Path("shared/my-dangling"), t.Path("missing"));
  if (root) {
    PlantLink(t.Path("shared/theirs"), target, true);
    PlantLink(t.Path("shared/their-folder"), t.Path("real"), true);
    PlantLink(t.Path("shared/their-dangling"), t.Path("missing"), true);
    // The user's own link, leading to a refused one: the verdict has to cover the whole chain, not
    // just the first link.
    PlantLink(t.Path("to-theirs"), t.Path("shared/theirs"));
    MakeFolder(t.Path("owned"), 01777, true);
    PlantLink(t.Path("owned/owners"), target, true);
    MakeFolder(t.Path("private"), 0755);
    PlantLink(t.Path("private/theirs"), target, true);
    MakeFolder(t.Path("open"), 0777);
    PlantLink(t.Path("open/theirs"), target, true);
  }
  struct Case {
    const char* path;
    bool safe;
    bool needsRoot;
  };
  const Case cases[] = {
      {"target", true, false},
      {"shared/mine", true, false},
      {"shared/my-relative", true, false},
      {"shared/my-dangling", true, false},
      {"shared/nothing/there", true, false},
      {"shared/theirs", false, true},
      {"shared/their-folder/f", false, true},
      {"shared/their-dangling", false, true},
      {"to-theirs", false, true},
      {"owned/owners", true, true},
      {"private/theirs", true, true},
      {"open/theirs", true, true},
  };
  for (const Case& c : cases) {
    if (c.needsRoot && !root) continue;
    EXPECT_EQ(LinksSafeToFollow(t.Path(c.path)), c.safe) << c.path;
  }
  // Skipped only after the loop, so the user's own links are checked without root too.
  if (!root) GTEST_SKIP() << "links of another user need root";
}

TEST(SharedFolders, WhichFilesMayBeWrittenInPlace) {
  if (!RunningAsRoot()) GTEST_SKIP() << "files of another user need root";
  TempFolder t;
  MakeFolder(t.Path("shared"), 01777);
  MakeFolder(t.Path("owned"), 01777, true);
  MakeFolder(t.Path("private"), 0755);
  struct Case {
    const char* path;
    bool byOther;
    bool fifo;
    bool safe;
  };
  const Case cases[] = {
      {"shared/mine", false, false, true},      {"shared/theirs", true, false, false},
      {"shared/their-fifo", true, true, false}, {"owned/owners", true, false, true},
      {"private/theirs", true, false, true},
  };
  for (const Case& c : cases) {
    const std::string path = t.Path(c.path);
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    } else {
      TempFolder::Write(path, "old");
    }
    // The owner changes once the file exists; a group of -1 leaves the group alone.
    if (c.byOther) {
      ASSERT_EQ(::chown(path.c_str(), OtherUser(), static_cast<gid_t>(-1)), 0);
    }
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(SafeToWriteInPlace(path, st), c.safe) << c.path;
  }
  // What a link the user may follow leads to is judged in the folder it lies in.
  PlantLink(t.Path("private/to-theirs"), t.Path("shared/theirs"));
  struct stat st;
  ASSERT_EQ(::stat(t.Path("shared/theirs").c_str(), &st), 0);
  // Judged by the link's own folder this would be true, as private/theirs is above; shared, where
  // the file lies, makes it false.
  EXPECT_FALSE(SafeToWriteInPlace(t.Path("private/to-theirs"), st));
}

}  // namespace
}  // namespace tome
