#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scan/chunk_outcome.h"
#include "scan/chunk_scanner.h"
#include "scan/chunked_scan_check.h"
#include "scan/colour_codes.h"
#include "scan/line_finder.h"
#include "scan/scan_paths.h"
#include "support/test_random.h"

namespace lc::test {
namespace {

ScanShape ShapeOf(const ScanKernels& kernels, unsigned workers, std::size_t chunkBytes) {
  ScanShape shape;
  shape.kernels = kernels;
  shape.workers = workers;
  shape.soloChunkBytes = chunkBytes;
  shape.chunkBytes = chunkBytes;
  shape.threadThreshold = 0;  // the workers start with the first chunk
  return shape;
}

// Alone and with three workers, in chunks of every size that meets a block
// or line edge, over reads of any size and of one byte.
void ExpectEveryShapeAgrees(const ScanKernels& kernels, const std::vector<std::string>& logs,
                            std::string_view what) {
  constexpr std::size_t kChunkSizes[] = {1,  2,   3,   5,   7,   16,   63,   64,
                                         65, 127, 255, 256, 257, 1000, 4096, 65536};
  for (const std::size_t readChunk : {std::size_t{1} << 30, std::size_t{5}}) {
    const ScanResult expected = ReferenceScan(logs, readChunk);
    for (const unsigned workers : {0u, 3u}) {
      for (const std::size_t chunkBytes : kChunkSizes) {
        ASSERT_EQ(ChunkedScan(logs, readChunk, ShapeOf(kernels, workers, chunkBytes)), expected)
            << what << ": " << workers << " workers, chunks of " << chunkBytes << ", reads of "
            << readChunk;
      }
    }
  }
}

std::string RandomBytes(std::uint64_t seed, std::size_t count, std::string_view alphabet) {
  TestRandom random(seed);
  std::string bytes;
  for (std::size_t i = 0; i < count; ++i) bytes += random.From(alphabet);
  return bytes;
}

// A heap block of exactly the bytes, so that a read past it shows under the
// address sanitizer.
std::unique_ptr<char[]> ExactCopy(std::string_view bytes) {
  auto copy = std::make_unique<char[]>(std::max<std::size_t>(bytes.size(), 1));
  bytes.copy(copy.get(), bytes.size());
  return copy;
}

bool ChangesNothing(std::string_view line) {
  bool nothing = false;
  JudgeLine(line, true, [&nothing](const LineEffect& effect) {
    nothing = !effect.userLine && !effect.newUserLine && effect.test == LineTest::None;
  });
  return nothing;
}

// The lines a kernel hands on that may change the state, as text: stripped,
// or the raw start of a long line. A kernel may hand on lines besides these,
// which change nothing. A line handed on as holding no hyphen holds none.
std::vector<std::string> ChangingLinesFoundBy(const ScanKernels& kernels, std::string_view chunk) {
  const auto copy = ExactCopy(chunk);
  std::vector<char> stripped(StrippedRoom(chunk.size()));
  std::vector<LineSpan> spans(SpanRoom(chunk.size()));
  const std::size_t count =
      kernels.findLines(copy.get(), chunk.size(), stripped.data(), spans.data());
  std::vector<std::string> lines;
  for (std::size_t i = 0; i < count; ++i) {
    const LineSpan span = spans[i];
    if (span.rawLine != 0) {
      lines.push_back("raw " + std::string(chunk.substr(span.start, span.length)));
      continue;
    }
    const std::string text(stripped.data() + span.start, span.length);
    EXPECT_TRUE(span.hyphen != 0 || text.find('-') == std::string::npos) << text;
    if (!ChangesNothing(text)) lines.push_back((span.hyphen != 0 ? "-" : "") + text);
  }
  return lines;
}

using KernelTest = EveryPath;
LINECUTTER_ON_EVERY_PATH(KernelTest);

// The path's kernel hands on the lines that may change the state that the
// plain kernel hands on, over chunks of every length around the blocks'
// edges.
TEST_P(KernelTest, FindsTheLinesThePlainKernelFinds) {
  const ScanKernels plain = KernelsFor(ScanPath::Plain, Features());
  const std::string bytes =
      RandomBytes(0x5EED, 700, std::string_view("\r\n-^\x03a #\xFF\0of*", 13));
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    const std::string_view chunk = std::string_view(bytes).substr(0, size);
    ASSERT_EQ(ChangingLinesFoundBy(Kernels(), chunk), ChangingLinesFoundBy(plain, chunk))
        << "chunk of " << size;
  }
}

// A kernel keeps to the room it is given, however many short lines a chunk
// holds and whatever the room's bytes past the stripped text read (what a
// longer chunk left there): a span past the room would overwrite what
// follows it.
TEST_P(KernelTest, KeepsToTheRoomOfItsSpans) {
  constexpr std::uint32_t kUntouched = 0xFFFFFFFF;
  for (std::uint64_t seed = 1; seed <= 100; ++seed) {
    const std::string bytes = RandomBytes(seed, 80, "\r\r\r^of");
    for (std::size_t size = 0; size <= bytes.size(); ++size) {
      for (const char left : {'o', 'f'}) {
        const auto copy = ExactCopy(std::string_view(bytes).substr(0, size));
        std::vector<char> stripped(StrippedRoom(size), left);
        std::vector<LineSpan> spans(SpanRoom(size) + 1, LineSpan{kUntouched, 0, 0, 0});
        const std::size_t count =
            Kernels().findLines(copy.get(), size, stripped.data(), spans.data());
        ASSERT_LE(count, SpanRoom(size)) << "chunk of " << size << ", seed " << seed;
        ASSERT_EQ(spans.back().start, kUntouched) << "chunk of " << size << ", seed " << seed;
      }
    }
  }
}

// The lines of a chunk as the line reader gives them (each cut to 255
// characters), their colour codes removed.
std::vector<std::string> StrippedLines(std::string_view chunk) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < chunk.size()) {
    std::size_t end = chunk.find('\r', start);
    if (end == std::string_view::npos) end = chunk.size();
    const std::string_view line = chunk.substr(start, std::min(end - start, kLogLineLimit));
    lines.push_back(StripColourCodes(line));
    start = end + 1;
    if (start < chunk.size() && chunk[start] == '\n') ++start;
  }
  return lines;
}

