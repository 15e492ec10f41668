#include "platform/mapped_file.h"

#include <sys/mman.h>
#include <unistd.h>

namespace tome {

uint8_t* MapFileCopy(int fd, uint64_t offset, std::size_t length) {
  // A mapping starts on a page of the file.
  uint64_t lead = offset % static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  void* base = ::mmap(nullptr, length + lead, PROT_READ | PROT_WRITE, MAP_PRIVATE, fd,
                      static_cast<off_t>(offset - lead));
  if (base == MAP_FAILED) return nullptr;
  return static_cast<uint8_t*>(base) + lead;
}

}  // namespace tome
