// The logs one after the other once the scan's threads run: the next log is
// opened while the reports of the one before are still to come, and yet the
// screen, the stops and the order of the file operations are those of a
// scan that takes one log after the other.

#include "scan/log_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "scan/log_operations.h"
#include "scan/scan_harness.h"

namespace lc::test {
namespace {

constexpr std::size_t kRead = TextFile::kBufferSize;
constexpr std::size_t kCallBytes = 128;  // so that every read holds whole calls
constexpr std::size_t kCallsARead = kRead / kCallBytes;

std::string Caller(std::size_t call) {
  return "CALLER " + std::to_string(10 + call % 20);
}

// A call of kCallBytes that ends in a counted hang-up of Caller(call).
std::string CountedCall(std::size_t call) {
  const std::string start = "Logon node 1\r\n1 -- " + Caller(call) + " -- Today 1\r\n";
  const std::string end = "-= Hung Up =-\r\nLogoff\r\n";
  return start + std::string(kCallBytes - start.size() - end.size() - 2, 'x') + "\r\n" + end;
}

std::string Calls(std::size_t count) {
  std::string log;
  for (std::size_t call = 0; call < count; ++call) log += CountedCall(call);
  return log;
}

std::string ReportOf(std::size_t call) {
  return "     =[> " + Caller(call) + " hung up on the system!";
}

// The panel's twelve rows after `lines` were written, each with a line end:
// the last eleven of them and the cursor's empty row below.
std::vector<std::string> PanelAfter(const std::vector<std::string>& lines) {
  std::vector<std::string> rows(lines.end() - std::min<std::size_t>(lines.size(), 11), lines.end());
  rows.resize(12);
  return rows;
}

// The lines a log's turn writes: its progress lines, then the reports of
// its first `calls` calls.
void AddTurn(std::vector<std::string>& lines, int index, std::size_t calls) {
  lines.insert(lines.end(),
               {"", "  \xFE [ Reading SysOp Log # " + std::to_string(index) + " ]", ""});
  for (std::size_t call = 0; call < calls; ++call) lines.push_back(ReportOf(call));
}

int CountedHangups(const HangupTally& tally) {
  int count = 0;
  for (int slot = 0; slot < tally.NameCount(); ++slot) count += tally.Slots()[slot].count;
  return count;
}

bool Opened(const ScanHarness& harness, const std::string& path) {
  const std::vector<std::string>& operations = harness.recorder.Operations();
  return std::find(operations.begin(), operations.end(), "open " + path) != operations.end();
}

// Past the threshold within the first log: three scanners that spin before
// they sleep, and two that sleep at once.
struct Shape {
  const char* name;
  unsigned workers;
  unsigned spinPolls;
};
constexpr Shape kShapes[] = {{"three spinning", 3, 100}, {"two sleeping", 2, 0}};

ScanShape ShapeOf(const Shape& shape) {
  ScanShape scanShape;
  scanShape.workers = shape.workers;
  scanShape.spinPolls = shape.spinPolls;
  scanShape.chunkBytes = kRead;
  scanShape.threadThreshold = kRead;
  return scanShape;
}

// Log 0 and log 1 of 40 reads each, every call a counted hang-up; then a
// failure at log 1 or after it, which comes once every report of log 1
// before it is drawn, and after which log 2 is never opened.
TEST(LogSequenceTest, AFailureAtALogsEndComesAfterItsReportsAndNothingIsOpenedAfterIt) {
  constexpr std::size_t kCalls = 40 * kCallsARead;
  struct Case {
    const char* what;
    std::vector<Fault> faults;
    bool logTwo;  // SYSOP2.LOG exists
    int exitCode;
    std::string standardOutputLine;
    std::size_t logOneCalls;  // reported
    std::vector<std::string> message;
  };
  const Case cases[] = {
      {"missing log 2", {}, false, 1, "", kCalls, {"", "     [ LOGS/SYSOP2.LOG ] is missing!"}},
      {"failed close of log 1",
       {{FaultOperation::Close, "SYSOP1.LOG", 1, dos_error::kGeneralFailure, false, EIO}},
       true,
       162,
       "Runtime error 162 at 0B7C:0205.\r\n",
       kCalls,
       {}},
      {"failed third read of log 1",
       {{FaultOperation::Read, "SYSOP1.LOG", 1, dos_error::kGeneralFailure, false, EIO, 2 * kRead}},
       true,
       162,
       "Runtime error 162 at 0B7C:01A8.\r\n",
       2 * kCallsARead,
       {}},
  };
  for (const Shape& shape : kShapes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", " + shape.name);
      ScanHarness harness;
      harness.shape = ShapeOf(shape);
      harness.scratch.WriteFile("LOGS/SYSOP.LOG", Calls(kCalls));
      harness.scratch.WriteFile("LOGS/SYSOP1.LOG", Calls(kCalls));
      if (c.logTwo) harness.scratch.WriteFile("LOGS/SYSOP2.LOG", Calls(kCalls));
      for (const Fault& fault : c.faults) harness.files.Add(fault);
      harness.UseLogs("LOGS/", 2);

      EXPECT_EQ(harness.Run(), c.exitCode);

      EXPECT_EQ(harness.StandardOutputLine(), c.standardOutputLine);
      std::vector<std::string> lines;
      AddTurn(lines, 0, kCalls);
      AddTurn(lines, 1, c.logOneCalls);
      lines.insert(lines.end(), c.message.begin(), c.message.end());
      EXPECT_EQ(harness.PanelRows(), PanelAfter(lines));
      EXPECT_EQ(CountedHangups(harness.state.tally), static_cast<int>(kCalls + c.logOneCalls));
      EXPECT_EQ(harness.Beeps(), c.message.empty() ? 0 : 3);
      EXPECT_FALSE(Opened(harness, "LOGS/SYSOP2.LOG")) << "log 2 was opened";
      EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), "");
    }
  }
}

