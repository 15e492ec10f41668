/*
 * Hands out blocks whose ring header sits just before the pointer the caller gets, so that the
 * pointer alone leads back to its block. Allocate and Reallocate check the budget, then link the
 * block and count it in held_; Release and FreeAll unlink it before freeing. A refused request
 * ends in Fail, which returns nullptr or, while guarded, jumps to out, so out must have been set
 * in a frame that is still live.
 */
#include "tomec/parser_arena.h"

#include <malloc.h>

#include <cstdint>
#include <cstdlib>

namespace tome {

namespace {

// The caller's memory starts right after the header, so the header's size must keep malloc's
// alignment.
static_assert(sizeof(ParserArena::Block) % alignof(std::max_align_t) == 0);

// What a block takes from the system, malloc's own header included.
std::size_t Size(ParserArena::Block* b) {
  return malloc_usable_size(b) + sizeof(std::size_t);
}

}  // namespace

void* ParserArena::Fail(bool system) {
  if (!guarded) return nullptr;
  exhausted = system;
  std::longjmp(out, 1);
}

bool ParserArena::Fits(std::size_t more) const {
  // Compared by subtraction, since held_ + more could overflow.
  return !guarded || (more <= budget && held_ <= budget - more);
}

void ParserArena::Link(Block* b) {
  b->prev = &ring_;
  b->next = ring_.next;
  ring_.next->prev = b;
  ring_.next = b;
  held_ += Size(b);
}

void ParserArena::Unlink(Block* b) {
  b->prev->next = b->next;
  b->next->prev = b->prev;
  held_ -= Size(b);
}

void* ParserArena::Allocate(std::size_t count, std::size_t size) {
  if (size != 0 && count > (SIZE_MAX - sizeof(Block)) / size) return Fail(false);
  std::size_t bytes = count * size + sizeof(Block);
  if (!Fits(bytes)) return Fail(false);
  auto* b = static_cast<Block*>(std::calloc(1, bytes));
  if (!b) return Fail(true);
  Link(b);
  return b + 1;
}

void* ParserArena::Reallocate(void* p, std::size_t size) {
  if (!p) return Allocate(1, size);
  Block* b = static_cast<Block*>(p) - 1;
  if (size > SIZE_MAX - sizeof(Block)) return Fail(false);
  std::size_t bytes = size + sizeof(Block), had = Size(b);
  if (bytes > had && !Fits(bytes - had)) return Fail(false);
  // Off the ring first: realloc may move the block and leave its neighbours pointing at freed
  // memory.
  Unlink(b);
  auto* moved = static_cast<Block*>(std::realloc(b, bytes));
  if (!moved) {
    Link(b);
    return Fail(true);
  }
  Link(moved);
  return moved + 1;
}

void ParserArena::Release(void* p) {
  if (!p) return;
  Block* b = static_cast<Block*>(p) - 1;
  Unlink(b);
  std::free(b);
}

void ParserArena::FreeAll() {
  while (ring_.next != &ring_) {
    Block* b = ring_.next;
    Unlink(b);
    std::free(b);
  }
}

}  // namespace tome
