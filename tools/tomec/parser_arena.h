// Memory for a C parser that trusts its allocator: the arena counts what the
// parser holds and, past its budget or when the system has no more, jumps back
// out of the parse instead of answering. Every block is on the arena's ring,
// so that all of it goes back at once, without the parser's own release.
#pragma once

#include <csetjmp>
#include <cstddef>

namespace tome {

struct ParserArena {
  struct Block {
    Block* prev;
    Block* next;
  };

  ParserArena() = default;
  ParserArena(const ParserArena&) = delete;
  ParserArena& operator=(const ParserArena&) = delete;

  // Zeroed memory for count * size bytes. Only while `guarded` is a request
  // bounded, and a failure jumps to `out`; otherwise it answers nullptr.
  void* Allocate(std::size_t count, std::size_t size);
  void* Reallocate(void* p, std::size_t size);
  void Release(void* p);
  void FreeAll();

  std::size_t budget = 0;
  bool guarded = false;
  bool exhausted = false;  // the system had no more, whatever the budget
  std::jmp_buf out;

 private:
  void* Fail(bool system);
  bool Fits(std::size_t more) const;
  void Link(Block* b);
  void Unlink(Block* b);

  Block ring_{&ring_, &ring_};
  std::size_t held_ = 0;
};

}  // namespace tome
