// The log scan comes out the same whatever its shape: the path of the
// kernels, the workers beside the main thread and the chunk size change
// neither the screen, nor LCUT.DAT, nor the stops, nor the file operations
// (the opens and closes in order, each log's reads as a set).

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_error.h"
#include "scan/log_operations.h"
#include "scan/scan_harness.h"
#include "scan/scan_paths.h"

namespace lc::test {
namespace {

struct Observed {
  int exitCode = 0;
  std::string standardOutputLine;
  std::string screen;  // character and attribute of every cell, row by row
  int cursorColumn = 0;
  int cursorRow = 0;
  int beeps = 0;
  std::string tally;
  std::vector<std::string> operations;
  std::vector<std::string> notOnLogs;  // in order

  bool operator==(const Observed&) const = default;
};

using Scenario = std::function<void(ScanHarness&)>;

Observed RunScenario(const Scenario& scenario, const std::optional<ScanShape>& shape) {
  ScanHarness harness;
  scenario(harness);
  harness.shape = shape;
  Observed observed;
  observed.exitCode = harness.Run();
  observed.standardOutputLine = harness.StandardOutputLine();
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const Cell cell = harness.state.console.At(column, row);
      observed.screen += static_cast<char>(cell.character);
      observed.screen += static_cast<char>(cell.attribute);
    }
  }
  observed.cursorColumn = harness.state.console.Cursor().column;
  observed.cursorRow = harness.state.console.Cursor().row;
  observed.beeps = harness.Beeps();
  observed.tally =
      harness.scratch.Exists("LCUT.DAT") ? harness.scratch.ReadFile("LCUT.DAT") : "<none>";
  observed.operations = harness.recorder.Operations();
  std::copy_if(observed.operations.begin(), observed.operations.end(),
               std::back_inserter(observed.notOnLogs), [](const std::string& operation) {
                 return operation.find("LOGS/SYSOP") == std::string::npos;
               });
  return observed;
}

// Calls of 30 different users, one hang-up in three, in the BBS's styles: so
// the 26th name and those after it are dropped from the tally.
std::string ManyCalls(int calls, int firstUser) {
  std::string log;
  for (int call = 0; call < calls; ++call) {
    const std::string name = "CALLER " + std::to_string((firstUser + call * 7) % 30);
    switch (call % 3) {
      case 0:
        log += "^3Logon node 1^5 [9:01 AM]^4 (28800 baud)\r\n^3" + std::to_string(call) +
               "^4 -- ^0" + name + "^4 -- ^3Today 1\r\n";
        break;
      case 1:
        log += "Logon node 1 [9:01 AM] (2400 baud)\r\n-- " + name + " #" + std::to_string(call) +
               " on Node 1\r\n";
        if (call % 11 == 1) log += " *** NewUser ***\r\n";
        break;
      default:
        log += "^1Logon node 1^1 [9:01 AM]^2 (Telnet)^0\r\n^1" + std::to_string(call) + "^2 -- ^1" +
               name + "^2 -- ^1Today 1^0\r\n";
        break;
    }
    log += "   Read private mail\r\n";
    if (call % 3 != 1 || call % 2 == 0) log += "^7-= Hung Up =-\r\n";
    log += "^3Logoff^5 [9:09 AM]\r\n";
  }
  return log;
}

// The path's shapes: alone, with one worker that starts late, and with three
// that spin before they sleep, the calling thread scanning chunks too or not.
std::vector<ScanShape> Shapes(const ScanKernels& kernels) {
  std::vector<ScanShape> shapes;
  for (const unsigned workers : {0u, 1u, 3u, 3u}) {
    ScanShape shape;
    shape.kernels = kernels;
    shape.workers = workers;
    shape.threadThreshold = workers == 1 ? 100 * 1024 : 0;
    shape.chunkBytes = (workers == 3 ? 1 : 2) * TextFile::kBufferSize;
    shape.spinPolls = workers == 3 ? 100 : 0;
    shape.callerScans = shapes.size() != 3;
    shapes.push_back(shape);
  }
  return shapes;
}

