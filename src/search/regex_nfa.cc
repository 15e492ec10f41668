#include "search/regex_program.h"

namespace tome {

namespace {

bool Holds(RegexAssertion a, std::string_view line, std::size_t at) {
  if (a == AtLineStart) return at == 0;
  if (a == AtLineEnd) return at == line.size();
  bool before = at > 0 && IsRegexWordByte(static_cast<uint8_t>(line[at - 1]));
  bool after = at < line.size() && IsRegexWordByte(static_cast<uint8_t>(line[at]));
  return (before != after) == (a == AtWordBoundary);
}

}  // namespace

PikeVm::PikeVm(const RegexProgram& program) : program_(program) {
  for (List& list : lists_) {
    list.sparse.assign(program.insts.size(), 0);
    list.dense.assign(program.insts.size(), 0);
    list.threads.reserve(program.insts.size());
  }
}

// Adds the threads that pc leads to without taking a character, in priority
// order; an instruction already on the list is not added again, which is what
// keeps the run linear and a loop that takes nothing from going round.
void PikeVm::Add(List& list, int pc, int start, std::string_view line, std::size_t at) {
  stack_.clear();
  for (;;) {
    int slot = list.sparse[pc];
    if (slot >= list.size || list.dense[slot] != pc) {
      list.sparse[pc] = list.size;
      list.dense[list.size++] = pc;
      const RegexInst& inst = program_.insts[pc];
      if (inst.op == RegexInst::Jump) {
        pc = inst.x;
        continue;
      }
      if (inst.op == RegexInst::Split) {
        stack_.push_back(inst.y);
        pc = inst.x;
        continue;
      }
      if (inst.op == RegexInst::Assert) {
        if (Holds(inst.assertion, line, at)) {
          ++pc;
          continue;
        }
      } else {
        list.threads.push_back({pc, start});
      }
    }
    if (stack_.empty()) return;
    pc = stack_.back();
    stack_.pop_back();
  }
}

bool PikeVm::Find(std::string_view line, std::size_t from, std::size_t& start, std::size_t& end,
                  bool anchored) {
  List* now = &lists_[0];
  List* next = &lists_[1];
  now->size = 0;
  now->threads.clear();
  bool matched = false;
  for (std::size_t at = from;; ++at) {
    // A match found stops new starts: only threads before it may still give a longer one.
    if (!matched && (!anchored || at == from))
      Add(*now, program_.start, static_cast<int>(at), line, at);
    next->size = 0;
    next->threads.clear();
    for (const Thread& t : now->threads) {
      const RegexInst& inst = program_.insts[t.pc];
      if (inst.op == RegexInst::Match) {
        matched = true;
        start = static_cast<std::size_t>(t.start);
        end = at;
        break;
      }
      if (at < line.size() && inst.set.Has(static_cast<uint8_t>(line[at]))) {
        Add(*next, t.pc + 1, t.start, line, at + 1);
      }
    }
    if (at >= line.size() || ((matched || anchored) && next->threads.empty())) break;
    std::swap(now, next);
  }
  return matched;
}

}  // namespace tome