struct FoundLine {
  std::string text;
  bool mayHoldHyphen;
};

std::vector<FoundLine> FoundBy(LineFinder& finder, std::string_view chunk) {
  const auto copy = ExactCopy(chunk);
  std::vector<FoundLine> found;
  finder.Find(std::string_view(copy.get(), chunk.size()),
              [&found](std::string_view text, bool mayHoldHyphen) {
                found.push_back({std::string(text), mayHoldHyphen});
              });
  return found;
}

// The finder hands on the chunk's lines in order, stripped, and drops only
// lines that change nothing: the conservative judgement the scan relies on.
// A line it says holds no hyphen holds none.
void ExpectFindsAsTheLineReader(LineFinder& finder, std::string_view chunk, std::string_view what) {
  const std::vector<FoundLine> found = FoundBy(finder, chunk);
  std::size_t next = 0;
  for (const std::string& line : StrippedLines(chunk)) {
    if (next < found.size() && found[next].text == line) {
      EXPECT_TRUE(found[next].mayHoldHyphen || line.find('-') == std::string::npos) << line;
      ++next;
      continue;
    }
    ASSERT_TRUE(ChangesNothing(line)) << what << ": dropped \"" << line << "\"";
  }
  EXPECT_EQ(next, found.size()) << what << ": a line handed on is none of the chunk's";
}

using LineFinderTest = EveryPath;
LINECUTTER_ON_EVERY_PATH(LineFinderTest);

TEST_P(LineFinderTest, DropsOnlyLinesThatCannotChangeTheState) {
  LineFinder finder(Kernels());
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    ExpectFindsAsTheLineReader(finder, RandomLog(seed, 300), "seed " + std::to_string(seed));
    ExpectFindsAsTheLineReader(finder, RandomBytes(seed, 3000, "\r\n-^\x03 *onfNwUsreHgup=#"),
                               "bytes of seed " + std::to_string(seed));
  }
  for (std::size_t size = 0; size <= 200; ++size) {
    ExpectFindsAsTheLineReader(finder,
                               RandomBytes(size, size, std::string_view("\r\n-^\x03ofx ", 9)),
                               "short chunk " + std::to_string(size));
  }
}

// A chunk of whole blocks whose last bytes are a line end, a line end and
// its LF, or a line's last byte: the last block is the only one after
// which no byte may be read.
TEST_P(LineFinderTest, FindsTheLinesOfAChunkOfWholeBlocks) {
  LineFinder finder(Kernels());
  for (const std::size_t size : {kBlockBytes, 2 * kBlockBytes, 3 * kBlockBytes}) {
    for (const std::string_view ending : {"\r", "\r\n", "\n\r", "^\r", "-\r", "\r-", "\rxxxon"}) {
      const std::string last = "Logon" + std::string(ending);
      const std::string chunk =
          "1 -- JOE" + std::string(size - 8 - 2 - last.size(), 'x') + "\r\n" + last;
      ASSERT_EQ(chunk.size(), size);
      ExpectFindsAsTheLineReader(
          finder, chunk, std::to_string(size) + " bytes ending \"" + std::string(ending) + "\"");
    }
  }
}

