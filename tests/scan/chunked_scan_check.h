#pragma once

// The chunked log scan against the plain rules: the same logs read line by
// line through the text reader and the reference state machine, and through
// the chunk reader, the chunk scanner and the pipeline, must give the same
// hang-ups (names in order) and leave the same state.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fakes/memory_file_system.h"
#include "io/text_file.h"
#include "scan/chunk_pipeline.h"
#include "scan/log_chunk_reader.h"
#include "scan/log_scanner.h"
#include "scan/log_sequence.h"
#include "scan/reference_line_machine.h"
#include "support/test_random.h"

namespace lc::test {

struct ScanResult {
  std::vector<std::string> hangups;  // the names counted, in log order
  bool userOnline = false;
  bool newUserFlag = false;
  std::string currentUser;

  bool operator==(const ScanResult&) const = default;
};

inline MemoryFileSystem FilesOf(const std::vector<std::string>& logs, std::size_t readChunk) {
  MemoryFileSystem files(readChunk);
  for (std::size_t index = 0; index < logs.size(); ++index) {
    files.Put(LogFileName(static_cast<int>(index)), logs[index]);
  }
  return files;
}

// One log through the pipeline, its file opened and closed by the caller:
// a sequence of that log alone, whose turns draw and raise nothing. After a
// failed read it returns, reader.Error() holding the failure.
inline void ScanOneLog(ChunkPipeline& pipeline, LogChunkReader& reader, ScanState& state,
                       const ChunkPipeline::Report& report, const ChunkPipeline::Tick& tick = {}) {
  class OneLog final : public LogSequence {
   public:
    explicit OneLog(LogChunkReader& reader) : reader_(&reader) {}
    LogChunkReader* OpenNext() override { return std::exchange(reader_, nullptr); }
    bool BeginTurn() override { return !std::exchange(begun_, true); }
    void EndTurn(int) override {}

   private:
    LogChunkReader* reader_;
    bool begun_ = false;
  } log(reader);
  pipeline.ScanLogs(log, state, report, tick);
}

// Logs 0 to logs.size() - 1 line by line through the plain rules.
inline ScanResult ReferenceScan(const std::vector<std::string>& logs, std::size_t readChunk) {
  MemoryFileSystem files = FilesOf(logs, readChunk);
  IoState io;
  TextFile file(files, io);
  ReferenceScanState state;
  ScanResult result;
  for (std::size_t index = 0; index < logs.size(); ++index) {
    file.OpenRead(LogFileName(static_cast<int>(index)), Unguarded);
    while (!file.AtEnd(Unguarded)) {
      const std::string line = file.ReadLine(Unguarded);
      if (ReferenceScanLine(state, line)) result.hangups.push_back(state.currentUser);
    }
    file.Close(Unguarded);
  }
  result.userOnline = state.userOnline;
  result.newUserFlag = state.newUserFlag;
  result.currentUser = state.currentUser;
  return result;
}

// The same logs through the chunked scan of the given shape.
inline ScanResult ChunkedScan(const std::vector<std::string>& logs, std::size_t readChunk,
                              const ScanShape& shape) {
  MemoryFileSystem files = FilesOf(logs, readChunk);
  IoState io;
  TextFile file(files, io);
  ScanState state;
  ScanResult result;
  ChunkPipeline pipeline(shape);
  const ChunkPipeline::Report report = [&](std::string_view name) {
    result.hangups.emplace_back(name);
  };
  for (std::size_t index = 0; index < logs.size(); ++index) {
    file.OpenRead(LogFileName(static_cast<int>(index)), Unguarded);
    LogChunkReader reader(file);
    ScanOneLog(pipeline, reader, state, report);
    file.Close(Unguarded);
  }
  result.userOnline = state.userOnline;
  result.newUserFlag = state.newUserFlag;
  result.currentUser = state.currentUser;
  return result;
}

// Pieces that meet the scan's rules and the edges of its blocks and chunks.
inline constexpr std::string_view kLogPieces[] = {"-",
                                                  "--",
                                                  "-- ",
                                                  " --",
                                                  "---",
                                                  "^",
                                                  "\x03",
                                                  "^^",
                                                  "#",
                                                  "#12345678901234",
                                                  "on",
                                                  "ff",
                                                  "Logon node 1",
                                                  "Logoff",
                                                  " ",
                                                  "   ",
                                                  " *** N",
                                                  " *** NewUser ***",
                                                  " ***^3 NewUser ***",
                                                  "-= Hung Up =-",
                                                  "^7-= Hung Up =-",
                                                  "118 -- JOHN SMITH -- Today 1",
                                                  "-- MARY LOU #12 on Node 1",
                                                  "JOHN SMITH",
                                                  "a",
                                                  "^3",
                                                  "\x03"
                                                  "7",
                                                  "^-",
                                                  "-^3-",
                                                  "^#",
                                                  "^1^2^3^4^5^6^7^8^9^0",
                                                  "^3118^4 -- ^0DJ -- ECHO^4 -- ^3Today 1",
                                                  "0123456789abcdef",
                                                  "\r",
                                                  "\r\n",
                                                  "\r\n",
                                                  "\r\n",
                                                  "\n",
                                                  "\r\r",
                                                  std::string_view("\0", 1),
                                                  "\xFE"};

// User lines about the places where the user line's step copies and cuts:
// the mark at the line's start or a few characters in, names of up to 24
// characters, each line also with a "#" and with a " --" put in at every
// place, and all of it again against the 255-character limit.
inline std::vector<std::string> UserLineEdges() {
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
  const std::string starts[] = {"", "1", "118 ", "Logon ", std::string(233, 'x')};
  std::vector<std::string> lines;
  for (const std::string& start : starts) {
    for (std::size_t length = 0; length <= 24; ++length) {
      for (const std::string_view end : {"", " -- Today 1", "#1 on Node 1"}) {
        const std::string line =
            start + "-- " + std::string(kLetters.substr(0, length)) + std::string(end);
        lines.push_back(line);
        for (std::size_t at = start.size() < 200 ? 0 : 225; at <= line.size(); ++at) {
          for (const std::string_view put : {"#", " --", "#234567890123456"}) {
            lines.push_back(line.substr(0, at) + std::string(put) + line.substr(at));
          }
        }
      }
    }
  }
  return lines;
}

// A log of pieces drawn by a seeded generator, with now and then a line far
// longer than 255 characters or an end-of-file byte.
inline std::string RandomLog(std::uint64_t seed, std::size_t pieces) {
  TestRandom random(seed);
  const auto below = [&](std::size_t bound) { return random.Below(bound); };
  std::string log;
  for (std::size_t i = 0; i < pieces; ++i) {
    log += kLogPieces[below(std::size(kLogPieces))];
    if (below(64) == 0) log += std::string(200 + below(400), below(2) == 0 ? 'x' : '-');
    if (below(4000) == 0) log += '\x1A';
  }
  return log;
}

}  // namespace lc::test
