/*
 * Drives whole runs of the log scan against files in a scratch directory and checks what a run
 * leaves behind: its exit code, the panel's rows and colours, the beeps, the error lines and
 * LCUT.DAT. A test writes its logs, names the log path and the highest log number with UseLogs,
 * adds faults or hooks if it needs them, and only then calls Run. Run gives -1 when every log was
 * read, and another code when the scan stopped early. LCUT.DAT is emptied before the first log and
 * filled only after the last, so a stopped run leaves it empty.
 */
#include "scan/log_scanner.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "platform/system_error.h"
#include "scan/scan_harness.h"
#include "support/as_tried.h"

namespace lc::test {
namespace {

// One raw byte and not UTF-8: rows are compared byte by byte, and each byte takes one screen
// column.
const std::string kBullet = "\xFE";

std::string ProgressLine(int index) {
  return "  " + kBullet + " [ Reading SysOp Log # " + std::to_string(index) + " ]";
}

// The panel's rows after `logs` progress blocks and then `more` rows.
std::vector<std::string> PanelOf(int logs, std::vector<std::string> more) {
  std::vector<std::string> rows;
  for (int index = 0; index < logs; ++index) {
    rows.insert(rows.end(), {"", ProgressLine(index), ""});
  }
  rows.insert(rows.end(), more.begin(), more.end());
  // Pads to the panel's twelve rows, as PanelRows gives them. A longer list would be cut here
  // without notice, so `logs` blocks of three rows plus `more` must fit: 3 logs and 2 rows make
  // 11.
  rows.resize(12);
  return rows;
}

// A call that ends in a plain logoff, with no hang-up line. It adds no report and no tally entry,
// so tests can repeat it to make a log longer without changing what is expected.
const std::vector<std::string> kQuietCall = {
    "^3Logon node 1^5 [9:01 AM  Mon Mar 14, 2022]^4 (28800 baud/Reliable)",
    "^3119^4 -- ^0MARY LOU^4 -- ^3Today 1",
    "   Read private mail",
    "^3Logoff^5 [9:09 AM  Mon Mar 14, 2022]",
};

// Log 0 has no digit in its name, and the others carry their number without padding. At 255 the
// base name reaches eight characters, the limit of a DOS file name.
TEST(LogFileNameTest, NamesLogZeroAndTheOlderLogs) {
  EXPECT_EQ(LogFileName(0), "SYSOP.LOG");
  EXPECT_EQ(LogFileName(1), "SYSOP1.LOG");
  EXPECT_EQ(LogFileName(10), "SYSOP10.LOG");
  EXPECT_EQ(LogFileName(255), "SYSOP255.LOG");
}

TEST(ScanLogsTest, AMissingLogStopsAfterTheLogsBeforeIt) {
  ScanHarness harness;
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", CrLfLines(kQuietCall));
  harness.scratch.WriteFile("LOGS/SYSOP1.LOG", CrLfLines(kQuietCall));
  harness.scratch.WriteFile("LOGS/SYSOP2.LOG", CrLfLines(kQuietCall));
  // Log 4 lies beyond the gap: a scan that skipped the missing log 3 would show a fourth progress
  // block.
  harness.scratch.WriteFile("LOGS/SYSOP4.LOG", CrLfLines(kQuietCall));
  harness.scratch.WriteFile("LCUT.DAT", CrLfLines({"EARLIER RUN", "4"}));
  // The number is the last log to read, not a count, so 7 asks for logs 0 to 7.
  harness.UseLogs("LOGS\\", 7);

  EXPECT_EQ(harness.Run(), 1);

  EXPECT_EQ(harness.PanelRows(), PanelOf(3, {"", "     [ LOGS\\SYSOP3.LOG ] is missing!"}));
  EXPECT_EQ(harness.Beeps(), 3);
  EXPECT_EQ(harness.StandardOutputLine(), "");
  EXPECT_TRUE(harness.scratch.Exists("LCUT.DAT"));
  // The earlier run's entry is gone although this run failed: the file was emptied before log 3
  // was found missing.
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), "");

