// The lines that straddle two chunks, joined on the calling thread once the
// scanners read their own chunks: at every edge, after the reads alone have
// carried a line into the threads, and at the edges of a log's reads (a
// failed read in a chunk, a log that grows while it is read, a break while
// reads are in flight).

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/dos_error.h"
#include "scan/chunked_scan_check.h"
#include "scan/log_operations.h"
#include "scan/scan_harness.h"
#include "scan/scan_paths.h"

namespace lc::test {
namespace {

constexpr std::size_t kEdgeChunk = 16;

const std::string kCall = "Logon node 1\r\n1 -- ANN -- x\r\n";
const std::string kHangup = "-= Hung Up =-\r\n";

// Logs that differ only in what lies at the chunks' edges; each is scanned
// behind every padding from 0 to kEdgeChunk - 1 bytes, so that each of its
// bytes lies at an edge once.
struct EdgeCase {
  const char* what;
  std::string log;
};
std::vector<EdgeCase> EdgeCases() {
  const std::string longName = std::string(245, '.') + " -- " + "LONGNAME" + std::string(40, 'Y');
  return {
      {"CR and LF on either side of an edge",
       kCall + "-= Hung Up =-\r\r\n" + kHangup + "Logoff\r\n\r\n" + kCall + kHangup},
      {"a line of 255 characters", kCall + std::string(242, ' ') + "-= Hung Up =-\r\n" + "1 -- " +
                                       std::string(250, 'N') + "\r\n" + kHangup},
      {"a line of 256 characters", kCall + std::string(243, ' ') + "-= Hung Up =-\r\n" + "1 -- " +
                                       std::string(251, 'N') + "\r\n" + kHangup},
      {"a user line whose name the 255 characters cut", kCall + longName + "\r\n" + kHangup},
      {"a line longer than a chunk", kCall + "1 -- BOB -- " + std::string(1000, 'x') + "\r\n" +
                                         kHangup + std::string(700, '-') + "\r\n" + kHangup},
      {"0x1A on either side of an edge", kCall + kHangup + "\x1A" + kCall + kHangup},
      {"no line end at the end", kCall + kHangup + "Logon\r\n-- ANN #1\r\n-= Hung Up =-"},
      {"a CR at the end", kCall + kHangup + "-= Hung Up =-\r"},
  };
}

std::string Padding(std::size_t bytes) {
  if (bytes == 0) return "";
  if (bytes == 1) return "\r";
  return std::string(bytes - 2, '.') + "\r\n";
}

using ChunkEdgesTest = EveryPath;
LINECUTTER_ON_EVERY_PATH(ChunkEdgesTest);

// With two scanners from the first chunk, and from within the first log
// on, the line carried from the reads alone: the same hang-ups and state as
// the line-by-line scan, over two logs so that the second is opened while
// the first is still being reported.
TEST_P(ChunkEdgesTest, TheLinesAcrossChunkEdgesAreThoseOfTheLineByLineScan) {
  for (const EdgeCase& c : EdgeCases()) {
    for (std::size_t padding = 0; padding < kEdgeChunk; ++padding) {
      const std::vector<std::string> logs = {Padding(padding) + c.log, c.log};
      const ScanResult expected = ReferenceScan(logs, std::size_t{1} << 30);
      for (const std::size_t threshold : {std::size_t{0}, 3 * kEdgeChunk + 5}) {
        ScanShape shape;
        shape.kernels = Kernels();
        shape.workers = 2;
        shape.soloChunkBytes = kEdgeChunk;
        shape.chunkBytes = kEdgeChunk;
        shape.threadThreshold = threshold;
        shape.spinPolls = 200;
        ASSERT_EQ(ChunkedScan(logs, std::size_t{1} << 30, shape), expected)
            << c.what << ", padding " << padding << ", threshold " << threshold;
      }
    }
  }
}

constexpr std::size_t kRead = TextFile::kBufferSize;

// Calls of 100 bytes, each a counted hang-up, so that neither blocks nor
// chunks end at a call's end.
std::string Calls(std::size_t count) {
  std::string log;
  for (std::size_t call = 0; call < count; ++call) {
    std::string start = "Logon node 1\r\n1 -- CALLER " + std::to_string(call % 20) + " -- x\r\n";
    const std::string end = "-= Hung Up =-\r\nLogoff\r\n";
    log += start + std::string(100 - start.size() - end.size() - 2, 'x') + "\r\n" + end;
  }
  return log;
}

// Four blocks a chunk, three scanners from the first chunk on.
ScanShape FourBlockChunks() {
  ScanShape shape;
  shape.workers = 3;
  shape.chunkBytes = 4 * kRead;
  shape.threadThreshold = 0;
  shape.spinPolls = 100;
  return shape;
}

int CountedHangups(const HangupTally& tally) {
  int count = 0;
  for (int slot = 0; slot < tally.NameCount(); ++slot) count += tally.Slots()[slot].count;
  return count;
}

// The hang-ups the line-by-line scan counts in the bytes before `offset`,
// of the lines whose CR is followed by a byte among them.
int CountedBefore(const std::string& log, std::size_t offset) {
  std::string read = log.substr(0, offset);
  const std::size_t lastEnd =
      read.size() < 2 ? std::string::npos : read.rfind('\r', read.size() - 2);
  read.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1 + (read[lastEnd + 1] == '\n'));
  return static_cast<int>(ReferenceScan({read}, std::size_t{1} << 30).hangups.size());
}

// A failed read at the first block of a chunk, or at one in its middle,
// ends the run with the lines before it counted and shown, and nothing after
// it opened; no read of the log comes after the run.
TEST(ChunkEdgesFailureTest, AFailedReadInAChunkEndsTheLogAfterTheLinesBeforeIt) {
  const std::string log = Calls(20 * kRead / 100);
  struct Case {
    const char* what;
    std::uint64_t offset;
  };
  const Case cases[] = {{"the first chunk's first block", 0},
                        {"the second chunk's first block", 4 * kRead},
                        {"a block in the second chunk's middle", 6 * kRead},
                        {"the last block", 19 * kRead}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScanHarness harness;
    harness.shape = FourBlockChunks();
    harness.scratch.WriteFile("LOGS/SYSOP.LOG", log);
    harness.scratch.WriteFile("LOGS/SYSOP1.LOG", log);
    harness.files.Add(
        {FaultOperation::Read, "SYSOP.LOG", 1, dos_error::kGeneralFailure, false, EIO, c.offset});
    harness.UseLogs("LOGS/", 1);

    EXPECT_EQ(harness.Run(), 162);

    EXPECT_EQ(harness.StandardOutputLine(), "Runtime error 162 at 0B7C:01A8.\r\n");
    EXPECT_EQ(CountedHangups(harness.state.tally), CountedBefore(log, c.offset));
    const LogOperations operations(harness.recorder.Operations(), "LOGS/SYSOP");
    EXPECT_EQ(operations.inOrder, std::vector<std::string>{"open LOGS/SYSOP.LOG"});
    const std::size_t operationsAfterTheRun = harness.recorder.Operations().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(harness.recorder.Operations().size(), operationsAfterTheRun);
  }
}

// A log that grows after the read that came back short at its end (as the
// BBS's log of the day may while the SysOp runs the scan): the reads follow
// it as the reads alone do, by more than a chunk, and every call in it is
// counted, the screen and the tally as the reads alone leave them.
TEST(ChunkEdgesGrowthTest, ALogThatGrowsAfterAShortReadIsFollowed) {
  const std::string before = Calls(5 * kRead / 100 + 7);
  const std::string grown = Calls(3 * 4 * kRead / 100);
  const auto run = [&](const ScanShape& shape, std::vector<std::string>& rows) {
    ScanHarness harness;
    harness.shape = shape;
    harness.scratch.WriteFile("LOGS/SYSOP.LOG", before);
    const std::string path = (harness.scratch.Root() / "LOGS/SYSOP.LOG").string();
    bool grew = false;
    harness.files.OnEveryRead(
        [&](std::uint64_t offset) {
          if (grew || offset != before.size()) return;
          grew = true;
          std::ofstream(path, std::ios::binary | std::ios::app) << grown;
        },
        "SYSOP.LOG");
    harness.UseLogs("LOGS/", 0);
    EXPECT_EQ(harness.Run(), -1);
    EXPECT_TRUE(grew);
    rows = harness.PanelRows();
    return harness.scratch.ReadFile("LCUT.DAT");
  };
  ScanShape alone;
  alone.threadThreshold = ~std::size_t{0};
  std::vector<std::string> rowsAlone;
  std::vector<std::string> rowsThreaded;
  const std::string tallyAlone = run(alone, rowsAlone);
  const std::string tallyThreaded = run(FourBlockChunks(), rowsThreaded);
  EXPECT_EQ(tallyThreaded, tallyAlone);
  EXPECT_EQ(rowsThreaded, rowsAlone);
  EXPECT_EQ(static_cast<int>(ReferenceScan({before + grown}, std::size_t{1} << 30).hangups.size()),
            static_cast<int>((before.size() + grown.size()) / 100));
}

// Ctrl-Break while chunks are being read by slow reads on every scanner:
// the run stops cleanly with 255, every thread joined, and no read of the
// log comes after it (the address and thread sanitizers see any read of a
// closed file, or a race).
TEST(ChunkEdgesBreakTest, ABreakWithReadsInFlightStopsCleanly) {
  ScanHarness harness;
  harness.shape = FourBlockChunks();
  harness.scratch.WriteFile("LOGS/SYSOP.LOG", Calls(40 * kRead / 100));
  std::atomic<int> reads{0};
  harness.files.OnEveryRead([&](std::uint64_t) {
    if (++reads == 12) harness.platform.terminal.BreakNow();
    std::this_thread::sleep_for(std::chrono::microseconds(300));
  });
  harness.UseLogs("LOGS/", 0);

  EXPECT_EQ(harness.Run(), 255);

  const std::size_t operations = harness.recorder.Operations().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(harness.recorder.Operations().size(), operations) << "a read after the run";
  EXPECT_LT(reads.load(), 40) << "the log was read on after the break";
  EXPECT_EQ(harness.scratch.ReadFile("LCUT.DAT"), "");
}

}  // namespace
}  // namespace lc::test
