// Answers kept for questions that cost more to work out than to look up, as
// the writer asks the same ones for every cell, every move and every scroll.
#pragma once

#include <array>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <optional>
#include <type_traits>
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
// another's place takes it. The places are zeroed by the system, so that no
// page of them is touched before a question lands there.
template <typename Question, typename Answer, std::size_t Size>
class AnswerTable {
  static_assert(std::is_trivially_copyable_v<Question> && std::is_trivially_copyable_v<Answer>);

 public:
  // As RecentAnswers::Get; Question has a Hash().
  template <typename Work>
  const Answer& Get(const Question& question, Work&& work) {
    // Without room for the places, every answer is worked out.
    if (!places_) return unkept_ = work();
    Place& place = places_[question.Hash() % Size];
    if (!place.used || !(place.question == question)) place = {true, question, work()};
    return place.answer;
  }

 private:
  struct Place {
    bool used;
    Question question;
    Answer answer;
  };
  struct Free {
    void operator()(Place* places) const { std::free(places); }
  };
  std::unique_ptr<Place[], Free> places_{static_cast<Place*>(std::calloc(Size, sizeof(Place)))};
  Answer unkept_{};
};

}  // namespace tome
