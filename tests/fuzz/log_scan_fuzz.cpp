// Feeds arbitrary bytes as a SysOp log through the text reader, the line
// state machine and the tally, and checks what must always hold: the read
// ends, the scan state and the tally keep their limits and invariants,
// removing colour codes leaves none behind, and the scan phase's own pieces
// (ScanLogs and the tally file) come to the same counts. Every line also
// goes through a plain restatement of the line rules, which the fast
// ScanLine must agree with, state for state; and the log, cut in two logs,
// goes through the chunked scan in a shape drawn from the input (path,
// workers, chunk size down to one byte), which must count the same hang-ups
// under the same names and leave the same state.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/memory_file_system.h"
#include "fakes/scripted_process.h"
#include "fakes/scripted_speaker.h"
#include "fakes/scripted_terminal.h"
#include "io/process_exit.h"
#include "io/text_file.h"
#include "scan/chunked_scan_check.h"
#include "scan/colour_codes.h"
#include "scan/hangup_tally.h"
#include "scan/log_scanner.h"
#include "scan/reference_line_machine.h"
#include "scan/tally_file.h"
#include "shared/program_state.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckTally(const lc::HangupTally& tally) {
  Require(tally.nameCount >= 0 && tally.nameCount <= lc::HangupTally::kSlots);
  for (int slot = 0; slot < lc::HangupTally::kSlots; ++slot) {
    const lc::TallyEntry& entry = tally.slots[static_cast<std::size_t>(slot)];
    if (slot >= tally.nameCount) {
      Require(entry.name == lc::kEmptySlotName);
      continue;
    }
    Require(entry.name != lc::kEmptySlotName);
    Require(entry.name.size() <= lc::kUserNameLimit);
    Require(entry.count >= 1);
    for (int other = 0; other < slot; ++other) {
      Require(tally.slots[static_cast<std::size_t>(other)].name != entry.name);
    }
  }
}

void CheckStripped(std::string_view line) {
  const std::string stripped = lc::StripColourCodes(line);
  Require(stripped.size() <= line.size());
  Require(stripped.find_first_of("^\x03") == std::string::npos);
}

// ScanLine on `line` in a heap block of its own size (so that a read past
// its end shows under the address sanitizer), checked against the plain
// rules.
bool ScanLineChecked(lc::ScanState& state, lc::test::ReferenceScanState& expected,
                     std::string_view line) {
  const auto copy = std::make_unique<char[]>(line.size());
  line.copy(copy.get(), line.size());
  const bool counted = lc::ScanLine(state, std::string_view(copy.get(), line.size()));
  Require(counted == lc::test::ReferenceScanLine(expected, line));
  Require(state.userOnline == expected.userOnline);
  Require(state.newUserFlag == expected.newUserFlag);
  Require(state.currentUser == expected.currentUser);
  return counted;
}

// The log cut at each carriage return with no length limit, so that lines
// longer than 255 characters reach ScanLine too.
void ScanRawLines(std::string_view log) {
  lc::ScanState state;
  lc::test::ReferenceScanState expected;
  while (!log.empty()) {
    const std::size_t end = std::min(log.find('\r'), log.size());
    ScanLineChecked(state, expected, log.substr(0, end));
    log.remove_prefix(std::min(end + 1, log.size()));
  }
}

// The tally file that `tally` must give.
std::string TallyFileOf(const lc::HangupTally& tally) {
  std::string text;
  for (int slot = 0; slot < tally.nameCount; ++slot) {
    const lc::TallyEntry& entry = tally.slots[static_cast<std::size_t>(slot)];
    text += entry.name + "\r\n" + std::to_string(entry.count) + "\r\n";
  }
  return text;
}

