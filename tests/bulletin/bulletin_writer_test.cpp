/*
 * Runs the bulletin writer over tallies, texts of alternating name and count lines, and checks the
 * two bulletins it produces, one plain and one with SGR colour sequences. Tests first put down the
 * tally and settings, then run the writer, which must give an empty result, and compare the
 * bulletins whole with text built from name and count pairs, or row by row through Lines. Without
 * entries the plain file has 19 lines and the coloured one 33. An entry adds one line to both,
 * from index 14 and index 25 on, between fixed rows of the frame.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bulletin/bulletin_lines.h"
#include "bulletin_fixture.h"
#include "support/expected_bulletin.h"

namespace lc::test {
namespace {

using BulletinWriterTest = BulletinFixture;

// Splits at CR LF pairs and drops them. After the last pair `start` equals the file size only if
// nothing follows, so a text without a closing line end fails the expectation and its last piece
// is missing from the result. An empty file passes and gives no lines.
std::vector<std::string> Lines(const std::string& file) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  // The + 2 steps over both bytes of the line end; without it the same pair would be found again
  // and the loop would not end.
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    lines.push_back(file.substr(start, end - start));
  }
  EXPECT_EQ(start, file.size()) << "the file does not end with a line end";
  return lines;
}

// The columns an entry line fills: its bytes less its SGR sequences.
std::size_t DrawnWidth(const std::string& line) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\x1B') {
      // Jumps to the closing 'm', and the loop's ++i then moves past it. For "\x1B[47m" followed
      // by two blanks, five bytes are skipped and two are counted.
      i = line.find('m', i);
    } else {
      ++width;
    }
  }
  return width;
}

// Both bulletins' lines after a run over a tally of names of the given
// lengths ("nnn...") with their counts.
struct EntryRows {
  // Whole files, frame included: entry i is msg[14 + i] and ans[25 + i].
  std::vector<std::string> msg;
  std::vector<std::string> ans;
};

// Names of the given lengths end in a blank (as the scanner's cut leaves
// them), so that each is written as it stands, unless `endInBlank` is false.
EntryRows WriteEntryRows(BulletinFixture& fixture,
                         const std::vector<std::pair<std::size_t, std::string>>& entries,
                         bool endInBlank = true) {
  std::string tally;
  for (const auto& [nameLength, count] : entries) {
    std::string name(nameLength, 'n');
    // The last character is replaced and nothing is added, so the length stays as asked. An empty
    // name has no character to replace.
    if (endInBlank && !name.empty()) name.back() = ' ';
    tally += name + "\r\n" + count + "\r\n";
  }
  fixture.WriteTally(tally);
  // An EXPECT, since gtest's fatal assertions cannot be used in a function that returns a value.
  EXPECT_EQ(fixture.RunWriter(), std::nullopt);
  return {Lines(fixture.Msg()), Lines(fixture.Ans())};
}

TEST_F(BulletinWriterTest, WritesBothBulletinsForSeveralEntries) {
  const std::string name30 = "Thirty Characters Name Exactly";
  const std::string name31 = "Thirty-one Characters Long Name";
  const std::string name40 = "A Name Of Forty Characters, Longer Still";
  // The lengths lie around the point where the right frame starts to move. With a one-digit count
  // there is room for 30 cells of name, and a name of 30 that ends in no blank already needs 31.
  ASSERT_EQ(name30.size(), 30u);
  ASSERT_EQ(name31.size(), 31u);
  ASSERT_EQ(name40.size(), 40u);
  // The last three entries are the odd ones: an empty name with a count, Bob with an empty count
  // line, and a final name with no count line at all, which gives an empty count too.
  WriteTally("Ann Example\r\n3\r\n" + name30 + "\r\n1\r\n" + name31 + "\r\n11\r\n" + name40 +
             "\r\n01\r\n\r\n2\r\nBob\r\n\r\n Trailing Tom \r\n");

  EXPECT_EQ(RunWriter(), std::nullopt);

  const std::vector<TallyPair> pairs{{"Ann Example", "3"},  {name30, "1"}, {name31, "11"},
                                     {name40, "01"},        {"", "2"},     {"Bob", ""},
                                     {" Trailing Tom ", ""}};
  EXPECT_EQ(Ans(), ExpectedAns(pairs));
  EXPECT_EQ(Msg(), ExpectedMsg(pairs));
}

TEST_F(BulletinWriterTest, EmptyTallyGivesFrameWithTwoBlankPanelRows) {
  WriteTally("");

  EXPECT_EQ(RunWriter(), std::nullopt);

  EXPECT_EQ(Ans(), ExpectedAns({}));
  EXPECT_EQ(Msg(), ExpectedMsg({}));
  const std::vector<std::string> msg = Lines(Msg());
  ASSERT_EQ(msg.size(), 19u);
  EXPECT_EQ(msg.front(), "@!");
  EXPECT_EQ(msg[13], msg[14]);  // the blank row under the title and above the bottom edge
  EXPECT_EQ(msg.back(), "@9");
  const std::vector<std::string> ans = Lines(Ans());
  ASSERT_EQ(ans.size(), 33u);
  // ESC[2J is the ANSI sequence that clears the display, so it has to come before anything that is
  // drawn.
  EXPECT_EQ(ans.front(), "@!\x1B[2J");
  EXPECT_EQ(ans[24], ans[25]);
  EXPECT_EQ(ans.back(), "@9");
}

TEST_F(BulletinWriterTest, LinesHaveTheTableLengthsAndAnsLinesStayWithin77Bytes) {
  // The tally is empty because the 77-byte limit holds for the fixed lines only: an entry row of
  // the coloured file draws at least 78 columns.
  WriteTally("");
  ASSERT_EQ(RunWriter(), std::nullopt);

  // Line ends are not counted, as Lines drops them. The coloured file's first 6 bytes are "@!" and
  // the four of ESC[2J.
  const std::vector<std::size_t> msgLengths{2,  73, 76, 66, 70, 76, 74, 76, 76, 78,
                                            78, 78, 78, 78, 78, 78, 78, 78, 2};
  const std::vector<std::size_t> ansLengths{6,  77, 34, 75, 22, 77, 53, 77, 34, 73, 24,
                                            77, 58, 71, 27, 72, 77, 36, 77, 37, 77, 45,
                                            77, 50, 63, 63, 77, 45, 77, 37, 77, 36, 2};
  std::vector<std::size_t> msg;
  for (const std::string& line : Lines(Msg())) msg.push_back(line.size());
  std::vector<std::size_t> ans;
  for (const std::string& line : Lines(Ans())) ans.push_back(line.size());
  // Comparing whole vectors makes a missing or extra line fail as well as a wrong length.
  EXPECT_EQ(msg, msgLengths);
  EXPECT_EQ(ans, ansLengths);
}

TEST_F(BulletinWriterTest, LongestLinesAndLargeCountsAreCopiedAsRead) {
  // A line of more than 255 characters yields its first 255; a count is text,
  // whatever number it spells.
  const std::string longLine(300, 'W');
  // The 45 characters past the limit are dropped and do not become a line of their own, or the
  // names and counts after them would change places. 2147483647 is the largest signed 32-bit
  // number and 70000 does not fit in 16 bits, yet both come out digit for digit.
  WriteTally(longLine + "\r\n2147483647\r\nCarl\r\n70000\r\nDora\r\n" + std::string(260, '9') +
             "\r\n");

  ASSERT_EQ(RunWriter(), std::nullopt);

  const std::vector<TallyPair> pairs{
      {std::string(255, 'W'), "2147483647"}, {"Carl", "70000"}, {"Dora", std::string(255, '9')}};
  EXPECT_EQ(Ans(), ExpectedAns(pairs));
  EXPECT_EQ(Msg(), ExpectedMsg(pairs));
}

TEST_F(BulletinWriterTest, ContentOfAnyKindIsWrittenNeverRefused) {
  // Counts that are no numbers, bytes of any value in a name, a last line
  // without its line end, and the end-of-file byte, after which nothing counts.
  WriteTally(
      "Eve\r\nmany\r\n\xFF\x01\t\x1B[5mZ\r\n-3\r\nFay\r\n 1\r\nGus\r\n1 \r\nHal\r\n1\x1A"
      "Ida\r\n4\r\n");

  ASSERT_EQ(RunWriter(), std::nullopt);

  // Hal's count stops at the 0x1A byte, so Ida and her 4 form no pair. The blanks in " 1" and "1 "
  // are kept, and the ESC sequence inside the second name passes through unchanged.
  const std::vector<TallyPair> pairs{
      {"Eve", "many"}, {"\xFF\x01\t\x1B[5mZ", "-3"}, {"Fay", " 1"}, {"Gus", "1 "}, {"Hal", "1"}};
  EXPECT_EQ(Ans(), ExpectedAns(pairs));
  EXPECT_EQ(Msg(), ExpectedMsg(pairs));
}

TEST_F(BulletinWriterTest, TallyEndingAfterANameLineGivesAnEmptyCount) {
  WriteTally("Ann\r\n1\r\nBob\r\n");

  ASSERT_EQ(RunWriter(), std::nullopt);

  const std::vector<std::string> msg = Lines(Msg());
  // Bob counts as an entry although his count line is absent: 19 fixed lines and two entries make
  // 21, with Bob at index 14 + 1.
  ASSERT_EQ(msg.size(), 21u);
  // The row is 13 cells of left frame, 4 for Bob and his blank, 23 of text, 27 of padding and 11
  // of right frame, 78 in total. The two blanks before "times." are those on either side of the
  // empty count.
  EXPECT_EQ(msg[15], expected::T("  █ │      █ Bob ") + "hung up on BBS  times. " +
                         std::string(27, ' ') + expected::T(" █      │ █"));
  EXPECT_EQ(Ans(), ExpectedAns({{"Ann", "1"}, {"Bob", ""}}));
}

TEST(BulletinLinesTest, PluralSuffixIsSingularForTheCountTextOneOnly) {
  struct Case {
    std::string_view count;
    std::string_view suffix;
  };
  // The singular needs the exact text "1"; "01" and " 1" have the same value but take the plural.
  // Both suffixes are 8 characters long, so the choice between them does not shift the frame.
  const Case cases[] = {{"1", " time.  "},  {"11", " times. "}, {"01", " times. "},
                        {"", " times. "},   {"2", " times. "},  {" 1", " times. "},
                        {"1 ", " times. "}, {"-1", " times. "}};
  for (const Case& c : cases) EXPECT_EQ(PluralSuffix(c.count), c.suffix) << '"' << c.count << '"';
}

TEST_F(BulletinWriterTest, EntryRowsRightFrameMovesWithLongNamesAndCounts) {
  struct Case {
    std::size_t nameLength;
    std::string count;
    std::size_t width;
  };
  // Name and count share 31 cells. 30 + 1 fills them and gives a width of 78, 31 + 1 is one over
  // and gives 79, and 45 + 1 is 15 over and gives 93. Shorter entries are padded to 78.
  const Case cases[] = {{30, "1", 78},  {0, "7", 78}, {31, "1", 79},  {45, "1", 93},
                        {30, "11", 79}, {12, "", 78}, {30, "123", 80}};
  std::vector<std::pair<std::size_t, std::string>> entries;
  for (const Case& c : cases) entries.emplace_back(c.nameLength, c.count);
  const EntryRows rows = WriteEntryRows(*this, entries);
  // Fatal, because the loop below would index past the end of a shorter vector.
  ASSERT_EQ(rows.msg.size(), 19 + std::size(cases));
  ASSERT_EQ(rows.ans.size(), 33 + std::size(cases));
  const std::vector<std::string>& msg = rows.msg;
  const std::vector<std::string>& ans = rows.ans;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(msg[14 + i].size(), cases[i].width) << "name of " << cases[i].nameLength;
    EXPECT_EQ(DrawnWidth(ans[25 + i]), cases[i].width) << "name of " << cases[i].nameLength;
  }
  // The frame rows directly above and below the entries stay at 78, however wide the entries get.
  EXPECT_EQ(msg[13].size(), 78u);
  EXPECT_EQ(msg[14 + std::size(cases)].size(), 78u);
}

TEST_F(BulletinWriterTest, EntryRowsKeepTheRightFrameInItsColumnWhileNameAndCountFit) {
  // The panel's right edge stands in column 69 on the rows around the
  // entries; a count's digits past the first take the place of pad blanks.
  struct Case {
    std::size_t nameLength;
    std::string count;
    std::size_t frameColumn;
  };
  // Past 31 cells the edge moves one column for each further character: 29 + 2 stays at 69, 29 + 3
  // goes to 70 and 31 + 5 to 74. 26 + 5 just fits, with no padding left.
  const Case cases[] = {{29, "1", 69},   {29, "9", 69},     {29, "10", 69},   {29, "99", 69},
                        {29, "100", 70}, {29, "12345", 72}, {30, "1", 69},    {30, "9", 69},
                        {30, "10", 70},  {30, "99", 70},    {30, "100", 71},  {30, "12345", 73},
                        {31, "1", 70},   {31, "9", 70},     {31, "10", 71},   {31, "99", 71},
                        {31, "100", 72}, {31, "12345", 74}, {5, "12345", 69}, {26, "12345", 69}};
  std::vector<std::pair<std::size_t, std::string>> entries;
  for (const Case& c : cases) entries.emplace_back(c.nameLength, c.count);
  const EntryRows rows = WriteEntryRows(*this, entries);
  ASSERT_EQ(rows.msg.size(), 19 + std::size(cases));
  ASSERT_EQ(rows.ans.size(), 33 + std::size(cases));
  const std::vector<std::string>& msg = rows.msg;
  const std::vector<std::string>& ans = rows.ans;
  // The row ends with the frame's edge and 9 more cells: "      │ █".
  const auto edgeColumn = [](std::size_t drawnWidth) { return drawnWidth - 9; };
  EXPECT_EQ(edgeColumn(msg[13].size()), 69u);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("name of " + std::to_string(cases[i].nameLength) + ", count " + cases[i].count);
    EXPECT_EQ(edgeColumn(msg[14 + i].size()), cases[i].frameColumn);
    // A frame character is one byte in the bulletin, so the last 10 bytes are exactly the edge,
    // six blanks, the inner line, a blank and the outer edge.
    EXPECT_EQ(msg[14 + i].substr(msg[14 + i].size() - 10), expected::T("█      │ █"));
    EXPECT_EQ(edgeColumn(DrawnWidth(ans[25 + i])), cases[i].frameColumn);
    EXPECT_TRUE(ans[25 + i].ends_with(expected::T(R"(█\e[47m      \e[30m│ █\e[40m)")));
  }
}

TEST_F(BulletinWriterTest, ANameEndingInNoBlankGetsOneAndOneBlankLessOfPadding) {
  // As a name cut at 20 characters: " hung up" keeps its blank, and the
  // frame stays in column 69 while name, blank and count fit.
  struct Case {
    std::size_t nameLength;
    std::string count;
    std::size_t frameColumn;
  };
  // The added blank uses one of the 31 cells: 29 + 1 + 1 fills them, 29 + 1 + 2 and 30 + 1 + 1 are
  // one over and give 70, and 36 + 1 + 1 is seven over and gives 76.
  const Case cases[] = {{20, "1", 69}, {20, "12", 69}, {20, "12345", 69}, {1, "1", 69},
                        {29, "1", 69}, {29, "10", 70}, {30, "1", 70},     {36, "3", 76}};
  std::vector<std::pair<std::size_t, std::string>> entries;
  for (const Case& c : cases) entries.emplace_back(c.nameLength, c.count);
  const EntryRows rows = WriteEntryRows(*this, entries, false);
  ASSERT_EQ(rows.msg.size(), 19 + std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("name of " + std::to_string(cases[i].nameLength) + ", count " + cases[i].count);
    const std::string name(cases[i].nameLength, 'n');
    const std::string& msg = rows.msg[14 + i];
    const std::string& ans = rows.ans[25 + i];
    EXPECT_TRUE(msg.starts_with(expected::T("  █ │      █ ") + name + " hung up on BBS ")) << msg;
    EXPECT_NE(ans.find(" " + name + " hung up on BBS "), std::string::npos) << ans;
    EXPECT_EQ(msg.size() - 9, cases[i].frameColumn);
    EXPECT_EQ(DrawnWidth(ans) - 9, cases[i].frameColumn);
  }
}

TEST_F(BulletinWriterTest, ReplacesThePreviousBulletinsCompletely) {
  // The old files are far longer than the new ones, so a write that only overlaid their start
  // would leave a tail of a's or m's and fail the comparison.
  scratch.WriteFile(kAnsFile, std::string(20000, 'a'));
  scratch.WriteFile(kMsgFile, std::string(20000, 'm'));
  WriteTally("Ann\r\n2\r\n");

  ASSERT_EQ(RunWriter(), std::nullopt);

  EXPECT_EQ(Ans(), ExpectedAns({{"Ann", "2"}}));
  EXPECT_EQ(Msg(), ExpectedMsg({{"Ann", "2"}}));
}

TEST_F(BulletinWriterTest, LeavesTheTallyFileAndTheScreenAsTheyWere) {
  const std::string tally = "Ann\r\n2\r\nBob\r\n5\r\n";
  WriteTally(tally);
  // Held by value: a reference to the console's cells would follow any change and compare equal to
  // itself.
  const ScreenCells before = state.console.Cells();

  ASSERT_EQ(RunWriter(), std::nullopt);

  EXPECT_EQ(scratch.ReadFile("LCUT.DAT"), tally);
  EXPECT_EQ(state.console.Cells(), before);
  EXPECT_TRUE(terminal.soundsBeforePresent.empty());
  EXPECT_TRUE(platform.sounds.empty());
  EXPECT_EQ(platform.process.standardOutput, "");
  EXPECT_EQ(state.io.pendingIoError, 0);
}

TEST_F(BulletinWriterTest, BulletinPathsAreCutTo79Characters) {
  // 76 characters of base path leave room for ".AN" and ".MS" only.
  const std::string name(66, 'B');
  // 10 characters of directory and 66 of name make 76, and 79 - 76 leaves three for the suffix:
  // the dot and two letters.
  state.settings.bulletinName = "\\BBS\\TEXT\\" + name;
  ASSERT_EQ(state.settings.bulletinName.size(), 76u);
  WriteTally("Ann\r\n2\r\n");

  ASSERT_EQ(RunWriter(), std::nullopt);

  EXPECT_EQ(scratch.ReadFile("BBS/TEXT/" + name + ".AN"), ExpectedAns({{"Ann", "2"}}));
  EXPECT_EQ(scratch.ReadFile("BBS/TEXT/" + name + ".MS"), ExpectedMsg({{"Ann", "2"}}));
}

}  // namespace
}  // namespace lc::test