  // "     [ " in white, the path in light red, " ]" in white, the rest light blue.
  const int row = 19;
  // Text column 0 of a panel row is screen column 4, and the panel's first row is screen row 9.
  // The message is row 10 of the panel, hence 19, and its "[" at text column 5 is at 9. The 15
  // characters of the path fill columns 11 to 25. In an attribute the high digit is the background
  // and the low digit the text colour.
  EXPECT_EQ(harness.AttributeAt(9, row), 0x1F);
  EXPECT_EQ(harness.AttributeAt(11, row), 0x1C);
  EXPECT_EQ(harness.AttributeAt(25, row), 0x1C);
  EXPECT_EQ(harness.AttributeAt(27, row), 0x1F);
  EXPECT_EQ(harness.AttributeAt(29, row), 0x19);
  // The message ends with a line end, which leaves the cursor at the left edge of the panel's last
  // row.
  EXPECT_EQ(harness.state.console.Cursor(), (CursorPosition{4, 20}));
}

TEST(ScanLogsTest, WritesTheProgressLinesInTheirColours) {
  ScanHarness harness;
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", CrLfLines(kQuietCall));
  harness.UseLogs("LOGS/", 0);

  EXPECT_EQ(harness.Run(), -1);

  EXPECT_EQ(harness.PanelRows(), PanelOf(1, {}));
  // The progress line follows one empty row, so it is the panel's second row.
  const int row = 10;
  EXPECT_EQ(harness.AttributeAt(6, row), 0x1F);   // the bullet
  EXPECT_EQ(harness.AttributeAt(8, row), 0x1C);   // "["
  EXPECT_EQ(harness.AttributeAt(10, row), 0x19);  // "Reading"
  EXPECT_EQ(harness.AttributeAt(30, row), 0x1F);  // the number
  EXPECT_EQ(harness.AttributeAt(32, row), 0x1C);  // "]"
  // The colour left set after the run is white again, not the light red of the closing bracket.
  EXPECT_EQ(harness.state.console.TextAttribute(), 0x1F);
}

TEST(ScanLogsTest, AnEmptyLogGetsItsProgressLinesAndNothingElse) {
  ScanHarness harness;
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", "");
  harness.scratch.WriteFile("LOGS/SYSOP1.LOG", "");
  harness.UseLogs("LOGS/", 1);

  EXPECT_EQ(harness.Run(), -1);

  EXPECT_EQ(harness.PanelRows(), PanelOf(2, {}));
  EXPECT_EQ(harness.Beeps(), 0);
  EXPECT_TRUE(harness.scratch.Exists("LCUT.DAT"));
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), "");
}

// The log path is put before the name as it stands: "LOGS" and "SYSOP.LOG" give "LOGSSYSOP.LOG".
// The two empty logs inside LOGS are decoys; had they been read, the run would end with -1 and no
// reports.
TEST(ScanLogsTest, JoinsALogDirectoryWithoutSeparatorToTheName) {
  ScanHarness harness;
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", "");
  harness.scratch.WriteFile("LOGS/SYSOP1.LOG", "");
  harness.scratch.WriteFile("LOGSSYSOP.LOG", FixtureLog("v125.log"));
  harness.UseLogs("LOGS", 1);

  EXPECT_EQ(harness.Run(), 1);

  EXPECT_EQ(harness.PanelRows(), PanelOf(1, {"     =[> JOHN SMITH hung up on the system!",
                                             "     =[> DJ -- ECHO hung up on the system!", "",
                                             "     [ LOGSSYSOP1.LOG ] is missing!"}));
}

// In this style more text follows the name on the user line, and the blank before it stays part of
// the name. The tally file shows it, and the report relies on it to part the name from "hung up".
TEST(ScanLogsTest, CountsTheNewerReleasesHangUpsUnderTheNameWithItsBlank) {
  ScanHarness harness;
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", FixtureLog("v125.log"));
  harness.UseLogs("LOGS/", 0);

  EXPECT_EQ(harness.Run(), -1);

  EXPECT_EQ(harness.PanelRows(), PanelOf(1, {"     =[> JOHN SMITH hung up on the system!",
                                             "     =[> DJ -- ECHO hung up on the system!"}));
  const int row = 12;
  EXPECT_EQ(harness.AttributeAt(9, row), 0x1D);   // "=[>"
  EXPECT_EQ(harness.AttributeAt(13, row), 0x1B);  // the name
  EXPECT_EQ(harness.AttributeAt(23, row), 0x1B);  // "hung up"
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"),
            CrLfLines({"JOHN SMITH ", "1", "DJ -- ECHO ", "1"}));
}

// A fixture log and the lines its tally file must hold, a name and then its count for each caller.
struct FixtureCase {
  std::string fixture;
  std::vector<std::string> tally;
};

