#include <gtest/gtest.h>

#include <algorithm>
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

// AMD's processors before Zen 3 (family 19h) and Hygon's run pext and pdep as
// microcode: the AVX2 path would be far slower there than the SSE2 one.
TEST(ScanPathTest, ProcessorsThatGatherBitsSlowlyAreKnown) {
  const struct {
    std::string_view vendor;
    unsigned family;
    bool slow;
  } kCases[] = {
      {"AuthenticAMD", 0x15, true},  {"AuthenticAMD", 0x17, true},  {"HygonGenuine", 0x18, true},
      {"AuthenticAMD", 0x19, false}, {"AuthenticAMD", 0x1A, false}, {"GenuineIntel", 0x06, false},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(SlowBitGathering(c.vendor, c.family), c.slow) << c.vendor << " " << c.family;
  }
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
        ASSERT_EQ(sorted[block].kept, plain[block].kept) << PathName(path) << " " << size;
      }
    }
  }
}

// A line's blanks and "#", read 64 bytes at a time where they are there and
// byte by byte where they are not, on every path.
TEST(SortBytesTest, SortsTheMarksOfALineAsThePlainWalk) {
  const std::string bytes = "1 -- JOHN SMITH #12 on Node 1 -- ##  x#" + std::string(40, ' ') + "#";
  for (std::size_t from = 0; from < 8; ++from) {
    for (std::size_t count = 0; count <= kClassBlock && from + count <= bytes.size(); ++count) {
      std::uint64_t blanks = 0;
      std::uint64_t numbers = 0;
      for (std::size_t i = 0; i < count; ++i) {
        blanks |= static_cast<std::uint64_t>(bytes[from + i] == ' ') << i;
        numbers |= static_cast<std::uint64_t>(bytes[from + i] == '#') << i;
      }
      for (const ScanPath path : SupportedPaths()) {
        for (const std::size_t readable : {count, bytes.size() - from}) {
          const MarkClasses marks = SortMarks(path, bytes.data() + from, count, readable);
          ASSERT_EQ(marks.blanks, blanks) << PathName(path) << " " << from << " " << count;
          ASSERT_EQ(marks.numbers, numbers) << PathName(path) << " " << from << " " << count;
        }
      }
    }
  }
}

