/*
 * Emulates an expanded-memory driver in which handles own pages and a few frame slots hold copies
 * of the mapped ones. Allocate gives out a handle, Map copies one of its pages into a slot, and
 * what was written in the slot reaches the page only when Unmap copies it back, which Map and
 * RestorePageMap do before they refill a slot. The free functions at the end pass calls on to the
 * active backend's driver; without one, those that return a status give ems::Malfunction.
 */
#include "platform/expanded_memory.h"

#include "platform/backend.h"

namespace tome {

uint8_t ExpandedMemoryService::PageFrame(uint16_t& segment) const {
  if (!frameAvailable) return ems::Malfunction;
  segment = frameSegment;
  return ems::Ok;
}

uint8_t ExpandedMemoryService::Allocate(int pages, uint16_t& handle) {
  // Counts refused requests too.
  ++allocations;
  if (pages <= 0 || pages > freePages) return ems::NotEnoughPages;
  freePages -= pages;
  handle = nextHandle_++;
  handles_[handle].resize(static_cast<std::size_t>(pages));
  return ems::Ok;
}

// The frame holds a copy of the mapped page; unmapping writes it back, so the
// page keeps what was written through the frame.
void ExpandedMemoryService::Unmap(int physicalPage) {
  Mapping& m = mapped_[physicalPage];
  auto it = handles_.find(m.handle);
  // A negative logical marks an empty slot, and a handle no longer in the table has no page to
  // write back to.
  if (m.logical >= 0 && it != handles_.end()) it->second[m.logical] = frame_[physicalPage];
  m = {};
}

uint8_t ExpandedMemoryService::Map(uint16_t handle, int logicalPage, int physicalPage) {
  ++mapCalls;
  // With failMapFrom 3, two calls go on to the checks below and the third and later ones fail; 0
  // turns this off.
  if (failMapFrom > 0 && mapCalls >= failMapFrom) return ems::Malfunction;
  auto it = handles_.find(handle);
  if (it == handles_.end()) return ems::BadHandle;
  if (physicalPage < 0 || physicalPage >= EmsFramePages) return ems::BadPhysicalPage;
  if (logicalPage < 0 || logicalPage >= static_cast<int>(it->second.size())) {
    return ems::BadLogicalPage;
  }
  // Comes after the checks, so a refused call leaves the slot alone, and before the copy, so
  // mapping the same page again keeps what was written to it.
  Unmap(physicalPage);
  frame_[physicalPage] = it->second[logicalPage];
  mapped_[physicalPage] = {handle, logicalPage};
  return ems::Ok;
}

uint8_t ExpandedMemoryService::Deallocate(uint16_t handle) {
  auto it = handles_.find(handle);
  if (it == handles_.end()) return ems::BadHandle;
  for (int p = 0; p < EmsFramePages; ++p) {
    // Dropped without writing back, as the pages themselves are about to go.
    if (mapped_[p].handle == handle) mapped_[p] = {};
  }
  // The size has to be read before erase makes the iterator invalid.
  freePages += static_cast<int>(it->second.size());
  handles_.erase(it);
  savedMaps_.erase(handle);
  return ems::Ok;
}

uint8_t ExpandedMemoryService::SavePageMap(uint16_t handle) {
  if (handles_.count(handle) == 0) return ems::BadHandle;
  ++pageMapSaves;
  // Keeps which page each slot shows, not the contents; a second save under the same handle
  // replaces the first.
  savedMaps_[handle] = mapped_;
  return ems::Ok;
}

uint8_t ExpandedMemoryService::RestorePageMap(uint16_t handle) {
  auto saved = savedMaps_.find(handle);
  if (saved == savedMaps_.end()) return ems::BadHandle;
  ++pageMapRestores;
  for (int p = 0; p < EmsFramePages; ++p) {
    Unmap(p);
    const Mapping& m = saved->second[p];
    auto it = handles_.find(m.handle);
    // A saved page whose handle has been freed since is skipped, and its slot stays unmapped.
    if (m.logical >= 0 && it != handles_.end()) {
      frame_[p] = it->second[m.logical];
      mapped_[p] = m;
    }
  }
  // A save serves one restore; another without a new save returns BadHandle.
  savedMaps_.erase(saved);
  return ems::Ok;
}

int ExpandedMemoryService::AllocatedPages() const {
  int n = 0;
  for (const auto& [handle, pages] : handles_) n += static_cast<int>(pages.size());
  return n;
}

namespace {

ExpandedMemoryService* Driver() {
  // Null both before a backend is set and for a backend without expanded memory, so callers need
  // one test.
  return ActiveBackend ? ActiveBackend->ExpandedMemory() : nullptr;
}

}  // namespace

bool EmsDriverPresent() {
  return Driver() != nullptr;
}

uint8_t EmsGetPageFrame(uint16_t& segment) {
  return Driver() ? Driver()->PageFrame(segment) : ems::Malfunction;
}
uint8_t EmsAllocatePages(int pages, uint16_t& handle) {
  return Driver() ? Driver()->Allocate(pages, handle) : ems::Malfunction;
}
uint8_t EmsMapPage(uint16_t handle, int logicalPage, int physicalPage) {
  return Driver() ? Driver()->Map(handle, logicalPage, physicalPage) : ems::Malfunction;
}
uint8_t EmsDeallocatePages(uint16_t handle) {
  return Driver() ? Driver()->Deallocate(handle) : ems::Malfunction;
}
uint8_t EmsSavePageMap(uint16_t handle) {
  return Driver() ? Driver()->SavePageMap(handle) : ems::Malfunction;
}
uint8_t EmsRestorePageMap(uint16_t handle) {
  return Driver() ? Driver()->RestorePageMap(handle) : ems::Malfunction;
}
uint8_t* EmsFrameMemory(int physicalPage) {
  if (!Driver() || physicalPage < 0 || physicalPage >= EmsFramePages) return nullptr;
  return Driver()->Frame(physicalPage);
}

}  // namespace tome
