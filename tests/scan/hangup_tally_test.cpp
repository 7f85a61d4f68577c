/*
 * Checks how hang-ups are counted per name, in memory and in the file written from the tally.
 * RecordHangup is driven directly on a HangupTally for slots, limits and return values, while the
 * file and reset tests go through a ScanHarness, whose state holds the console, the tally and the
 * pending I/O error. Long and random runs are compared with PlainTally, a simple second version of
 * the same rules. An unused slot is one whose name is a single space, and several of the edge
 * cases here follow from that.
 */
#include "scan/hangup_tally.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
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
  // ResetTally also clears the screen, so the console is started before it. The names are recorded
  // after the reset, which would otherwise empty them out, and before the write.
  ScanHarness harness;
  harness.state.console.StartConsole();
  ResetTally(harness.state);
  CreateTallyFile(harness.state);
  for (const std::string& name : recorded) RecordHangup(harness.state.tally, name);
  WriteTallyFile(harness.state);
  // An EXPECT and not an ASSERT, since ASSERT's bare return doesn't compile in a function that
  // returns a string.
  EXPECT_EQ(harness.state.io.pendingIoError, 0);
  return harness.scratch.ReadFile("LCUT.DAT");
}

struct TallyCase {
  std::string title;
  std::vector<std::string> recorded;
  // Name and count by turns, without line ends; two hang-ups of "A" are "A" and "2".
  std::vector<std::string> fileLines;
};

// GoogleTest finds this overload through the argument's namespace and shows the title in place of
// a dump of the case.
void PrintTo(const TallyCase& tallyCase, std::ostream* out) {
  *out << tallyCase.title;
}

class TallyFileTest : public ::testing::TestWithParam<TallyCase> {};

TEST_P(TallyFileTest, WritesOnePairOfLinesPerNameInFirstCountedOrder) {
  EXPECT_EQ(TallyFileAfter(GetParam().recorded), CrLfLines(GetParam().fileLines));
}

// The lines for USER 1 to USER count, each counted once except the first, whose count is
// firstCount.
std::vector<std::string> PairsForNames(int count, int firstCount) {
  std::vector<std::string> lines;
  const std::vector<std::string> names = Names(count);
  for (std::size_t i = 0; i < names.size(); ++i) {
    lines.push_back(names[i]);
    lines.push_back(i == 0 ? std::to_string(firstCount) : "1");
  }
  return lines;
}

// The repeat of USER 1 comes after the dropped 26th name, so it shows that a full table still
// counts the names it holds.
std::vector<std::string> TwentySixNamesThenTheFirst() {
  std::vector<std::string> names = Names(26);
  names.push_back("USER 1");
  return names;
}

// Names are compared exactly, so case and a trailing space tell them apart, and the empty name
// takes a slot of its own. A single space equals the name of an unused slot and so adds no pair.
// With 26 names and then USER 1 again, 25 pairs are written and the first has the count 2.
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
  // Slots 1 to 24 are unused here and named " ", so the search finds an equal name and takes no
  // new slot.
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
  for (const std::string& name : Names(25)) EXPECT_TRUE(RecordHangup(tally, name));
  EXPECT_FALSE(RecordHangup(tally, "USER 26")) << "dropped";
  // The result is false just for a dropped name. A full table has no slot named " " left, yet the
  // single space must still give true.
  EXPECT_TRUE(RecordHangup(tally, " ")) << "never written, never dropped";
  EXPECT_TRUE(RecordHangup(tally, "USER 25")) << "a name already counted";
  EXPECT_EQ(tally.nameCount, 25);
  for (std::size_t slot = 0; slot < tally.slots.size(); ++slot) {
    EXPECT_EQ(tally.slots[slot].name, "USER " + std::to_string(slot + 1));
    // Slot 24 holds USER 25, recorded once while filling the table and once more after it was
    // full.
    EXPECT_EQ(tally.slots[slot].count, slot == 24 ? 2 : 1);
  }
}

