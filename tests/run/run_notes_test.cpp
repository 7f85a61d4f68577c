// The note on standard error that tells why a bulletin lists nobody: the
// BBS releases whose RENEGADE.DAT has 11422 bytes or more write no hang-up
// line to their logs.

#include "run/run_notes.h"

#include <gtest/gtest.h>

#include <string>

#include "run/run_fixture.h"
#include "run/run_sequence.h"

namespace lc::test {
namespace {

// RENEGADE.DAT of `size` bytes with BBS\TEXT\ and BBS\LOGS\ at the offsets
// of its layout: 41, 123 and 1009 below 11392 bytes, 316, 357 and 1611 from
// there on.
std::string Record(std::size_t size, std::uint8_t olderLogCount) {
  // The offsets change at 11392 bytes but the note begins at 11422, so sizes from 11392 to 11421
  // use the newer layout and still expect no note.
  const bool newer = size >= 11392;
  std::string record(size, '\0');
  // Stores a length byte and then the characters: the 9 characters of the text directory give a 9
  // at 316 and the text at 317 to 325. Replacing as many bytes as the text has keeps the record at
  // its full size, on which the note depends.
  const auto put = [&](std::size_t at, std::string_view text) {
    record[at] = static_cast<char>(text.size());
    record.replace(at + 1, text.size(), text);
  };
  put(newer ? 316 : 41, "BBS\\TEXT\\");
  put(newer ? 357 : 123, "BBS\\LOGS\\");
  record[newer ? 1611 : 1009] = static_cast<char>(olderLogCount);
  return record;
}

constexpr std::string_view kCallWithoutHangupLine =
    "^1Logon node 1^1 [7:31 PM  Mon Dec 21, 2026]^2 (Telnet/115200)^0\r\n"
    "^1118^2 -- ^1JOHN SMITH^2 -- ^1Today 2^0\r\n"
    "^1   Newscan of message bases^0\r\n";
constexpr std::string_view kCallWithHangupLine =
    "^1Logon node 1^1 [7:31 PM  Mon Dec 21, 2026]^2 (Telnet/115200)^0\r\n"
    "^1118^2 -- ^1JOHN SMITH^2 -- ^1Today 2^0\r\n"
    "^8-= Hung Up =-^0\r\n";

struct NoteCase {
  std::size_t recordSize;
  std::string_view log;
  std::uint8_t olderLogCount;  // 1: SYSOP1.LOG is missing, the run stops
  int exitCode;
  std::string standardError;
};

// GoogleTest finds this by its name and argument types and uses it to describe the parameter in
// its output.
void PrintTo(const NoteCase& c, std::ostream* out) {
  *out << c.recordSize << " bytes, " << (c.log == kCallWithHangupLine ? "a hang-up" : "none")
       << ", exit " << c.exitCode;
}

class RunNotesTest : public ::testing::TestWithParam<NoteCase>, public RunWorld {};

TEST_P(RunNotesTest, SaysWhyTheBulletinListsNobodyOnlyWhenItDoes) {
  const NoteCase& c = GetParam();
  // Without the seal the run would stop at the integrity check with exit code 1, before it came to
  // the log.
  SealProgram();
  scratch.WriteFile("run/LCUT.CFG", "BBS\\\r\nLOGON5\r\n");
  scratch.WriteFile("run/BBS/RENEGADE.DAT", Record(c.recordSize, c.olderLogCount));
  scratch.WriteFile("run/BBS/LOGS/SYSOP.LOG", c.log);
  scratch.MakeDirectory("run/BBS/TEXT");

  EXPECT_EQ(RunProgram(state), c.exitCode);
  EXPECT_EQ(NotesAfterStopLine(c.exitCode), c.standardError);
  EXPECT_EQ(platform.process.standardOutput, "");
}

std::string Note(std::string_view size) {
  return "linecutter: this release of the BBS (its RENEGADE.DAT has " + std::string(size) +
         " bytes) logs no hang-ups, so the bulletin lists nobody\n";
}

// The first cases differ in size or log alone: 11422 gives the note and 11421 does not, and at
// 11473 a logged hang-up silences it. The last case repeats a record size and log that give the
// note, but its run stops with 1, so nothing may follow the stop line.
INSTANTIATE_TEST_SUITE_P(
    Records, RunNotesTest,
    ::testing::Values(NoteCase{11422, kCallWithoutHangupLine, 0, 0, Note("11422")},
                      NoteCase{11473, kCallWithoutHangupLine, 0, 0, Note("11473")},
                      NoteCase{11473, kCallWithHangupLine, 0, 0, ""},
                      NoteCase{11421, kCallWithoutHangupLine, 0, 0, ""},
                      NoteCase{11392, kCallWithoutHangupLine, 0, 0, ""},
                      NoteCase{7031, kCallWithoutHangupLine, 0, 0, ""},
                      NoteCase{11473, kCallWithoutHangupLine, 1, 1, ""}));

class DroppedNamesNoteTest : public RunTest {};

TEST_F(DroppedNamesNoteTest, NamesTheFirstFiveAndCountsTheRest) {
  // Eight hang-ups are noted under seven names, since "F " comes twice. Five names are quoted in
  // the order they first came, which leaves 7 - 5 = 2 for the count at the end.
  for (const char* name : {"F ", "G ", "F ", "H ", "I ", "J ", "K ", "L "}) {
    state.droppedNames.Note(name);
  }
  EXPECT_EQ(RunNotes(state, 0),
            std::vector<std::string>{
                "linecutter: the bulletin lists at most 25 names, so 8 hang-ups under 7 further "
                "names were left out: \"F \", \"G \", \"H \", \"I \", \"J \" and 2 more\n"});
  EXPECT_EQ(RunNotes(state, 1), std::vector<std::string>{}) << "only after a complete run";
}

TEST_F(DroppedNamesNoteTest, OneDroppedHangUp) {
  state.droppedNames.Note("F ");
  // With a single entry the wording turns singular throughout, and no "and ... more" follows the
  // one quoted name.
  EXPECT_EQ(RunNotes(state, 0),
            std::vector<std::string>{"linecutter: the bulletin lists at most 25 names, so 1 "
                                     "hang-up under 1 further name was left out: \"F \"\n"});
}

}  // namespace
}  // namespace lc::test
