// Moving the reader's memory out of the way while a program runs: the book
// blocks and the saved windows go to expanded memory or to a private swap file,
// their memory is given back meanwhile, and everything is read back and checked
// when the program has ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tome {

// Expanded memory may be used.
inline bool EmsAllowed = true;
// Which store PrepareSwap has reserved; at most one is true.
inline bool EmsInUse = false;
inline bool FileInUse = false;
// Bytes to save.
inline int64_t SwapImageSize = 0;
inline uint16_t EmsHandle = 0;
inline uint16_t FrameSegment = 0;
inline int SwapFileHandle = -1;
inline std::string SwapFileName;

// Exit codes when the reader cannot be brought back.
inline constexpr int EmsRestoreFailed = 253;
inline constexpr int FileRestoreFailed = 254;
inline constexpr int MemoryNotRegained = 255;

// Reserves a store for the image: expanded memory when allowed and present,
// else a new swap file at swapPath. False when none could be reserved, or one
// already is.
bool PrepareSwap(std::string_view swapPath);
// Saves the image, starts path and waits for it, restores the image. 0 when the
// program ran, the DOS error of its start, or 1 when saving failed (the program
// was not started). A restore that fails ends the process.
uint16_t ExecSwapped(const std::string& path, std::string_view params);
// Gives the reserved store back.
void ReleaseSwap();
// Start-up: no store held (one a previous run left is given back), and the
// exit handler that releases a store still held.
void SwapInit();

}  // namespace tome