TEST(RecordHangupTest, ACountStopsAtTheLargest32BitValue) {
  HangupTally tally;
  RecordHangup(tally, "A");
  // Set by hand, as counting this far would take too long. The first record after it reaches the
  // maximum and the second must leave it there, since one more would overflow a signed integer.
  tally.slots[0].count = std::numeric_limits<std::int32_t>::max() - 1;
  RecordHangup(tally, "A");
  RecordHangup(tally, "A");
  EXPECT_EQ(tally.slots[0].count, std::numeric_limits<std::int32_t>::max());
}

TEST(RecordHangupTest, CountsPast32767) {
  HangupTally tally;
  // A 16-bit signed count would overflow on the way to 40000.
  for (int i = 0; i < 40000; ++i) RecordHangup(tally, "A");
  EXPECT_EQ(tally.slots[0].count, 40000);
}

// The tally as the plain rule keeps it: the last equal slot counts one
// more, else the next free slot takes the name, else it is dropped.
struct PlainTally {
  void Record(std::string name) {
    // The cut comes before the search, so two names that differ only past the 255th character
    // count as one.
    if (name.size() > 255) name.resize(255);
    // The test reads slot before lowering it, so the body sees the last index down to 0 and the
    // unsigned value doesn't wrap inside it. Going from the end is what makes a single space meet
    // the last unused slot.
    for (std::size_t slot = names.size(); slot-- > 0;) {
      if (names[slot] == name) {
        if (counts[slot] < std::numeric_limits<std::int32_t>::max()) ++counts[slot];
        return;
      }
    }
    if (used >= HangupTally::kSlots) return;
    names[static_cast<std::size_t>(used)] = name;
    // Set to 1, not raised: single spaces may already have counted in this slot while it was
    // unused.
    counts[static_cast<std::size_t>(used)] = 1;
    ++used;
  }
  // The single space marks a slot as unused, as in HangupTally, so the names of all slots can be
  // compared.
  std::vector<std::string> names = std::vector<std::string>(HangupTally::kSlots, " ");
  std::vector<std::int32_t> counts = std::vector<std::int32_t>(HangupTally::kSlots, 0);
  int used = 0;
};

// A failed ASSERT leaves just this function; the calling test goes on with its next name.
void ExpectSameTally(const HangupTally& tally, const PlainTally& plain, const std::string& last) {
  ASSERT_EQ(tally.nameCount, plain.used) << "after " << last;
  for (std::size_t slot = 0; slot < plain.names.size(); ++slot) {
    ASSERT_EQ(tally.slots[slot].name, plain.names[slot]) << "slot " << slot << " after " << last;
    // Counts of unused slots are left out, because recording a single space can raise one without
    // any name being there.
    if (static_cast<int>(slot) < plain.used) {
      ASSERT_EQ(tally.slots[slot].count, plain.counts[slot])
          << "slot " << slot << " after " << last;
    }
  }
}

// Names that share their length and their first and last eight bytes,
// differing only inside, or in one byte anywhere, or only past the 255
// characters kept: each is counted in its own slot, or in the same one when
// the kept characters are equal.
TEST(RecordHangupTest, NamesAlikeButForOneByteAreCountedApart) {
  std::vector<std::string> names;
  // Eight bytes, one that varies, eight bytes: a comparison of the first and last eight alone
  // would take all ten for one name.
  for (char inner = 'A'; inner < 'A' + 10; ++inner)
    names.push_back("FIRST 8 " + std::string(1, inner) + " LAST 8.");
  const std::string base = "SYSOP'S FRIEND";  // 14 bytes: two words that overlap
  for (std::size_t at = 0; at < base.size(); ++at) {
    std::string name = base;
    // The base holds no '#', so each of the 14 names differs from the others in two places and
    // from the base in one.
    name[at] = '#';
    names.push_back(name);
  }
  names.push_back(std::string(255, 'L') + "A");
  names.push_back(std::string(255, 'L') + "B");  // the same name once cut
  names.push_back("");
  names.push_back("ABCDEFG");  // short names, compared byte by byte
  names.push_back("ABCDEFH");
  names.push_back(" ");
  names.push_back("  ");
  // The ten names, the 14 names and the one left of the two long ones after the cut make 25 and
  // fill the table, so the names after them meet a full one.
  HangupTally tally;
  PlainTally plain;
  // The second round finds the stored names again and raises their counts, while the dropped ones
  // must be dropped once more.
  for (int round = 0; round < 2; ++round) {
    for (const std::string& name : names) {
      RecordHangup(tally, name);
      plain.Record(name);
      ExpectSameTally(tally, plain, name);
    }
  }
  EXPECT_EQ(tally.nameCount, 25);  // the names from the 26th on are dropped
}

