// Answers kept for questions that cost more to work out than to look up, as
// the writer asks the same ones for every cell, every move and every scroll.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

namespace tome {

template <typename Question, typename Answer, std::size_t Kept>
class RecentAnswers {
 public:
  // The answer to the question, worked out by `work` when it is not kept; it
  // stays where it is until the next Get.
  template <typename Work>
  const Answer& Get(const Question& question, Work&& work) {
    for (const auto& entry : entries_) {
      if (entry && entry->first == question) return entry->second;
    }
    auto& entry = entries_[next_];
    next_ = (next_ + 1) % Kept;
    entry.emplace(question, work());
    return entry->second;
  }

 private:
  std::array<std::optional<std::pair<Question, Answer>>, Kept> entries_;
  std::size_t next_ = 0;
};

// Answers in a table of `Size` places, one for each question by its hash, so
// that a lookup is one probe into memory of its own; a question that lands on
// another's place takes it.
template <typename Question, typename Answer, std::size_t Size>
class AnswerTable {
 public:
  // As RecentAnswers::Get; Question has a Hash().
  template <typename Work>
  const Answer& Get(const Question& question, Work&& work) {
    auto& place = places_[question.Hash() % Size];
    if (!place || place->first != question) place.emplace(question, work());
    return place->second;
  }

 private:
  std::array<std::optional<std::pair<Question, Answer>>, Size> places_;
};

}  // namespace tome
