#include <algorithm>

#include "search/regex_program.h"

namespace tome {

namespace {

// A state's flags: where the next empty moves are looked at from.
constexpr uint8_t AtStart = 1;
constexpr uint8_t AfterWordByte = 2;

constexpr int NoMatch = -3;

uint32_t HashOf(const int* kernel, std::size_t n, uint8_t flags) {
  uint32_t h = 2166136261u ^ flags;
  for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<uint32_t>(kernel[i])) * 16777619u;
  return h;
}

}  // namespace

// Bytes that every set of the program (and \b) treats alike share a class,
// and the states' transitions are kept by class.
LazyDfa::LazyDfa(const RegexProgram& program, bool reverse) : program_(program), reverse_(reverse) {
  std::vector<ByteSet> sets;
  for (const RegexInst& inst : program.insts) {
    if (inst.op == RegexInst::Bytes) sets.push_back(inst.set);
  }
  if (program.wordAssertions) {
    ByteSet word;
    for (int c = 0; c < 256; ++c) {
      if (IsRegexWordByte(static_cast<uint8_t>(c))) word.Add(static_cast<uint8_t>(c));
    }
    sets.push_back(word);
  }
  auto before = [](const ByteSet& a, const ByteSet& b) {
    return std::lexicographical_compare(a.bits, a.bits + 4, b.bits, b.bits + 4);
  };
  std::sort(sets.begin(), sets.end(), before);
  sets.erase(std::unique(sets.begin(), sets.end()), sets.end());
  std::fill(std::begin(classOf_), std::end(classOf_), 0);
  int classes = 1;
  for (const ByteSet& set : sets) {
    int renamed[512];
    std::fill(std::begin(renamed), std::end(renamed), -1);
    int count = 0;
    for (int c = 0; c < 256; ++c) {
      int key = classOf_[c] * 2 + set.Has(static_cast<uint8_t>(c));
      if (renamed[key] < 0) renamed[key] = count++;
      classOf_[c] = static_cast<uint8_t>(renamed[key]);
    }
    classes = count;
  }
  representative_.assign(static_cast<std::size_t>(classes), 0);
  for (int c = 255; c >= 0; --c) representative_[classOf_[c]] = static_cast<uint8_t>(c);
  stride_ = classes + 1;
  mark_.assign(program.insts.size(), 0);
  Flush();
}

void LazyDfa::Flush() {
  kernelStart_.assign(1, 0);
  kernels_.clear();
  flags_.clear();
  next_.clear();
  matchOn_.clear();
  slots_.assign(64, -1);
  std::fill(std::begin(start_), std::end(start_), Unknown);
  ++flushes_;
}

// The state of kernel (sorted) and flags, made when there is none; as an
// offset into next_. A full cache is emptied first, so the memory stays bounded.
int LazyDfa::StateFor(const std::vector<int>& kernel, uint8_t flags) {
  uint32_t hash = HashOf(kernel.data(), kernel.size(), flags);
  std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    int s = slots_[i];
    if (s < 0) break;
    int from = kernelStart_[s], to = kernelStart_[s + 1];
    if (flags_[s] == flags && static_cast<std::size_t>(to - from) == kernel.size() &&
        std::equal(kernel.begin(), kernel.end(), kernels_.begin() + from)) {
      return s * stride_;
    }
  }
  std::size_t states = flags_.size();
  std::size_t bytes =
      (kernels_.size() + kernel.size() + (states + 1) * (stride_ + 2)) * sizeof(int);
  if (bytes > Budget && states > 0) Flush();
  int s = static_cast<int>(flags_.size());
  kernels_.insert(kernels_.end(), kernel.begin(), kernel.end());
  kernelStart_.push_back(static_cast<int>(kernels_.size()));
  flags_.push_back(flags);
  next_.resize(next_.size() + static_cast<std::size_t>(stride_), Unknown);
  if (reverse_) matchOn_.resize(next_.size(), 0);
  if (flags_.size() * 2 > slots_.size()) {
    slots_.assign(slots_.size() * 2, -1);
    for (int k = 0; k < s; ++k) {
      int from = kernelStart_[k];
      uint32_t h = HashOf(kernels_.data() + from, kernelStart_[k + 1] - from, flags_[k]);
      std::size_t i = h & (slots_.size() - 1);
      while (slots_[i] >= 0) i = (i + 1) & (slots_.size() - 1);
      slots_[i] = k;
    }
  }
  std::size_t i = hash & (slots_.size() - 1);
  while (slots_[i] >= 0) i = (i + 1) & (slots_.size() - 1);
  slots_[i] = s;
  return s * stride_;
}

