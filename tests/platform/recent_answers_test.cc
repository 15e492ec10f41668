// Kept answers: a question always gets its own answer, however few places
// there are and however they are shared.
#include "platform/terminal/recent_answers.h"

#include <gtest/gtest.h>

namespace tome {
namespace {

struct Question {
  int n;
  friend bool operator==(const Question&, const Question&) = default;
  std::size_t Hash() const { return 7; }  // every question lands on one place
};

TEST(KeptAnswers, AQuestionIsNeverGivenAnothersAnswer) {
  int worked = 0;
  auto squareOf = [&worked](int n) {
    return [&worked, n] {
      ++worked;
      return n * n;
    };
  };
  AnswerTable<Question, int, 4> table;
  EXPECT_EQ(table.Get({3}, squareOf(3)), 9);
  EXPECT_EQ(table.Get({3}, squareOf(3)), 9);
  EXPECT_EQ(table.Get({4}, squareOf(4)), 16);
  EXPECT_EQ(table.Get({3}, squareOf(3)), 9);
  EXPECT_EQ(worked, 3);  // 4 took 3's place, so 3 was worked out again

  worked = 0;
  RecentAnswers<Question, int, 2> recent;
  for (int n : {3, 4, 3, 4}) EXPECT_EQ(recent.Get({n}, squareOf(n)), n * n);
  EXPECT_EQ(worked, 2);
  EXPECT_EQ(recent.Get({5}, squareOf(5)), 25);  // in the place of the first kept
  EXPECT_EQ(recent.Get({4}, squareOf(4)), 16);
  EXPECT_EQ(recent.Get({3}, squareOf(3)), 9);
  EXPECT_EQ(worked, 4);
}

}  // namespace
}  // namespace tome
