// The answers' memory budget: room is taken up to the cap, one answer always passes when
// nothing is in flight, and a taker told to wait is called back once room comes back.
#include <gtest/gtest.h>

#include "comm/qzr_answer_budget.h"

namespace {

TEST(AnswerBudget, TakesUpToTheCapAndWakesAWaiterOnceRoomComesBack) {
  QzrAnswerBudget budget(100);
  int woken = 0;
  auto a = budget.take(60, [&] { ++woken; });
  ASSERT_TRUE(a);
  auto b = budget.take(40, [&] { ++woken; });
  ASSERT_TRUE(b) << "exactly at the cap";
  EXPECT_FALSE(budget.take(1, [&] { ++woken; }));
  EXPECT_EQ(budget.waiting(), 1u);
  EXPECT_EQ(budget.inFlight(), 100u);
  b.reset();
  EXPECT_EQ(woken, 1);
  EXPECT_EQ(budget.waiting(), 0u);
  EXPECT_EQ(budget.inFlight(), 60u);
  a.reset();
  EXPECT_EQ(woken, 1) << "each wait is answered once";
  EXPECT_EQ(budget.peak(), 100u);
}

TEST(AnswerBudget, OneAnswerAboveTheCapPassesWhenNothingIsInFlight) {
  QzrAnswerBudget budget(100);
  auto big = budget.take(500, nullptr);
  ASSERT_TRUE(big);
  EXPECT_FALSE(budget.take(1, nullptr));
  EXPECT_TRUE(budget.take(0, nullptr)) << "an answer that opens into nothing never waits";
  big.reset();
  EXPECT_EQ(budget.inFlight(), 0u);
}

}  // namespace
