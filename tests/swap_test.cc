/*
 * Checks how the reader moves its book out of memory while another program runs, and how it gets
 * the book back. PrepareSwap picks a store, expanded memory or else a file; ExecSwapped saves the
 * image there, clears it, runs the child and restores it; ReleaseSwap gives the store up. The
 * state lives in globals, so the tests compare the book's bytes before and after and put back what
 * a failed restore leaves behind. An exit shows up here as a thrown ProcessEnded.
 */
#include "programs/swap.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <vector>

#include "book/book_image.h"
#include "platform/backend.h"
#include "platform/expanded_memory.h"
#include "platform/machine.h"
#include "programs_fixture.h"
#include "screen/windows.h"
#include "support/reader_run.h"

namespace tome {
namespace {

namespace fs = std::filesystem;

BookLayout Book() {
  BookLayout b;
  b.title = "Swapped";
  b.infoLines = {"info"};
  for (int i = 1; i <= 300; ++i) b.lines.push_back("line " + std::to_string(i) + " of the book");
  return b;
}

constexpr int64_t BlockBytes = static_cast<int64_t>(HeaderSize + 2 * StoreSize + DictionarySize);

// Joins the four parts of the book in memory, so that one comparison shows whether a restore
// brought all of them back.
std::vector<uint8_t> BookBytes() {
  std::vector<uint8_t> bytes(BookHeader.begin(), BookHeader.end());
  bytes.insert(bytes.end(), FirstTextStore.begin(), FirstTextStore.end());
  bytes.insert(bytes.end(), SecondTextStore.begin(), SecondTextStore.end());
  bytes.insert(bytes.end(), PackDictionary.begin(), PackDictionary.end());
  return bytes;
}

class Swap : public ::testing::Test {
 protected:
  // The copy in before is taken once the book is loaded and the reader started; the tests measure
  // a restore against it.
  Swap() : run(Book()) {
    run.Start();
    ProgramPlace::Program(place.bin, "child");
    child = (place.bin / "child").string();
    before = BookBytes();
  }
  std::string SwapPath() const { return place.SwapFile().string(); }

