#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scan/byte_classes.h"
#include "scan/chunk_outcome.h"
#include "scan/chunk_scanner.h"
#include "scan/chunked_scan_check.h"
#include "scan/scan_path.h"

namespace lc::test {
namespace {

constexpr ScanPath kPaths[] = {ScanPath::Plain, ScanPath::Sse2, ScanPath::Avx2};

std::vector<ScanPath> SupportedPaths() {
  std::vector<ScanPath> paths;
  for (const ScanPath path : kPaths) {
    if (ScanPathSupported(path)) paths.push_back(path);
  }
  return paths;
}

std::string PathName(ScanPath path) {
  return path == ScanPath::Plain ? "plain" : path == ScanPath::Sse2 ? "SSE2" : "AVX2";
}

ScanShape ShapeOf(ScanPath path, unsigned workers, std::size_t chunkBytes) {
  ScanShape shape;
  shape.path = path;
  shape.workers = workers;
  shape.soloChunkBytes = chunkBytes;
  shape.chunkBytes = chunkBytes;
  shape.threadThreshold = 0;  // the workers start with the first chunk
  return shape;
}

// Every path, alone and with three workers, in chunks of every size that
// meets a block or line edge, over reads of any size and of one byte.
void ExpectEveryShapeAgrees(const std::vector<std::string>& logs, std::string_view what) {
  constexpr std::size_t kChunkSizes[] = {1,  2,   3,   5,   7,   16,   63,   64,
                                         65, 127, 255, 256, 257, 1000, 4096, 65536};
  for (const std::size_t readChunk : {std::size_t{1} << 30, std::size_t{5}}) {
    const ScanResult expected = ReferenceScan(logs, readChunk);
    for (const ScanPath path : SupportedPaths()) {
      for (const unsigned workers : {0u, 3u}) {
        for (const std::size_t chunkBytes : kChunkSizes) {
          ASSERT_EQ(ChunkedScan(logs, readChunk, ShapeOf(path, workers, chunkBytes)), expected)
              << what << ": " << PathName(path) << ", " << workers << " workers, chunks of "
              << chunkBytes << ", reads of " << readChunk;
        }
      }
    }
  }
}

TEST(ScanPathTest, TheFastestPathIsSupported) {
  EXPECT_TRUE(ScanPathSupported(ScanPath::Plain));
  EXPECT_TRUE(ScanPathSupported(FastestScanPath()));
}

TEST(SortBytesTest, EveryPathSortsAsThePlainOne) {
  std::uint64_t random = 0x5EED;
  std::string bytes;
  for (int i = 0; i < 400; ++i) {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    constexpr char kAlphabet[] = {'\r', '\n', '-', '^', '\x03', 'a', ' ', '\xFF', '\0', '#'};
    bytes += kAlphabet[(random >> 33) % std::size(kAlphabet)];
  }
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    // A heap block of the exact size, so that a read past it shows under the
    // address sanitizer.
    const auto copy = std::make_unique<char[]>(size + 1);
    bytes.copy(copy.get(), size);
    const std::size_t blocks = (size + kClassBlock - 1) / kClassBlock;
    std::vector<ByteClasses> plain(blocks);
    SortBytes(ScanPath::Plain, copy.get(), size, plain.data());
    for (const ScanPath path : SupportedPaths()) {
      std::vector<ByteClasses> sorted(blocks);
      SortBytes(path, copy.get(), size, sorted.data());
      for (std::size_t block = 0; block < blocks; ++block) {
        ASSERT_EQ(sorted[block].lineEnds, plain[block].lineEnds) << PathName(path) << " " << size;
        ASSERT_EQ(sorted[block].hyphens, plain[block].hyphens) << PathName(path) << " " << size;
        ASSERT_EQ(sorted[block].codes, plain[block].codes) << PathName(path) << " " << size;
      }
    }
  }
}

TEST(ChunkScanTest, AgreesWithThePlainRulesOverRandomLogs) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    ExpectEveryShapeAgrees(
        {RandomLog(seed, 700), RandomLog(seed + 100, 300), RandomLog(seed + 200, 500)},
        "seed " + std::to_string(seed));
  }
}

