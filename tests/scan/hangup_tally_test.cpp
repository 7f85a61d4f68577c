#include "scan/hangup_tally.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "scan/scan_harness.h"
#include "scan/tally_file.h"

namespace lc::test {
namespace {

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  for (int i = 1; i <= count; ++i) names.push_back("USER " + std::to_string(i));
  return names;
}

// The tally file after recording `recorded` in order: LCUT.DAT's bytes as
// the scan phase's tally pieces leave them.
std::string TallyFileAfter(const std::vector<std::string>& recorded) {
  ScanHarness harness;
  harness.state.console.StartConsole();
  ResetTally(harness.state);
  CreateTallyFile(harness.state);
  for (const std::string& name : recorded) RecordHangup(harness.state.tally, name);
  WriteTallyFile(harness.state);
  EXPECT_EQ(harness.state.io.pendingIoError, 0);
  return harness.scratch.ReadFile("LCUT.DAT");
}

struct TallyCase {
  std::string title;
  std::vector<std::string> recorded;
  std::vector<std::string> fileLines;
};

void PrintTo(const TallyCase& tallyCase, std::ostream* out) {
  *out << tallyCase.title;
}

class TallyFileTest : public ::testing::TestWithParam<TallyCase> {};

TEST_P(TallyFileTest, WritesOnePairOfLinesPerNameInFirstCountedOrder) {
  EXPECT_EQ(TallyFileAfter(GetParam().recorded), CrLfLines(GetParam().fileLines));
}

std::vector<std::string> PairsForNames(int count, int firstCount) {
  std::vector<std::string> lines;
  const std::vector<std::string> names = Names(count);
  for (std::size_t i = 0; i < names.size(); ++i) {
    lines.push_back(names[i]);
    lines.push_back(i == 0 ? std::to_string(firstCount) : "1");
  }
  return lines;
}

std::vector<std::string> TwentySixNamesThenTheFirst() {
  std::vector<std::string> names = Names(26);
  names.push_back("USER 1");
  return names;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TallyFileTest,
    ::testing::Values(
        TallyCase{"nothing counted", {}, {}},
        TallyCase{"three then one",
                  {"JOHN SMITH", "JOHN SMITH", "JOHN SMITH", "MARY LOU"},
                  {"JOHN SMITH", "3", "MARY LOU", "1"}},
        TallyCase{"interleaved names keep their first order",
                  {"B", "A", "B", "A", "B"},
                  {"B", "3", "A", "2"}},
        TallyCase{"case and trailing space make different names",
                  {"John Smith", "JOHN SMITH", "John Smith ", "John Smith"},
                  {"John Smith", "2", "JOHN SMITH", "1", "John Smith ", "1"}},
        TallyCase{"the empty name is a name", {"", "A", ""}, {"", "2", "A", "1"}},
        TallyCase{"a single space changes nothing written", {" ", "A", " ", " ", "A"}, {"A", "2"}},
        TallyCase{"exactly 25 names", Names(25), PairsForNames(25, 1)},
        TallyCase{"a 26th name is dropped", TwentySixNamesThenTheFirst(), PairsForNames(25, 2)}));

TEST(RecordHangupTest, ASingleSpaceLandsOnTheLastEmptySlotAndLeavesItEmpty) {
  HangupTally tally;
  RecordHangup(tally, "A");
  RecordHangup(tally, " ");
  EXPECT_EQ(tally.nameCount, 1);
  EXPECT_EQ(tally.slots[0].name, "A");
  EXPECT_EQ(tally.slots[0].count, 1);
  for (std::size_t slot = 1; slot < tally.slots.size(); ++slot) {
    EXPECT_EQ(tally.slots[slot].name, " ");
  }
}

TEST(RecordHangupTest, TheTwentySixthNameLeavesTheTableAsItWas) {
  HangupTally tally;
  for (const std::string& name : Names(25)) RecordHangup(tally, name);
  RecordHangup(tally, "USER 26");
  RecordHangup(tally, " ");
  EXPECT_EQ(tally.nameCount, 25);
  for (std::size_t slot = 0; slot < tally.slots.size(); ++slot) {
    EXPECT_EQ(tally.slots[slot].name, "USER " + std::to_string(slot + 1));
    EXPECT_EQ(tally.slots[slot].count, 1);
  }
}

TEST(RecordHangupTest, ACountStopsAtTheLargest32BitValue) {
  HangupTally tally;
  RecordHangup(tally, "A");
  tally.slots[0].count = std::numeric_limits<std::int32_t>::max() - 1;
  RecordHangup(tally, "A");
  RecordHangup(tally, "A");
  EXPECT_EQ(tally.slots[0].count, std::numeric_limits<std::int32_t>::max());
}

TEST(RecordHangupTest, CountsPast32767) {
  HangupTally tally;
  for (int i = 0; i < 40000; ++i) RecordHangup(tally, "A");
  EXPECT_EQ(tally.slots[0].count, 40000);
}

TEST(ResetTallyTest, EmptiesEverySlotAndClearsTheScreenToGreyOnBlack) {
  ScanHarness harness;
  harness.state.console.StartConsole();
  harness.state.console.SetBackground(4);
  for (const std::string& name : Names(3)) RecordHangup(harness.state.tally, name);
  ResetTally(harness.state);
  EXPECT_EQ(harness.state.tally.nameCount, 0);
  for (const TallyEntry& entry : harness.state.tally.slots) EXPECT_EQ(entry.name, " ");
  EXPECT_EQ(harness.state.console.TextAttribute(), 0x07);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(harness.state.console.At(column, row), (Cell{' ', 0x07}));
    }
  }
}

}  // namespace
}  // namespace lc::test
