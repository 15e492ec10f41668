/*
 * Saves the reader's book and window memory to expanded memory or a private file, gives that
 * memory up while another program runs, then reads it back and checks it. The order is
 * PrepareSwap, ExecSwapped, ReleaseSwap: the first sizes the image and claims a store, the second
 * moves the image out and in, the third frees the store. EmsInUse and FileInUse say which store is
 * held, and at most one is set. An exit handler also releases the store if the process ends in
 * between.
 */
#include "programs/swap.h"

#include <algorithm>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "book/book_image.h"
#include "platform/backend.h"
#include "platform/dos_services.h"
#include "platform/expanded_memory.h"
#include "platform/machine.h"
#include "platform/private_files.h"
#include "platform/program_files.h"
#include "screen/windows.h"

namespace tome {

namespace {

// The file copy goes through a buffer of this size, so the image never needs a second full copy in
// memory.
constexpr std::size_t FileChunk = 32768;

// The reader cannot go on without its book; the terminal is the shell's again
// by now, so the reason is told there.
[[noreturn]] void NotReadBack(int code, std::string_view why) {
  EndProcess(code, "the book could not be read back after the program: " + std::string(why));
}

// A stretch of the reader's memory that is saved and given back.
struct Region {
  uint8_t* data;
  std::size_t size;
};

// Both corners are inside the window: columns 8 to 72 and rows 6 to 20 make 65 * 15 = 975 cells.
// The floor of 1 keeps a degenerate window from asking for an empty or negative size.
std::size_t WindowCells(const SavedWindow& w) {
  int cells = (w.x2 - w.x1 + 1) * (w.y2 - w.y1 + 1);
  return static_cast<std::size_t>(cells > 0 ? cells : 1);
}

// The book's blocks that memory holds. A large book's text, tables and
// dictionary stay where the executable's mapping has them; only its header,
// which the reader changes in memory, is state of its own.
std::vector<Region> BookRegions() {
  if (IsLargeBook()) return {{BookHeader.data(), BookHeader.size()}};
  return {{BookHeader.data(), BookHeader.size()},
          {FirstTextStore.data(), FirstTextStore.size()},
          {SecondTextStore.data(), SecondTextStore.size()},
          {PackDictionary.data(), PackDictionary.size()}};
}

// The order, book first and then the windows from the start of WindowStack, fixes the image's
// layout, so saving and restoring must see the same stack.
std::vector<Region> SwappedRegions() {
  std::vector<Region> r = BookRegions();
  for (SavedWindow& w : WindowStack) {
    r.push_back({reinterpret_cast<uint8_t*>(w.buffer.get()), WindowCells(w) * sizeof(Cell)});
  }
  return r;
}

// The image as one run of bytes over its regions, read or written from its start.
class ImageStream {
 public:
  explicit ImageStream(std::vector<Region> regions) : regions_(std::move(regions)) {}
  void Out(uint8_t* to, std::size_t n) { Move(to, n, true); }
  void In(const uint8_t* from, std::size_t n) { Move(const_cast<uint8_t*>(from), n, false); }

 private:
  // Copies up to the end of the current region, then goes on in the next; the position is kept
  // between calls. With regions of 10 and 20 bytes, a call for 16 takes 10 and 6, and the next
  // starts at offset 6 of the second. An empty region is stepped over.
  void Move(uint8_t* buffer, std::size_t n, bool out) {
    while (n > 0 && region_ < regions_.size()) {
      Region& r = regions_[region_];
      std::size_t step = std::min(n, r.size - offset_);
      if (out) {
        std::copy_n(r.data + offset_, step, buffer);
      } else {
        std::copy_n(buffer, step, r.data + offset_);
      }
      buffer += step;
      n -= step;
      offset_ += step;
      if (offset_ == r.size) {
        ++region_;
        offset_ = 0;
      }
    }
  }
  std::vector<Region> regions_;
  std::size_t region_ = 0;
  std::size_t offset_ = 0;
};

uint64_t Checksum(const std::vector<Region>& regions) {
  uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const Region& r : regions) {
    for (std::size_t i = 0; i < r.size; ++i) h = (h ^ r.data[i]) * 1099511628211ull;
  }
  return h;
}

// Rounds up: one byte more than two pages needs three.
int EmsPages() {
  return static_cast<int>((SwapImageSize + EmsPageBytes - 1) / EmsPageBytes);
}

// Which way the image goes between the reader's memory and the store.
enum class Direction { Save, Restore };

// Page by page through the page frame; the page map is put back either way,
// however far it got.
bool MoveThroughEms(const std::vector<Region>& regions, Direction direction) {
  ImageStream image(regions);
  EmsSavePageMap(EmsHandle);
  int64_t remaining = SwapImageSize;
  bool moved = true;
  for (int page = 0; remaining > 0; ++page) {
    // Each page of the store in turn is mapped to the same slot 0 of the frame, so the copy below
    // always uses one address.
    if (EmsMapPage(EmsHandle, page, 0) != ems::Ok) {
      moved = false;
      break;
    }
    std::size_t n = static_cast<std::size_t>(std::min<int64_t>(remaining, EmsPageBytes));
    if (direction == Direction::Save) {
      image.Out(EmsFrameMemory(0), n);
    } else {
      image.In(EmsFrameMemory(0), n);
    }
    remaining -= static_cast<int64_t>(n);
  }
  EmsRestorePageMap(EmsHandle);
  return moved;
}

bool MoveThroughFile(const std::vector<Region>& regions, Direction direction) {
  ImageStream image(regions);
  // Saving leaves the file position at the end, so the restore through the same handle has to
  // start from the beginning again.
  if (!RewindFile(SwapFileHandle)) return false;
  std::vector<uint8_t> chunk(FileChunk);
  for (int64_t remaining = SwapImageSize; remaining > 0;) {
    std::size_t n = static_cast<std::size_t>(std::min<int64_t>(remaining, FileChunk));
    if (direction == Direction::Save) {
      image.Out(chunk.data(), n);
      if (!WriteWholly(SwapFileHandle, chunk.data(), n)) return false;
    } else {
      if (!ReadWholly(SwapFileHandle, chunk.data(), n)) return false;
      image.In(chunk.data(), n);
    }
    remaining -= static_cast<int64_t>(n);
  }
  return true;
}

// The book's blocks keep their addresses and sizes and only their contents are given up, while the
// window buffers are freed outright. Call it only once the image is saved.
void GiveMemoryBack() {
  for (const Region& r : BookRegions()) DiscardMemory(r.data, r.size);
  for (SavedWindow& w : WindowStack) w.buffer.reset();
}

// The window corners stayed in WindowStack, so each new buffer has its old size; the contents come
// with the restore that follows.
void TakeMemoryBack() {
  for (SavedWindow& w : WindowStack) {
    w.buffer.reset(new (std::nothrow) Cell[WindowCells(w)]);
    if (!w.buffer) NotReadBack(MemoryNotRegained, "memory ran out");
  }
}

void (*previousExitProc)() = nullptr;

void SwapExitHandler() {
  // Puts the earlier handler back first, so the chain of exit handlers goes on past this one.
  ExitProc = previousExitProc;
  ReleaseSwap();
}

}  // namespace