// Random names from a few letters and lengths, many alike, in runs and
// mixed, from an empty tally to a full one and past it.
TEST(RecordHangupTest, RandomNamesAreCountedAsThePlainRuleCountsThem) {
  // The standard fixes what mt19937 yields for a seed, and the draws below use only remainders, so
  // a failure can be repeated on any platform.
  std::mt19937 random(20261222);
  for (int trial = 0; trial < 40; ++trial) {
    HangupTally tally;
    PlainTally plain;
    for (int step = 0; step < 400; ++step) {
      const std::size_t length = random() % 20;
      std::string name(length, 'A');
      // Blanks are among the letters, so the single space and names that differ in trailing blanks
      // turn up too.
      for (char& letter : name) letter = "AB "[random() % 3];
      // One to three records in a row, to cover a name that equals the one just counted.
      const int repeats = 1 + static_cast<int>(random() % 3);
      for (int k = 0; k < repeats; ++k) {
        RecordHangup(tally, name);
        plain.Record(name);
      }
      ExpectSameTally(tally, plain, name);
    }
  }
}

// A full tally reset again and again takes 25 new names each time, and a
// name counted before counts anew from the first slot.
TEST(ResetTallyTest, NamesCountedBeforeAreCountedAnewFromTheFirstSlot) {
  ScanHarness harness;
  harness.state.console.StartConsole();
  // A reference to the harness's own tally, so it shows the state after each reset and record
  // below.
  const HangupTally& tally = harness.state.tally;
  for (int round = 1; round <= 4; ++round) {
    ResetTally(harness.state);
    for (const std::string& name : Names(25)) {
      // The round's number in front makes all 25 names new to the table: "1USER 7", then "2USER
      // 7".
      RecordHangup(harness.state.tally, std::to_string(round) + name);
    }
    ASSERT_EQ(tally.nameCount, 25);
    EXPECT_EQ(tally.slots[24].name, std::to_string(round) + "USER 25");
  }
  ResetTally(harness.state);
  // This name sat in slot 6 in the fourth round. A lookup that remembered it past the reset would
  // count there and not in slot 0.
  RecordHangup(harness.state.tally, "4USER 7");
  RecordHangup(harness.state.tally, "USER 26");
  RecordHangup(harness.state.tally, "4USER 7");
  EXPECT_EQ(tally.nameCount, 2);
  EXPECT_EQ(tally.slots[0].name, "4USER 7");
  EXPECT_EQ(tally.slots[0].count, 2);
  EXPECT_EQ(tally.slots[1].name, "USER 26");
  EXPECT_EQ(tally.slots[1].count, 1);
  EXPECT_EQ(tally.slots[2].name, " ");
}

TEST(ResetTallyTest, EmptiesEverySlotAndClearsTheScreenToGreyOnBlack) {
  ScanHarness harness;
  harness.state.console.StartConsole();
  // Gives the console another background first, so that 0x07 at the end can only come from the
  // reset.
  harness.state.console.SetBackground(4);
  for (const std::string& name : Names(3)) RecordHangup(harness.state.tally, name);
  ResetTally(harness.state);
  EXPECT_EQ(harness.state.tally.nameCount, 0);
  for (const TallyEntry& entry : harness.state.tally.slots) EXPECT_EQ(entry.name, " ");
  EXPECT_EQ(harness.state.console.TextAttribute(), 0x07);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      // ASSERT stops at the first wrong cell; EXPECT could report all 2000.
      ASSERT_EQ(harness.state.console.At(column, row), (Cell{' ', 0x07}));
    }
  }
}

}  // namespace
}  // namespace lc::test