// GoogleTest finds this by the type's namespace, so it must stay beside FixtureCase. It makes a
// failure show the fixture's name in place of the raw bytes of the struct.
void PrintTo(const FixtureCase& fixtureCase, std::ostream* out) {
  *out << fixtureCase.fixture;
}

class LogStyleTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(LogStyleTest, CountsTheHangUpsOfEachLogStyle) {
  ScanHarness harness;
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", FixtureLog(GetParam().fixture));
  harness.UseLogs("LOGS/", 0);

  EXPECT_EQ(harness.Run(), -1);
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), CrLfLines(GetParam().tally));
}

INSTANTIATE_TEST_SUITE_P(Styles, LogStyleTest,
                         ::testing::Values(FixtureCase{"era2000.log", {"John Smith ", "1"}},
                                           FixtureCase{"old_numbered.log", {"JOHN SMITH ", "1"}},
                                           FixtureCase{"v120.log", {"DARK KNIGHT ", "1"}},
                                           FixtureCase{"v125.log",
                                                       {"JOHN SMITH ", "1", "DJ -- ECHO ", "1"}}));

// Both user lines must give the same key, blank included, or the tally would hold two entries of
// 1. In "^1118^2" the mark is "^1" and the number 118, the same caller as "#118" in the older
// style.
TEST(ScanLogsTest, CountsOneCallerUnderOneNameInEitherStyleOfUserLine) {
  ScanHarness harness;
  harness.scratch.WriteFile(
      "LOGS/SYSOP.LOG",
      CrLfLines({"^1Logon node 1^1 [8:02 PM  Wed Mar 16, 2022]^2 (Telnet/115200)^0",
                 "^1118^2 -- ^1JOHN SMITH^2 -- ^1Today 1^0", "^8-= Hung Up =-^0"}));
  harness.scratch.WriteFile("LOGS/SYSOP1.LOG",
                            CrLfLines({"Logon node 1 [10:14 PM  Sat Mar 12, 1994] (2400 baud)",
                                       "-- JOHN SMITH #118 on Node 1", "-= Hung Up =-"}));
  harness.UseLogs("LOGS/", 1);

  EXPECT_EQ(harness.Run(), -1);
  EXPECT_EQ(harness.PanelRows(),
            PanelOf(1, {"     =[> JOHN SMITH hung up on the system!", "", ProgressLine(1), "",
                        "     =[> JOHN SMITH hung up on the system!"}));
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), CrLfLines({"JOHN SMITH ", "2"}));
}

// The caller found in log 0 is still the current one when log 1 opens with the hang-up. The report
// therefore stands under the second progress block.
TEST(ScanLogsTest, ACallGoesOnIntoTheNextLog) {
  ScanHarness harness;
  harness.scratch.WriteFile(
      "LOGS/SYSOP.LOG",
      CrLfLines({"^1Logon node 1^1 [11:58 PM  Wed Mar 16, 2022]^2 (Telnet/115200)^0",
                 "^1118^2 -- ^1JOHN SMITH^2 -- ^1Today 2^0"}));
  harness.scratch.WriteFile("LOGS/SYSOP1.LOG", CrLfLines({"^8-= Hung Up =-^0"}));
  harness.UseLogs("LOGS/", 1);

  EXPECT_EQ(harness.Run(), -1);
  EXPECT_EQ(harness.PanelRows(), PanelOf(2, {"     =[> JOHN SMITH hung up on the system!"}));
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), CrLfLines({"JOHN SMITH ", "1"}));
}

TEST(ScanLogsTest, ReadsEachLogToItsEndMarkOrItsLastLine) {
  ScanHarness harness;
  // The last line of SYSOP.LOG has no line end; SYSOP1.LOG ends at 0x1A.
  harness.scratch.WriteFile("LOGS/SYSOP.LOG",
                            CrLfLines({"Logon node 1", "1 -- JOE"}) + "-= Hung Up =-");
  // The hang-up before 0x1A counts for JOE, still the caller from log 0, and makes 2 with the
  // unterminated line there. The one after the mark would make 3.
  harness.scratch.WriteFile("LOGS/SYSOP1.LOG",
                            CrLfLines({"-= Hung Up =-"}) + "\x1A" + CrLfLines({"-= Hung Up =-"}));
  harness.UseLogs("LOGS/", 1);

  EXPECT_EQ(harness.Run(), -1);
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), CrLfLines({"JOE", "2"}));
}