// The kept bits are those the walk that removes the codes keeps, also when a
// run of code characters crosses from block to block, and also when the
// blocks are sorted a few at a time.
TEST(SortBytesTest, KeepsTheBytesTheWalkKeepsInAnyPieces) {
  std::uint64_t random = 0xC0DE;
  std::string bytes;
  for (int i = 0; i < 1000; ++i) {
    random = random * 6364136223846793005ull + 1442695040888963407ull;
    constexpr char kAlphabet[] = {'^', '^', '\x03', 'a', '\r', '-'};
    bytes += kAlphabet[(random >> 33) % std::size(kAlphabet)];
  }
  std::vector<bool> kept(bytes.size(), false);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '^' || bytes[i] == '\x03') {
      ++i;  // the code's second byte goes with it
    } else {
      kept[i] = true;
    }
  }
  const std::size_t blocks = (bytes.size() + kClassBlock - 1) / kClassBlock;
  for (const ScanPath path : SupportedPaths()) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{3}, blocks}) {
      std::vector<ByteClasses> sorted(blocks);
      std::uint64_t carry = 0;
      for (std::size_t first = 0; first < blocks; first += piece) {
        SortBlocks(path, bytes.data(), bytes.size(), first, std::min(blocks, first + piece),
                   sorted.data(), carry);
      }
      for (std::size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_EQ(((sorted[i / kClassBlock].kept >> (i % kClassBlock)) & 1) != 0, kept[i])
            << PathName(path) << ", pieces of " << piece << " blocks, byte " << i;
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

// Lines whose tested characters, hyphens, blanks and "#" the codes move:
// across the 64 bytes a line is first read in and the 255-character cut, in
// names that hold " --", with a code character last, with a "#" cut that
// leaves the hang-up or the new-user line. Each line is followed by a
// hang-up before and after a logon, so that what it did to every part of
// the state shows.
TEST(ChunkScanTest, AgreesWithThePlainRulesOnLinesTheCodesRearrange) {
  std::string codes30;
  for (int i = 0; i < 30; ++i) codes30 += "^" + std::to_string(i % 10);
  const std::vector<std::string> lines = {
      codes30 + "xxxon",   // "on" past byte 64, few characters before it
      codes30 + "xxxxff",  // the same for "ff"
      "^1^2^3^4^5^6^7^8^9" + std::string(45, 'x') + "on",
      std::string(59, 'x') + "^3xxon",  // 64 bytes
      std::string(60, 'x') + "^3xxon",  // 65 bytes
      "^3Logon node 1^5 [12:34 PM  Wed Mar 16, 2022]^4 (28800 baud/Reliable)^1",
      "^3Logoff node 1 ^5[12:34 PM  Wed Mar 16, 2022]^1",
      // The tested characters with and without a code among the first six.
      "Logon",
      "Logoff",
      "Logof",
      "xxxoff",
      "Log^1on",
      "Logo^1n",
      "Logof^1f",
      "^1Lo^2goff",
      "^1^2Logoff^3",
      "^1xxxxf^2f",
      "^1xxxon" + std::string(60, 'x'),
      "^1xxxxff" + std::string(60, 'x'),
      // User lines whose text before the last " --" is 13 or 16 characters.
      "-- onDEFGHIJ -- x",
      "-- on^1DEFGHIJ -- x",
      "^1-- onDEFGHIJKLM -- x",
      "1 -- JOHN " + std::string(50, 'y') + "#123 on Node 1",  // "#" past byte 64
      "^1^2^3^4^5^6^7^8^9^01 -- JOHN SMITH #12 on Node 1",     // "#" near byte 64, cut back
      "^1^2^3^4^5^6^7^8^9^0^1^2^3^4^5^6^7^8^9^0-- ANN #1",
      "^3118^4 -- ^0DJ -- ECHO^4 -- ^3Today 1",
      "1 -- A -- B -- C",
      "1 -- -- x",
      "1 --  -- ",
      "1 -- " + std::string(30, '-'),
      "1 -- JOE^",
      "1 -- JOE\x03",
      "-= Hung Up =-^",
      "^7-= Hung Up =-^",
      "-= Hung ^1Up =-",
      "-= Hung Up =-x",
      " ***^3 NewUser ***",
      " *** NewUser ***^",
      "^-- JOE",   // the first hyphen goes with the code
      "-^3- JOE",  // a code between the hyphens
      "--^1 JOE",
      "#12345678901-- -= Hung Up =-",       // the "#" cut leaves the hang-up line
      "#12345678901-- ^3 *** NewUser ***",  // ... or the new-user line
      "#12345678901-- abcon",               // ... or "on" in its place
      "1 -- JOE #1",
      "1 -- ^#JOE #1",
      std::string(250, 'x') + "1 -- A",  // the mark cut at 255
      std::string(253, 'x') + "^--- A",
      std::string(254, 'x') + "^-",
      "1 -- " + std::string(245, 'x') + "^1 -- x",
      "1 -- " + std::string(240, 'x') + "#12345678901234567",
      "^^^-- A",
      "^^-- A",
  };
  std::string log;
  for (const std::string& line : lines) {
    log += line + "\r\n-= Hung Up =-\r\nLogon\r\n-= Hung Up =-\r\nLogoff\r\n";
  }
  ExpectEveryShapeAgrees({log}, "the lines the codes rearrange");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ExpectEveryShapeAgrees({"Logon\r\n" + lines[i] + "\r\n-= Hung Up =-"},
                           "line " + std::to_string(i));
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