// Ctrl-Break as log 1 is opened, log 0's last chunks still to be reported:
// the run stops cleanly with log 1 open and partly read, every thread
// joined and the log closed as an open log is at a stop.
TEST(LogSequenceTest, ABreakWithTheNextLogOpenStopsCleanly) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    ScanHarness harness;
    harness.shape = ShapeOf(shape);
    harness.scratch.WriteFile("LOGS/SYSOP.LOG", Calls(40 * kCallsARead));
    harness.scratch.WriteFile("LOGS/SYSOP1.LOG", Calls(40 * kCallsARead));
    harness.files.OnEvery(
        FaultOperation::Open, [&harness] { harness.platform.terminal.BreakNow(); }, "SYSOP1.LOG");
    harness.UseLogs("LOGS/", 1);

    EXPECT_EQ(harness.Run(), 255);

    EXPECT_TRUE(Opened(harness, "LOGS/SYSOP1.LOG"));
    const std::vector<std::string> rows = harness.PanelRows();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
      return row.size() >= 2 && row.compare(row.size() - 2, 2, "^C") == 0;
    }));
    EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), "");
  }
}

// Many logs, empty, short, of many chunks, ending without a line end or at
// 0x1A: the logs are opened and closed in the order of a scan that reads
// them line by line, and each read by the same reads (a read past its end
// mark may be made too).
TEST(LogSequenceTest, TheFileOperationsAreThoseOfALineByLineScan) {
  const std::vector<std::string> logs = {Calls(3 * kCallsARead),
                                         "",
                                         Calls(7),
                                         Calls(9 * kCallsARead) + "Logon\r\n-- ANN #1",
                                         "-= Hung Up =-\r\n",
                                         Calls(kCallsARead),
                                         Calls(2 * kCallsARead) + "\x1A" + Calls(99),
                                         "",
                                         Calls(5 * kCallsARead + 3),
                                         "\r\n",
                                         Calls(kCallsARead - 1),
                                         Calls(4 * kCallsARead)};
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    ScanHarness harness;
    harness.shape = ShapeOf(shape);
    for (std::size_t index = 0; index < logs.size(); ++index) {
      harness.scratch.WriteFile("LOGS/" + LogFileName(static_cast<int>(index)), logs[index]);
    }
    harness.UseLogs("LOGS/", static_cast<int>(logs.size()) - 1);

    EXPECT_EQ(harness.Run(), -1);
    const std::vector<std::string> scan = harness.recorder.Operations();

    IoState io;
    TextFile file(harness.state.platform.files, io);
    for (std::size_t index = 0; index < logs.size(); ++index) {
      file.OpenRead("LOGS/" + LogFileName(static_cast<int>(index)), Unguarded);
      while (!file.AtEnd(Unguarded)) static_cast<void>(file.ReadLineView(Unguarded));
      file.Close(Unguarded);
    }
    ASSERT_FALSE(io.Pending());
    const std::vector<std::string>& all = harness.recorder.Operations();
    const std::vector<std::string> lineByLine(all.begin() + static_cast<long>(scan.size()),
                                              all.end());

    const LogOperations scanned(scan, "LOGS/SYSOP");
    EXPECT_FALSE(scanned.inOrder.empty());
    ExpectTheOperationsOf(scanned, LogOperations(lineByLine, "LOGS/SYSOP"));
  }
}

}  // namespace
}  // namespace lc::test