TEST(ScanLogsTest, ASecondRunOverTheSameLogsWritesTheSameTallyFile) {
  ScanHarness harness;
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", FixtureLog("v125.log"));
  harness.scratch.WriteFile("LOGS/SYSOP1.LOG", FixtureLog("v120.log"));
  harness.UseLogs("LOGS/", 1);
  const std::string expected =
      CrLfLines({"JOHN SMITH ", "1", "DJ -- ECHO ", "1", "DARK KNIGHT ", "1"});

  EXPECT_EQ(harness.Run(), -1);
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), expected);

  // A fresh state over the same platform services starts with an empty tally but sees the same
  // files, the first run's LCUT.DAT among them. Adding to that file, or keeping its counts, would
  // change the result.
  ProgramState again(harness.platform.services);
  again.bbsPaths = harness.state.bbsPaths;
  std::string standardOutputLine;
  EXPECT_EQ(RunScanPieces(again, standardOutputLine), -1);
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), expected);
}

TEST(ScanLogsTest, AFailedReadInTheMiddleOfALogEndsTheRunWithTheRunTimeError) {
  ScanHarness harness;
  std::vector<std::string> lines;
  while (lines.size() < 10000) lines.insert(lines.end(), kQuietCall.begin(), kQuietCall.end());
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", CrLfLines(lines));
  harness.scratch.WriteFile("LOGS/SYSOP1.LOG", "");
  // The second read of the log fails, so the log must be longer than one buffer; the 10000 lines
  // see to that.
  harness.files.Add({FaultOperation::Read, "SYSOP.LOG", 2, dos_error::kGeneralFailure, false, EIO});
  harness.UseLogs("LOGS/", 1);

  EXPECT_EQ(harness.Run(), 162);
  // The address tells which operation failed: a read, a close and a create each end with their
  // own.
  EXPECT_EQ(harness.StandardOutputLine(), "Runtime error 162 at 0B7C:01A8.\r\n");
  EXPECT_EQ(harness.StandardErrorLine(),
            "linecutter: read failed (Runtime error 162 at 0B7C:01A8): " +
                AsTried(harness.state.platform.files, "LOGS/SYSOP.LOG") + ": " +
                SystemErrorText(EIO) + "\n");
  // Shows that the fault really struck, so the error can't have come from elsewhere.
  EXPECT_EQ(harness.files.Injected(), 1);
  EXPECT_EQ(harness.PanelRows(), PanelOf(1, {}));
}

// Ctrl-C while the last log is read, in a long stretch without a hang-up
// and so without a write: the scan acts on it within a buffer or two, not
// only at its next write, and the tally file stays as it was created.
TEST(ScanLogsTest, ABreakDuringALongQuietStretchEndsTheScanWithinABufferOrTwo) {
  ScanHarness harness;
  std::vector<std::string> lines;
  while (lines.size() < 40000) lines.insert(lines.end(), kQuietCall.begin(), kQuietCall.end());
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", CrLfLines(kQuietCall));
  harness.scratch.WriteFile("LOGS/SYSOP1.LOG", CrLfLines(lines));
  int reads = 0;
  harness.files.OnEvery(FaultOperation::Read, [&harness, &reads] {
    if (++reads == 4) harness.platform.terminal.BreakNow();
  });
  ScanShape shape;
  // No log can reach this threshold, so the scan starts no threads. Reads ahead by other threads
  // would blur the count below, which is a plain int without a lock.
  shape.threadThreshold = ~std::size_t{0};
  harness.shape = shape;
  harness.UseLogs("LOGS/", 1);

  EXPECT_EQ(harness.Run(), 255);

  // The break comes during the fourth read, and two more buffers are allowed before the scan
  // notices it.
  EXPECT_LE(reads, 6);
  EXPECT_EQ(harness.PanelRows(), PanelOf(2, {"^C"}));
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), "");
}