int LazyDfa::StartState(uint8_t flags) {
  if (start_[flags] == Unknown) {
    scratch_.assign(1, program_.start);
    start_[flags] = StateFor(scratch_, flags);
  }
  return start_[flags];
}

// Where state (an offset) goes on a character of class cls, or at the line's
// end (the last class): the empty moves are taken now that the character on
// either side is known.
int LazyDfa::Step(int state, int cls) {
  int s = state / stride_;
  bool atEnd = cls == stride_ - 1;
  uint8_t c = atEnd ? 0 : representative_[cls];
  uint8_t flags = flags_[s];
  bool before = flags & AfterWordByte;
  bool after = !atEnd && IsRegexWordByte(c);
  if (++markEpoch_ == 0) {
    std::fill(mark_.begin(), mark_.end(), 0);
    markEpoch_ = 1;
  }
  stack_.assign(kernels_.begin() + kernelStart_[s], kernels_.begin() + kernelStart_[s + 1]);
  scratch_.clear();
  bool matched = false;
  while (!stack_.empty() && (!matched || reverse_)) {
    int pc = stack_.back();
    stack_.pop_back();
    if (mark_[pc] == markEpoch_) continue;
    mark_[pc] = markEpoch_;
    const RegexInst& inst = program_.insts[pc];
    switch (inst.op) {
      case RegexInst::Jump:
        stack_.push_back(inst.x);
        break;
      case RegexInst::Split:
        stack_.push_back(inst.y);
        stack_.push_back(inst.x);
        break;
      case RegexInst::Assert: {
        bool holds = inst.assertion == AtLineStart ? (flags & AtStart) != 0
                     : inst.assertion == AtLineEnd
                         ? atEnd
                         : (before != after) == (inst.assertion == AtWordBoundary);
        if (holds) stack_.push_back(pc + 1);
        break;
      }
      case RegexInst::Bytes:
        if (!atEnd && inst.set.Has(c)) scratch_.push_back(pc + 1);
        break;
      case RegexInst::Match:
        matched = true;
        break;
    }
  }
  stepMatched_ = matched;
  int to = matched ? Matched : NoMatch;
  if ((!matched || reverse_) && !atEnd) {
    // Unanchored: a match may start at every character.
    scratch_.push_back(program_.start);
    std::sort(scratch_.begin(), scratch_.end());
    scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());
    uint8_t nextFlags = program_.wordAssertions && after ? AfterWordByte : 0;
    int flushes = flushes_;
    to = StateFor(scratch_, nextFlags);
    // A flush took the state away, and its transitions with it.
    if (flushes != flushes_) return to;
  }
  next_[static_cast<std::size_t>(state + cls)] = to;
  if (reverse_) matchOn_[static_cast<std::size_t>(state + cls)] = matched;
  return to;
}

// Reads line from its end down to `from`: the state at each place tells
// whether a match of the reversed pattern ends there, so one of the pattern starts there.
bool LazyDfa::LeftmostStart(std::string_view line, std::size_t from, std::size_t& start) {
  int state = StartState(AtStart);
  bool found = false;
  for (std::size_t at = line.size();; --at) {
    int cls = at > 0 ? classOf_[static_cast<uint8_t>(line[at - 1])] : stride_ - 1;
    auto edge = static_cast<std::size_t>(state + cls);
    int to = next_[edge];
    bool matched;
    if (to == Unknown) {
      to = Step(state, cls);
      matched = stepMatched_;
    } else {
      matched = to == Matched || (to >= 0 && matchOn_[edge]);
    }
    if (matched) {
      start = at;
      found = true;
    }
    if (at == from) return found;
    state = to;
  }
}

bool LazyDfa::FirstMatchEnd(std::string_view line, std::size_t from, std::size_t& end) {
  uint8_t flags = from == 0 ? AtStart
                  : program_.wordAssertions && IsRegexWordByte(static_cast<uint8_t>(line[from - 1]))
                      ? AfterWordByte
                      : 0;
  int state = StartState(flags);
  for (std::size_t i = from; i < line.size(); ++i) {
    int cls = classOf_[static_cast<uint8_t>(line[i])];
    int to = next_[static_cast<std::size_t>(state + cls)];
    if (to < 0) {
      if (to != Matched) to = Step(state, cls);
      if (to == Matched) {
        end = i;
        return true;
      }
    }
    state = to;
  }
  int to = next_[static_cast<std::size_t>(state + stride_ - 1)];
  if (to == Unknown) to = Step(state, stride_ - 1);
  end = line.size();
  return to == Matched;
}

}  // namespace tome