  // Declared before run, so it is destroyed after it.
  ProgramPlace place;
  ReaderRun run;
  std::string child;
  std::vector<uint8_t> before;
};

TEST_F(Swap, ExpandedMemoryHoldsTheImageWhileTheProgramRuns) {
  run.backend.ems.emplace();
  ExpandedMemoryService& ems = *run.backend.ems;
  ASSERT_TRUE(PrepareSwap(SwapPath()));
  EXPECT_TRUE(EmsInUse);
  EXPECT_FALSE(FileInUse);
  EXPECT_EQ(SwapImageSize, BlockBytes);
  // Rounds up to whole pages of 16384 bytes: 16384 bytes need one page, 16385 need two.
  const int pages = static_cast<int>((BlockBytes + 16383) / 16384);
  EXPECT_EQ(ems.AllocatedPages(), pages);
  EXPECT_EQ(FrameSegment, 0xD000);
  bool released = false;
  // The cleared store can be seen only from inside the child's run, since ExecSwapped has filled
  // it again by the time it returns.
  run.backend.whileRunning = [&] {
    released =
        std::all_of(FirstTextStore.begin(), FirstTextStore.end(), [](uint8_t b) { return b == 0; });
  };
  EXPECT_EQ(ExecSwapped(child, "a b"), 0);
  EXPECT_TRUE(released);
  EXPECT_EQ(BookBytes(), before);
  EXPECT_FALSE(fs::exists(place.SwapFile()));
  ASSERT_EQ(run.backend.started.size(), 1u);
  EXPECT_EQ(run.backend.started[0].argv, (std::vector<std::string>{child, "a", "b"}));
  // A store is still held from the first call, so a second PrepareSwap is refused until
  // ReleaseSwap.
  EXPECT_FALSE(PrepareSwap(SwapPath()));
  ReleaseSwap();
  EXPECT_FALSE(EmsInUse);
  EXPECT_EQ(ems.AllocatedPages(), 0);
}

TEST_F(Swap, TheFileIsTriedWhenExpandedMemoryFails) {
  struct Case {
    int freePages;
    bool frame;
  };
  // Two ways to fail: three free pages are too few for the image, and 64 are of no use without a
  // page frame.
  for (Case c : {Case{3, true}, Case{64, false}}) {
    run.backend.ems.emplace();
    run.backend.ems->freePages = c.freePages;
    run.backend.ems->frameAvailable = c.frame;
    ASSERT_TRUE(PrepareSwap(SwapPath()));
    EXPECT_FALSE(EmsInUse);
    EXPECT_TRUE(FileInUse);
    EXPECT_EQ(run.backend.ems->AllocatedPages(), 0);
    EXPECT_TRUE(fs::exists(place.SwapFile()));
    ReleaseSwap();
    EXPECT_FALSE(fs::exists(place.SwapFile()));
  }
}

TEST_F(Swap, NotAllowedExpandedMemoryIsNotUsed) {
  run.backend.ems.emplace();
  EmsAllowed = false;
  ASSERT_TRUE(PrepareSwap(SwapPath()));
  EmsAllowed = true;
  EXPECT_TRUE(FileInUse);
  // No allocation was even tried, which the page count alone would not show.
  EXPECT_EQ(run.backend.ems->allocations, 0);
  ReleaseSwap();
}

TEST_F(Swap, AMappingErrorWhileSavingStartsNothing) {
  run.backend.ems.emplace();
  // The third mapping fails while the image is still being saved, so the child must not start and
  // the book must be whole.
  run.backend.ems->failMapFrom = 3;
  ASSERT_TRUE(PrepareSwap(SwapPath()));
  EXPECT_EQ(ExecSwapped(child, ""), 1);
  EXPECT_TRUE(run.backend.started.empty());
  EXPECT_EQ(BookBytes(), before);
  EXPECT_EQ(run.backend.ems->pageMapRestores, run.backend.ems->pageMapSaves);
  ReleaseSwap();
}

TEST_F(Swap, AMappingErrorWhileRestoringEnds253) {
  run.backend.ems.emplace();
  const int pages = static_cast<int>((BlockBytes + 16383) / 16384);
  // Saving maps one page at a time and uses up the first mappings, as many as there are pages;
  // number pages + 2 is therefore the second one of the restore.
  run.backend.ems->failMapFrom = pages + 2;
  ASSERT_TRUE(PrepareSwap(SwapPath()));
  try {
    ExecSwapped(child, "");
    FAIL() << "the reader went on without its image";
  } catch (const ProcessEnded& e) {
    EXPECT_EQ(e.code, EmsRestoreFailed);
  }
  EXPECT_EQ(run.backend.ems->pageMapSaves, 2);
  EXPECT_EQ(run.backend.ems->pageMapRestores, 2) << "the restore put the page map back too";
  EXPECT_TRUE(run.backend.left);
  EXPECT_EQ(run.backend.endMessage,
            "the book could not be read back after the program: expanded memory failed");
  // The exit handler gave the pages back.
  EXPECT_FALSE(EmsInUse);
  EXPECT_EQ(run.backend.ems->AllocatedPages(), 0);
  // The restore failed halfway, so the image is loaded again from the copy.
  LoadImageBytes(before.data());
}

TEST_F(Swap, TheFileHoldsTheImageAndTheSavedWindows) {
  OpenWindow(8, 6, 72, 20, 15, 1, 1);
  // The cells are copied before the swap because the window's buffer is given up while the child
  // runs. Columns 8 to 72 and rows 6 to 20 make 65 * 15 = 975 cells, two bytes each in the swap
  // image.
  std::vector<Cell> saved(WindowStack.back().buffer.get(),
                          WindowStack.back().buffer.get() + 65 * 15);
  ASSERT_TRUE(PrepareSwap(SwapPath()));
  EXPECT_EQ(SwapImageSize, BlockBytes + 65 * 15 * 2);
  uintmax_t sizeWhileRunning = 0;
  bool windowReleased = false;
  run.backend.whileRunning = [&] {
    sizeWhileRunning = fs::file_size(place.SwapFile());
    windowReleased = WindowStack.back().buffer == nullptr;
  };
  EXPECT_EQ(ExecSwapped(child, ""), 0);
  EXPECT_EQ(sizeWhileRunning, static_cast<uintmax_t>(SwapImageSize));
  EXPECT_TRUE(windowReleased);
  EXPECT_EQ(BookBytes(), before);
  EXPECT_TRUE(std::equal(saved.begin(), saved.end(), WindowStack.back().buffer.get()));
  EXPECT_TRUE(fs::exists(place.SwapFile()));
  ReleaseSwap();
  EXPECT_FALSE(fs::exists(place.SwapFile()));
  CloseWindow();
}

TEST_F(Swap, FreeSpaceMustExceedTheImage) {
  // Free space equal to the image is refused and one byte more is enough. A negative answer is
  // refused as well.
  run.backend.freeBytes = BlockBytes;
  EXPECT_FALSE(PrepareSwap(SwapPath()));
  EXPECT_FALSE(FileInUse);
  EXPECT_FALSE(fs::exists(place.SwapFile()));
  run.backend.freeBytes = BlockBytes + 1;
  EXPECT_TRUE(PrepareSwap(SwapPath()));
  ReleaseSwap();
  run.backend.freeBytes = -1;
  EXPECT_FALSE(PrepareSwap(SwapPath()));
}

TEST_F(Swap, AFileThereAlreadyIsNeverUsed) {
  std::ofstream(place.SwapFile()) << "someone else's";
  EXPECT_FALSE(PrepareSwap(SwapPath()));
  EXPECT_FALSE(PrepareSwap(""));
  // The 14 bytes are the text written above, so the file was neither replaced nor removed.
  EXPECT_EQ(fs::file_size(place.SwapFile()), 14u);
}

TEST_F(Swap, AStartThatFailsStillRestores) {
  ASSERT_TRUE(PrepareSwap(SwapPath()));
  run.backend.startError = ENOEXEC;
  EXPECT_EQ(ExecSwapped(child, ""), 11);
  EXPECT_EQ(BookBytes(), before);
  ReleaseSwap();
  EXPECT_FALSE(fs::exists(place.SwapFile()));
}

TEST_F(Swap, ADamagedFileEnds254AndTheFileGoes) {
  struct Damage {
    const char* what;
    void (*apply)(const fs::path&);
  };
  // One damage shortens the file; the other changes a byte and keeps the length, so comparing
  // sizes would not find it.
  const Damage damages[] = {
      {"cut short", [](const fs::path& p) { fs::resize_file(p, 1000); }},
      {"changed",
       [](const fs::path& p) {
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(5000);
         f.put('!');
       }},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    ASSERT_TRUE(PrepareSwap(SwapPath()));
    run.backend.whileRunning = [&] { d.apply(place.SwapFile()); };
    // These keep their values from the round before and would make its result pass for this one's.
    run.backend.left = false;
    run.backend.endMessage.clear();
    try {
      ExecSwapped(child, "");
      FAIL() << "the reader went on with a damaged image";
    } catch (const ProcessEnded& e) {
      EXPECT_EQ(e.code, FileRestoreFailed);
    }
    EXPECT_TRUE(run.backend.left);
    EXPECT_EQ(run.backend.endMessage,
              "the book could not be read back after the program: the swap file was changed");
    EXPECT_FALSE(FileInUse);
    EXPECT_FALSE(fs::exists(place.SwapFile()));
    // The process did not really end, so the next round needs the book and the swap state set up
    // again.
    LoadImageBytes(before.data());
    SwapInit();
  }
}

TEST_F(Swap, EveryWayOutReleasesAHeldStore) {
  for (bool breakIn : {false, true}) {
    ASSERT_TRUE(PrepareSwap(SwapPath()));
    try {
      if (breakIn) {
        CtrlBreak();
      } else {
        EndProcess(0);
      }
    } catch (const ProcessEnded& e) {
      EXPECT_EQ(e.code, breakIn ? 255 : 0);
    }
    EXPECT_FALSE(FileInUse);
    EXPECT_FALSE(fs::exists(place.SwapFile()));
    // A normal end and a break both drop the store without a message, as no restore was attempted.
    EXPECT_EQ(run.backend.endMessage, "");
    SwapInit();
  }
}

}  // namespace
}  // namespace tome