// Every line of a chunk, and the whole chunk, as the line state machine
// takes them: what a line does, and only that, decides the state.
TEST_P(LineFinderTest, HandsOnEveryLineThatChangesTheState) {
  LineFinder finder(Kernels());
  const std::vector<std::string> lines = {
      "Logon",
      "xxxoff",
      " *** NewUser ***",
      "-= Hung Up =-",
      "1 -- JOE",
      "^3Lo^4gon",
      "^3-^4= Hung Up =-",
      " ***^7 NewUser ***",
      std::string(300, 'x') + "on",
      "^1^2^3^4^5^6^7^8^9^0" + std::string(250, 'x'),
  };
  for (const std::string& line : lines) {
    for (const std::string_view end : {"", "\r", "\r\n"}) {
      const std::string chunk = "   quiet\r\n" + line + std::string(end);
      const std::vector<FoundLine> found = FoundBy(finder, chunk);
      const std::string expected = StripColourCodes(line.substr(0, kLogLineLimit));
      EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const FoundLine& at) {
        return at.text == expected;
      })) << line;
    }
  }
}

using ChunkScanTest = EveryPath;
LINECUTTER_ON_EVERY_PATH(ChunkScanTest);

TEST(ScanPathTest, TheFastestPathRunsAndPlainRunsEverywhere) {
  const ProcessorFeatures features = ReadProcessorFeatures();
  EXPECT_TRUE(ScanPathRuns(ScanPath::Plain, ProcessorFeatures{}));
  EXPECT_TRUE(ScanPathRuns(FastestScanPath(features), features));
  EXPECT_EQ(FastestScanPath(ProcessorFeatures{}), ScanPath::Plain);
}

// Each kernel runs only where the processor has all it needs.
TEST(ScanPathTest, APathRunsOnlyWithWhatItNeeds) {
  ProcessorFeatures sse2Only;
  sse2Only.sse2 = true;
  ProcessorFeatures avx2WithoutPopcnt = sse2Only;
  avx2WithoutPopcnt.avx2 = true;
  ProcessorFeatures avx2 = avx2WithoutPopcnt;
  avx2.popcnt = true;
  ProcessorFeatures avx512WithoutCompression = avx2;
  avx512WithoutCompression.avx512bw = true;
  ProcessorFeatures avx512 = avx512WithoutCompression;
  avx512.avx512vbmi2 = true;
  ProcessorFeatures avx512WithoutPopcnt = avx512;
  avx512WithoutPopcnt.popcnt = false;
  EXPECT_FALSE(ScanPathRuns(ScanPath::Avx2, sse2Only));
  EXPECT_FALSE(ScanPathRuns(ScanPath::Avx2, avx2WithoutPopcnt));
  EXPECT_FALSE(ScanPathRuns(ScanPath::Avx512, avx2));
  EXPECT_FALSE(ScanPathRuns(ScanPath::Avx512, avx512WithoutCompression));
  EXPECT_FALSE(ScanPathRuns(ScanPath::Avx512, avx512WithoutPopcnt));
  // The x86 kernels are built for x86 processors only.
#if defined(__x86_64__) || defined(__i386__)
  EXPECT_EQ(FastestScanPath(sse2Only), ScanPath::Sse2);
  EXPECT_EQ(FastestScanPath(avx2WithoutPopcnt), ScanPath::Sse2);
#else
  EXPECT_EQ(FastestScanPath(sse2Only), ScanPath::Plain);
#endif
#if defined(__x86_64__)
  EXPECT_TRUE(ScanPathRuns(ScanPath::Avx2, avx2));
  EXPECT_EQ(FastestScanPath(avx2), ScanPath::Avx2);
  EXPECT_EQ(FastestScanPath(avx512WithoutCompression), ScanPath::Avx2);
  EXPECT_TRUE(ScanPathRuns(ScanPath::Avx512, avx512));
  EXPECT_EQ(FastestScanPath(avx512), ScanPath::Avx512);
#endif
  EXPECT_FALSE(ScanPathRuns(ScanPath::Neon, avx512));
  EXPECT_FALSE(ScanPathRuns(ScanPath::Neon, ProcessorFeatures{}));
#if defined(__aarch64__)
  ProcessorFeatures neon;
  neon.neon = true;
  EXPECT_TRUE(ScanPathRuns(ScanPath::Neon, neon));
  EXPECT_EQ(FastestScanPath(neon), ScanPath::Neon);
#endif
}