// Log 0 is read to its end without trouble and only its close fails. Log 1 exists, yet its
// progress block must not appear.
TEST(ScanLogsTest, AFailedCloseEndsTheRunBeforeTheNextLog) {
  ScanHarness harness;
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", CrLfLines(kQuietCall));
  harness.scratch.WriteFile("LOGS/SYSOP1.LOG", CrLfLines(kQuietCall));
  harness.files.Add(
      {FaultOperation::Close, "SYSOP.LOG", 1, dos_error::kGeneralFailure, false, EIO});
  harness.UseLogs("LOGS/", 1);

  EXPECT_EQ(harness.Run(), 162);
  EXPECT_EQ(harness.StandardOutputLine(), "Runtime error 162 at 0B7C:0205.\r\n");
  EXPECT_EQ(harness.StandardErrorLine(),
            "linecutter: close failed (Runtime error 162 at 0B7C:0205): " +
                AsTried(harness.state.platform.files, "LOGS/SYSOP.LOG") + ": " +
                SystemErrorText(EIO) + "\n");
  EXPECT_EQ(harness.PanelRows(), PanelOf(1, {}));
}

// The tally file is created before the first progress block is drawn, so this failure leaves all
// twelve rows empty.
TEST(ScanLogsTest, AFailureToCreateTheTallyFileEndsTheRunBeforeAnyLog) {
  ScanHarness harness;
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", CrLfLines(kQuietCall));
  harness.files.Add(
      {FaultOperation::Create, "LCUT.DAT", 1, dos_error::kWriteProtected, false, EROFS});
  harness.UseLogs("LOGS/", 0);

  EXPECT_EQ(harness.Run(), 150);
  EXPECT_EQ(harness.StandardOutputLine(), "Runtime error 150 at 0B7C:0043.\r\n");
  EXPECT_EQ(harness.StandardErrorLine(),
            "linecutter: create failed (Runtime error 150 at 0B7C:0043): " +
                AsTried(harness.state.platform.files, "LCUT.DAT") + ": " + SystemErrorText(EROFS) +
                "\n");
  EXPECT_EQ(harness.PanelRows(), std::vector<std::string>(12));
  EXPECT_EQ(harness.Beeps(), 0);
}

TEST(ScanLogsTest, TheSampleBbsLogsTellTheirStory) {
  // Three days of one node, upgraded from 1.20 to 1.25 on the middle day:
  // ZEKE THE GEEK drops the line four times, DARK KNIGHT twice, and NEWBIE
  // NED's hang-up during his first (new user) call does not count.
  ScanHarness harness;
  for (const char* name : {"SYSOP.LOG", "SYSOP1.LOG", "SYSOP2.LOG"}) {
    // Binary mode keeps the line ends and any 0x1A as they are in the sample, since the scan
    // itself must deal with them.
    std::ifstream in(std::string(LINECUTTER_SOURCE_DIR) + "/sample/logs/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    harness.scratch.WriteFile(std::string("LOGS/") + name,
                              std::string(std::istreambuf_iterator<char>(in), {}));
  }
  harness.UseLogs("LOGS/", 2);

  EXPECT_EQ(harness.Run(), -1);
  // Names stand in the order in which their first counted hang-up is met, reading from log 0
  // upwards, and not by count.
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"),
            CrLfLines({"ZEKE THE GEEK ", "4", "LADY JAYNE ", "1", "DJ -- ECHO ", "1", "PIXEL PETE ",
                       "1", "DARK KNIGHT ", "2"}));
}

// A slow disk: each read of a buffer takes 20 ms. The hang-up reported from
// the first buffer is sent while the later buffers are read, with no
// further write, since the scan gives the console a chance at every buffer.
TEST(ScanLogsTest, AReportLeftUnsentGoesOutWhileTheLogIsRead) {
  using namespace std::chrono_literals;
  ScanHarness harness;
  FakeClock& clock = harness.platform.clock;
  // Looking at the clock costs no time here, so only the reads move it, 20 ms each.
  clock.AdvanceOnEveryReading(0us);
  std::vector<std::string> lines = {"Logon node 1", "1 -- JOE", "-= Hung Up =-"};
  while (lines.size() < 10000) lines.insert(lines.end(), kQuietCall.begin(), kQuietCall.end());
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", CrLfLines(lines));
  harness.files.OnEvery(FaultOperation::Read, [&clock] { clock.Advance(20ms); });
  harness.UseLogs("LOGS/", 0);

  EXPECT_EQ(harness.Run(), -1);

  // JOE's user line ends with the name, so there is no blank to keep and the report runs the words
  // together.
  EXPECT_EQ(harness.PanelRows(), PanelOf(1, {"     =[> JOEhung up on the system!"}));
  // What the terminal has been sent equals what the console holds, so no part of the report is
  // still waiting.
  EXPECT_EQ(harness.platform.terminal.Shown(), harness.state.console.Cells());
}

}  // namespace
}  // namespace lc::test
