#include "shared/tally_table.h"

#include <gtest/gtest.h>

#include <string>

namespace lc::test {
namespace {

// The lookup follows the slots through Clear: a name of the table before is
// found no more, and a name added after it is found in its new slot.
TEST(HangupTallyTest, FindsOnlyTheNamesAddedSinceTheLastClear) {
  HangupTally tally;
  for (int i = 0; i < HangupTally::kSlots; ++i) *tally.Add("USER " + std::to_string(i)) = i;
  EXPECT_EQ(tally.Add("ONE TOO MANY"), nullptr);
  EXPECT_EQ(tally.CountOf(kEmptySlotName), nullptr);  // no slot is empty
  EXPECT_EQ(*tally.CountOf("USER 7"), 7);

  tally.Clear();
  EXPECT_EQ(tally.NameCount(), 0);
  EXPECT_EQ(tally.CountOf("USER 7"), nullptr);
  EXPECT_EQ(tally.Slots()[7].count, 7);  // an empty slot's count is left alone
  EXPECT_EQ(tally.CountOf(kEmptySlotName), &tally.Slots().back().count);

  *tally.Add("USER 7") = 1;
  EXPECT_EQ(tally.Slots()[0].name, "USER 7");
  EXPECT_EQ(tally.CountOf("USER 7"), &tally.Slots()[0].count);
}

}  // namespace
}  // namespace lc::test