// Logs made to meet the edges: hang-ups before anything is known, calls
// that go on from one log into the next, lines longer than 255 characters
// whose tested bytes lie past the cut, end-of-file bytes, and line ends split
// between reads.
TEST(ChunkScanTest, AgreesWithThePlainRulesOverAdversarialLogs) {
  const std::string longTail(300, 'x');
  const std::vector<std::vector<std::string>> cases = {
      {"-= Hung Up =-\r\n-= Hung Up =-\r\nLogon\r\n1 -- JOE -- x\r\n-= Hung Up =-\r\n",
       "-= Hung Up =-\r\nxxxxff\r\n-= Hung Up =-\r\n"},
      {"Logon\r\n-- A #1\r\n", " *** NewUser ***\r\n-= Hung Up =-\r\n",
       "-- B #2\r\n-= Hung Up =-\r\n-= Hung Up =-\r\n"},
      {"Logon\r\n1 -- JOE -- " + longTail + "-= Hung Up =-\r\n-= Hung Up =-" + longTail + "\r\n" +
       std::string(255, 'y') + "-- X\r\n-= Hung Up =-\r\n"},
      {"Logon\r\n1 -- JOE\r\n-= Hung Up =-\r\x1A-= Hung Up =-\r\n", "\x1A", "\r", "",
       "-= Hung Up =-"},
      {"Logon\r\r\n\n1 -- ^^JOE^\r\n-= Hung Up =-\r", "\n-= Hung Up =-\r\n"},
      {std::string(70000, '-') + "\r\nLogon\r\n" + std::string(70000, 'z') +
       "\r\n1 -- A\r\n-= Hung Up =-"},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    ExpectEveryShapeAgrees(cases[i], "case " + std::to_string(i));
  }
}

TEST(ChunkOutcomeTest, KeepsAHangUpOfAnUnknownStartUntilTheStateIsKnown) {
  ChunkScanner scanner(ScanPath::Plain);
  ChunkOutcome outcome;
  outcome.BeginUnknown();
  scanner.Scan("-= Hung Up =-\r\n1 -- ANN -- x\r\n-= Hung Up =-\r\n", outcome);

  std::vector<std::string> names;
  ScanState online{true, false, "BOB "};
  outcome.Replay(online, [&](std::string_view name) { names.emplace_back(name); });
  EXPECT_EQ(names, (std::vector<std::string>{"BOB ", "ANN "}));
  EXPECT_EQ(online.currentUser, "ANN ");

  names.clear();
  ScanState offline{false, false, "BOB "};
  outcome.Replay(offline, [&](std::string_view name) { names.emplace_back(name); });
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(offline.userOnline);
}

// A line of 50 MB passes through chunks of bounded size: the reader never
// holds more than a chunk and the 255 characters it carries.
TEST(LogChunkReaderTest, StreamsAFiftyMegabyteLineThroughBoundedChunks) {
  const std::string line = "1 -- JOE -- " + std::string(50 * 1000 * 1000, '-');
  MemoryFileSystem files;
  files.Put("SYSOP.LOG", "Logon\r\n" + line + "\r\n-= Hung Up =-\r\n");
  IoState io;
  TextFile file(files, io);
  file.OpenRead("SYSOP.LOG", Unguarded);
  LogChunkReader reader(file);
  constexpr std::size_t kChunkBytes = 256 * 1024;
  LogChunk chunk;
  std::string lines;
  while (reader.Next(chunk, kChunkBytes)) {
    EXPECT_LE(chunk.bytes.capacity(), kChunkBytes + kLogLineLimit + 1);
    lines.append(chunk.Text());
  }
  EXPECT_EQ(reader.Error(), 0);
  EXPECT_EQ(lines, "Logon\r\n" + line.substr(0, 255) + "\r\n-= Hung Up =-\r\n");

  // Its blank before the hyphens that follow stands in a " --" too.
  const std::vector<std::string> logs = {*files.Find("SYSOP.LOG")};
  const ScanResult result =
      ChunkedScan(logs, std::size_t{1} << 30, ShapeOf(FastestScanPath(), 3, kChunkBytes));
  EXPECT_EQ(result.hangups, std::vector<std::string>{"JOE -- "});
  EXPECT_EQ(result, ReferenceScan(logs, std::size_t{1} << 30));
}

}  // namespace
}  // namespace lc::test