// Each shape of the path against the machine's own.
void ExpectTheSameInEveryShape(const ScanKernels& kernels, const Scenario& scenario) {
  const Observed expected = RunScenario(scenario, std::nullopt);
  for (const ScanShape& shape : Shapes(kernels)) {
    const Observed observed = RunScenario(scenario, shape);
    const std::string what = std::to_string(shape.workers) + " workers" +
                             (shape.callerScans ? "" : ", the calling thread scanning none");
    EXPECT_EQ(observed.exitCode, expected.exitCode) << what;
    EXPECT_EQ(observed.standardOutputLine, expected.standardOutputLine) << what;
    EXPECT_TRUE(observed.screen == expected.screen) << what << ": the screens differ";
    EXPECT_EQ(observed.cursorColumn, expected.cursorColumn) << what;
    EXPECT_EQ(observed.cursorRow, expected.cursorRow) << what;
    EXPECT_EQ(observed.beeps, expected.beeps) << what;
    EXPECT_EQ(observed.tally, expected.tally) << what;
    EXPECT_TRUE(observed.notOnLogs == expected.notOnLogs) << what << ": the operations differ";
    ExpectTheOperationsOf(LogOperations(observed.operations, "LOGS/SYSOP"),
                          LogOperations(expected.operations, "LOGS/SYSOP"));
  }
}

using ScanShapeTest = EveryPath;
LINECUTTER_ON_EVERY_PATH(ScanShapeTest);

TEST_P(ScanShapeTest, ACompleteScanOfLargeLogsIsTheSame) {
  ExpectTheSameInEveryShape(Kernels(), [](ScanHarness& harness) {
    harness.scratch.WriteFile("LOGS/SYSOP.LOG", ManyCalls(9000, 0));
    harness.scratch.WriteFile("LOGS/SYSOP1.LOG", "");
    // A call that goes on from one log into the next, a line longer than
    // 255 characters and an end-of-file byte.
    harness.scratch.WriteFile("LOGS/SYSOP2.LOG", ManyCalls(5000, 3) + "Logon\r\n1 -- LAST" +
                                                     std::string(1000, '-') + "\r\n");
    harness.scratch.WriteFile("LOGS/SYSOP3.LOG",
                              "-= Hung Up =-\r\n" + ManyCalls(4000, 5) + "\x1A" + ManyCalls(50, 0));
    harness.UseLogs("LOGS/", 3);
  });
}

TEST_P(ScanShapeTest, TheMissingLogStopComesInItsPlace) {
  ExpectTheSameInEveryShape(Kernels(), [](ScanHarness& harness) {
    harness.scratch.WriteFile("LOGS/SYSOP.LOG", ManyCalls(9000, 0));
    harness.scratch.WriteFile("LOGS/SYSOP1.LOG", ManyCalls(3000, 1));
    harness.UseLogs("LOGS/", 4);
  });
}

// A failed read in the middle of the second log, and a failed close of the
// first: each ends the run after the same reports.
TEST_P(ScanShapeTest, AFailedReadOrCloseComesInItsPlace) {
  const Fault faults[] = {{FaultOperation::Read, "SYSOP1.LOG", 1, dos_error::kGeneralFailure, false,
                           0, 3 * TextFile::kBufferSize},
                          {FaultOperation::Close, "SYSOP.LOG", 1, dos_error::kGeneralFailure}};
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.pathPart);
    ExpectTheSameInEveryShape(Kernels(), [&fault](ScanHarness& harness) {
      harness.scratch.WriteFile("LOGS/SYSOP.LOG", ManyCalls(9000, 0));
      harness.scratch.WriteFile("LOGS/SYSOP1.LOG", ManyCalls(9000, 2));
      harness.files.Add(fault);
      harness.UseLogs("LOGS/", 1);
    });
  }
}

// Ctrl-Break in the middle of the reports ends the run with the workers
// joined; the screen shows the same reports up to the break. The logs may
// have been read further ahead, so the file operations are not compared.
TEST_P(ScanShapeTest, ABreakDuringTheReportsEndsTheRunTheSameWay) {
  const Scenario scenario = [](ScanHarness& harness) {
    harness.scratch.WriteFile("LOGS/SYSOP.LOG", ManyCalls(9000, 0));
    harness.platform.terminal.BreakAtPresent(2000);
    harness.UseLogs("LOGS/", 0);
  };
  const Observed expected = RunScenario(scenario, std::nullopt);
  EXPECT_EQ(expected.exitCode, 255);
  for (const ScanShape& shape : Shapes(Kernels())) {
    const Observed observed = RunScenario(scenario, shape);
    EXPECT_EQ(observed.exitCode, expected.exitCode);
    EXPECT_TRUE(observed.screen == expected.screen);
    EXPECT_EQ(observed.tally, expected.tally);
  }
}

}  // namespace
}  // namespace lc::test