// The reader and the state machine, line by line.
lc::HangupTally ScanLineByLine(lc::MemoryFileSystem& files, std::size_t logBytes) {
  lc::IoState io;
  lc::TextFile file(files, io);
  file.OpenRead("SYSOP.LOG", lc::Unguarded);
  Require(io.pendingIoError == 0);
  lc::ScanState state;
  lc::test::ReferenceScanState expected;
  lc::HangupTally tally;
  std::size_t lines = 0;
  while (!file.AtEnd(lc::Unguarded)) {
    // Every line but the last consumes at least its line end.
    Require(++lines <= logBytes + 1);
    const std::string line = file.ReadLine(lc::Unguarded);
    Require(line.size() <= lc::kLogLineLimit);
    CheckStripped(line);
    if (ScanLineChecked(state, expected, line)) {
      Require(state.userOnline && !state.newUserFlag);
      lc::RecordHangup(tally, state.currentUser);
    }
    Require(state.currentUser.size() <= lc::kUserNameLimit);
  }
  file.Close(lc::Unguarded);
  Require(io.pendingIoError == 0);
  return tally;
}

// The scan phase's pieces over the same log: the tally file they write.
std::string ScanPhasePieces(lc::MemoryFileSystem& files) {
  lc::SoundLog sounds;
  lc::ScriptedTerminal terminal;
  terminal.SetHeadless();
  lc::ScriptedSpeaker speaker(sounds);
  lc::FakeClock clock(sounds);
  lc::ScriptedProcess process;
  lc::Platform platform{files, terminal, speaker, clock, process};
  lc::ProgramState state(platform);
  try {
    state.console.StartConsole();
    lc::ResetTally(state);
    state.console.SetWindow(4, 9, 77, 20);
    lc::CreateTallyFile(state);
    lc::ScanLogs(state);
    lc::WriteTallyFile(state);
  } catch (const lc::ProcessExit&) {
    std::abort();
  }
  Require(state.io.pendingIoError == 0);
  CheckTally(state.tally);
  const std::string* written = files.Find("LCUT.DAT");
  Require(written != nullptr);
  return *written;
}

// The chunked scan in the shape the input's second byte draws, over the log
// cut in two at its third byte's share.
void CheckChunkedScan(std::uint8_t shapeByte, std::uint8_t cutByte, std::string_view log,
                      std::size_t readChunk) {
  constexpr std::size_t kChunkSizes[] = {1, 2, 3, 7, 64, 65, 300, 65536};
  const lc::ProcessorFeatures features = lc::ReadProcessorFeatures();
  lc::ScanPath path = lc::kScanPaths[shapeByte % std::size(lc::kScanPaths)];
  if (!lc::ScanPathRuns(path, features)) path = lc::ScanPath::Plain;
  lc::ScanShape shape;
  shape.kernels = lc::KernelsFor(path, features);
  shape.workers = (shapeByte / 4) % 3;
  shape.chunkBytes = kChunkSizes[(shapeByte / 12) % std::size(kChunkSizes)];
  shape.soloChunkBytes = shape.chunkBytes;
  shape.threadThreshold = (shapeByte / 96) % 2 == 0 ? 0 : log.size() / 2;
  const std::size_t cut = log.size() * cutByte / 255;
  const std::vector<std::string> logs = {std::string(log.substr(0, cut)),
                                         std::string(log.substr(cut))};
  Require(lc::test::ChunkedScan(logs, readChunk, shape) ==
          lc::test::ReferenceScan(logs, readChunk));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t readChunk = 1 + data[0] % 64;
  std::string log(reinterpret_cast<const char*>(data) + 3, size - 3);
  CheckChunkedScan(data[1], data[2], log, readChunk);
  const std::size_t logBytes = log.size();
  ScanRawLines(log);

  lc::MemoryFileSystem files(readChunk);
  files.Put("SYSOP.LOG", std::move(log));
  const lc::HangupTally tally = ScanLineByLine(files, logBytes);
  CheckTally(tally);
  Require(ScanPhasePieces(files) == TallyFileOf(tally));
  return 0;
}