bool PrepareSwap(std::string_view swapPath) {
  // One swap at a time: a second claim would overwrite the handle of the store already held.
  if (EmsInUse || FileInUse) return false;
  SwapImageSize = 0;
  // The moves rely on this total, so no window may be opened or closed between here and
  // ExecSwapped.
  for (const Region& r : SwappedRegions()) SwapImageSize += static_cast<int64_t>(r.size);
  if (SwapImageSize <= 0) return false;
  if (EmsAllowed && EmsDriverPresent()) {
    uint16_t handle = 0;
    if (EmsAllocatePages(EmsPages(), handle) == ems::Ok) {
      EmsInUse = true;
      EmsHandle = handle;
      if (EmsGetPageFrame(FrameSegment) == ems::Ok) return true;
      // Pages without a frame to reach them are of no use; they are returned and the file is tried
      // instead.
      EmsDeallocatePages(EmsHandle);
      EmsInUse = false;
    }
  }
  if (swapPath.empty()) return false;
  SwapFileName = std::string(swapPath);
  if (FreeBytesIn(DirectoryOf(swapPath)) > SwapImageSize) {
    SwapFileHandle = CreatePrivateFile(SwapFileName);
    if (SwapFileHandle >= 0) {
      FileInUse = true;
      return true;
    }
  }
  FileInUse = false;
  return false;
}

uint16_t ExecSwapped(const std::string& path, std::string_view params) {
  std::vector<Region> regions = SwappedRegions();
  const uint64_t sum = Checksum(regions);
  bool toEms = EmsInUse;
  // A failed save returns before any memory is given up, so the reader goes on intact and the
  // program is not started.
  if (toEms ? !MoveThroughEms(regions, Direction::Save)
            : !FileInUse || !MoveThroughFile(regions, Direction::Save)) {
    return 1;
  }

  GiveMemoryBack();
  uint16_t result = LoadAndExecute(path, params);
  TakeMemoryBack();

  // The list is built anew because the window buffers now lie at new addresses.
  regions = SwappedRegions();
  bool restored = toEms ? MoveThroughEms(regions, Direction::Restore)
                        : MoveThroughFile(regions, Direction::Restore);
  // The sum taken before the save must come out again; a store that reads without error but holds
  // other bytes is caught here. NotReadBack does not return.
  if (!restored || Checksum(regions) != sum) {
    if (toEms) NotReadBack(EmsRestoreFailed, "expanded memory failed");
    NotReadBack(FileRestoreFailed, "the swap file was changed");
  }
  return result;
}

// The flags make a second call do nothing, so the normal release and the exit handler can both
// run.
void ReleaseSwap() {
  if (EmsInUse) {
    EmsDeallocatePages(EmsHandle);
    EmsInUse = false;
  } else if (FileInUse) {
    CloseFile(SwapFileHandle);
    SwapFileHandle = -1;
    DeleteFile(SwapFileName);
    FileInUse = false;
  }
}

void SwapInit() {
  // Has to come before the resets, as it still needs the old handle and file name.
  ReleaseSwap();
  EmsAllowed = true;
  SwapImageSize = 0;
  EmsHandle = FrameSegment = 0;
  SwapFileName.clear();
  // Hooking in twice would make the handler its own predecessor, and the real previous one would
  // be lost.
  if (ExitProc == SwapExitHandler) return;
  previousExitProc = ExitProc;
  ExitProc = SwapExitHandler;
}

}  // namespace tome