TEST_P(ChunkScanTest, AgreesWithThePlainRulesOverRandomLogs) {
  for (std::uint64_t seed = 1; seed <= 6; ++seed) {
    ExpectEveryShapeAgrees(
        Kernels(), {RandomLog(seed, 700), RandomLog(seed + 100, 300), RandomLog(seed + 200, 500)},
        "seed " + std::to_string(seed));
  }
}

// Logs made to meet the edges: hang-ups before anything is known, calls
// that go on from one log into the next, lines longer than 255 characters
// whose tested bytes lie past the cut, end-of-file bytes, and line ends split
// between reads.
TEST_P(ChunkScanTest, AgreesWithThePlainRulesOverAdversarialLogs) {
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
    ExpectEveryShapeAgrees(Kernels(), cases[i], "case " + std::to_string(i));
  }
}

// Lines whose tested characters, hyphens, blanks and "#" the codes move:
// across the 64 bytes a line is first read in and the 255-character cut, in
// names that hold " --", with a code character last, with a "#" cut that
// leaves the hang-up or the new-user line. Each line is followed by a
// hang-up before and after a logon, so that what it did to every part of
// the state shows.
TEST_P(ChunkScanTest, AgreesWithThePlainRulesOnLinesTheCodesRearrange) {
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
  ExpectEveryShapeAgrees(Kernels(), {log}, "the lines the codes rearrange");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    ExpectEveryShapeAgrees(Kernels(), {"Logon\r\n" + lines[i] + "\r\n-= Hung Up =-"},
                           "line " + std::to_string(i));
  }
}

// The user lines about the places where their step copies and cuts, each
// between a logon and a hang-up, in one log and in the stripped bytes the
// kernel leaves them in.
TEST_P(ChunkScanTest, AgreesWithThePlainRulesAtTheUserLinesEdges) {
  std::string log;
  for (const std::string& line : UserLineEdges())
    log += "Logon\r\n" + line + "\r\n-= Hung Up =-\r\n";
  for (const unsigned workers : {0u, 3u}) {
    ASSERT_EQ(ChunkedScan({log}, std::size_t{1} << 30, ShapeOf(Kernels(), workers, 65536)),
              ReferenceScan({log}, std::size_t{1} << 30))
        << workers << " workers";
  }
}

// The pieces of a line that a kernel finds in different blocks, moved over
// the edges of the first two blocks one byte at a time: a CR as a block's
// last byte and its LF as the next block's first, a code whose second
// character opens the next block, a user mark and the tested characters
// split between two blocks, a user mark two blocks before its line's end,
// and lines of exactly 255 and 256 bytes.
TEST_P(ChunkScanTest, AgreesWithThePlainRulesAcrossTheBlocksEdges) {
  const ScanKernels plain = KernelsFor(ScanPath::Plain, Features());
  const std::string lines = "Logon\r\n1 -^3- JOE #1^\r\n^7-= Hung Up =-\r\n^3Lo^4gon\r\n" +
                            std::string(252, 'x') + "^on\r\n1 -- " + std::string(250, 'y') +
                            "#\r\n-= Hung Up =-^\r\nxxxxf^\x03f\r\n1 -- BOB" +
                            std::string(130, ' ') + "\r\n-= Hung Up =-";
  for (std::size_t pad = 0; pad <= 2 * kBlockBytes + 2; ++pad) {
    const std::string log = std::string(pad, 'z') + "\r\n" + lines;
    ASSERT_EQ(ChangingLinesFoundBy(Kernels(), log), ChangingLinesFoundBy(plain, log))
        << "after " << pad << " bytes";
    // The chunk is the whole log, so that the pieces meet the blocks' edges
    // where the padding puts them.
    ASSERT_EQ(ChunkedScan({log}, std::size_t{1} << 30, ShapeOf(Kernels(), 0, 65536)),
              ReferenceScan({log}, std::size_t{1} << 30))
        << "after " << pad << " bytes";
  }
}

TEST(ChunkOutcomeTest, KeepsAHangUpOfAnUnknownStartUntilTheStateIsKnown) {
  ChunkScanner scanner(KernelsFor(ScanPath::Plain, ProcessorFeatures{}));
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
      ChunkedScan(logs, std::size_t{1} << 30, ShapeOf(MachineScanShape().kernels, 3, kChunkBytes));
  EXPECT_EQ(result.hangups, std::vector<std::string>{"JOE -- "});
  EXPECT_EQ(result, ReferenceScan(logs, std::size_t{1} << 30));
}

}  // namespace
}  // namespace lc::test
