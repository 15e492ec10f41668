// Expanded memory (LIM EMS, INT 67h): a service with 16 KB logical pages that
// become visible one at a time through a page frame. A real terminal has no
// driver; the model here stands for one where a backend provides it.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <vector>

namespace tome {

inline constexpr int EmsPageBytes = 16384;
inline constexpr int EmsFramePages = 4;

// INT 67h status codes (AH) that the reader tells apart.
namespace ems {
inline constexpr uint8_t Ok = 0x00;
inline constexpr uint8_t Malfunction = 0x80;
inline constexpr uint8_t BadHandle = 0x83;
inline constexpr uint8_t NotEnoughPages = 0x88;
inline constexpr uint8_t BadLogicalPage = 0x8A;
inline constexpr uint8_t BadPhysicalPage = 0x8B;
}  // namespace ems

class ExpandedMemoryService {
 public:
  // What the driver has and where it fails; tests set these.
  int freePages = 64;
  bool frameAvailable = true;
  // The map call of this number (from 1, counted over the service's life) and
  // every later one fail; 0: none fails.
  int failMapFrom = 0;
  uint16_t frameSegment = 0xD000;

  // Calls made, for tests.
  int allocations = 0;
  int mapCalls = 0;
  int pageMapSaves = 0;
  int pageMapRestores = 0;

  uint8_t PageFrame(uint16_t& segment) const;
  uint8_t Allocate(int pages, uint16_t& handle);
  uint8_t Map(uint16_t handle, int logicalPage, int physicalPage);
  uint8_t Deallocate(uint16_t handle);
  uint8_t SavePageMap(uint16_t handle);
  uint8_t RestorePageMap(uint16_t handle);
  // The physical page's memory in the frame.
  uint8_t* Frame(int physicalPage) { return frame_[physicalPage].data(); }
  // Pages held by live handles.
  int AllocatedPages() const;

 private:
  using Page = std::array<uint8_t, EmsPageBytes>;
  struct Mapping {
    uint16_t handle = 0;
    int logical = -1;
  };
  void Unmap(int physicalPage);

  std::map<uint16_t, std::vector<Page>> handles_;
  uint16_t nextHandle_ = 1;
  std::array<Page, EmsFramePages> frame_{};
  std::array<Mapping, EmsFramePages> mapped_{};
  std::map<uint16_t, std::array<Mapping, EmsFramePages>> savedMaps_;
};

// The INT 67h calls, reaching the active backend's driver.
bool EmsDriverPresent();
uint8_t EmsGetPageFrame(uint16_t& segment);
uint8_t EmsAllocatePages(int pages, uint16_t& handle);
uint8_t EmsMapPage(uint16_t handle, int logicalPage, int physicalPage);
uint8_t EmsDeallocatePages(uint16_t handle);
uint8_t EmsSavePageMap(uint16_t handle);
uint8_t EmsRestorePageMap(uint16_t handle);
// The memory of a physical page of the frame; nullptr without a driver.
uint8_t* EmsFrameMemory(int physicalPage);

}  // namespace tome
