#include "scan/log_scanner.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/colours.h"
#include "io/fault_places.h"
#include "io/string_cut.h"
#include "io/text_file.h"
#include "scan/chunk_pipeline.h"
#include "scan/hangup_counting.h"
#include "scan/hangup_report.h"
#include "scan/line_state_machine.h"
#include "scan/log_chunk_reader.h"
#include "scan/log_sequence.h"
#include "shared/alerts.h"
#include "shared/program_state.h"

namespace lc {

namespace {

constexpr char kSquareBullet = '\xFE';

std::string LogPath(const std::string& directory, int index) {
  std::string path = directory + LogFileName(index);
  CutToStringLimit(path);
  return path;
}

void WriteProgressLines(Console& console, int index) {
  console.SetForeground(kWhite);
  console.WriteLine();
  console.WriteText(std::string("  ") + kSquareBullet);
  console.SetForeground(kLightRed);
  console.WriteText(" [");
  console.SetForeground(kLightBlue);
  console.WriteText(" Reading SysOp Log # ");
  console.SetForeground(kWhite);
  console.WriteNumber(index);
  console.SetForeground(kLightRed);
  console.WriteLine(" ]");
  console.SetForeground(kWhite);
  console.WriteLine();
}

// The log's number, and for an older log that the record's count of them
// may be more than the board has had days.
Diagnosis MissingLogDiagnosis(const ProgramState& state, int index) {
  const IoFailure& failure = state.io.Cause();
  const int older = state.bbsPaths.olderLogCount;
  std::string remedy;
  if (index > 0) {
    const std::string count = std::to_string(older);
    remedy = "RENEGADE.DAT counts " + count + (older == 1 ? " older log" : " older logs") +
             ", so a board younger than " + count + (older == 1 ? " day" : " days") + " stops here";
  }
  return Diagnosis{"SysOp log " + std::to_string(index) + " is missing", FailedFile(failure),
                   FailureReason(failure), std::move(remedy)};
}

[[noreturn]] void StopAtMissingLog(Console& console, std::string_view path, Diagnosis diagnosis) {
  console.SetForeground(kWhite);
  console.WriteLine();
  BellTriple(console);
  console.WriteText("     [ ");
  console.SetForeground(kLightRed);
  console.WriteText(path);
  console.SetForeground(kWhite);
  console.WriteText(" ]");
  console.SetForeground(kLightBlue);
  console.WriteLine(" is missing!");
  StopProgram(1, std::move(diagnosis));
}

// Logs 0 to bbsPaths.olderLogCount through one TextFile, on the calling
// thread. A failed close or a missing log is found as soon as the log
// before has been read, and raised only in its turn: the error is taken
// from the IoState at once (left pending, it would end the run at the
// next guarded console write) and the missing log's diagnosis is made
// while the IoState still holds the failed open as its cause.
class SysopLogs final : public LogSequence {
 public:
  explicit SysopLogs(ProgramState& state)
      : state_(state),
        lastLog_(state.bbsPaths.olderLogCount),
        log_(state.platform.files, state.io) {}

  LogChunkReader* OpenNext() override {
    if (opened_ > 0) {
      log_.Close(Unguarded);
      if (state_.io.Pending()) {
        closeError_ = TakeIoError(state_.io);
        closeFailure_ = state_.io.Cause();
        return nullptr;
      }
      if (opened_ > lastLog_) return nullptr;
    }
    const int index = opened_++;
    path_ = LogPath(state_.bbsPaths.logDirectory, index);
    if (log_.OpenRead(path_, Tested) != 0) {
      missing_ = MissingLogDiagnosis(state_, index);
      return nullptr;
    }
    reader_.emplace(log_);
    return &*reader_;
  }

  bool BeginTurn() override {
    const int index = turns_++;
    if (index > lastLog_) return false;
    // Nothing is opened after a missing log: it is the last one tried.
    if (missing_ && index == opened_ - 1) {
      StopAtMissingLog(state_.console, path_, std::move(*missing_));
    }
    WriteProgressLines(state_.console, index);
    return true;
  }

  void EndTurn(int readError) override {
    // A failed read ends the run once the lines read before it are told;
    // the log stays open, nothing after it is opened.
    if (readError != 0) {
      state_.io.Fail(readError, log_.Failure("read"));
      state_.io.Conclude(Guarded(FaultPlace::LogRead));
    }
    // Nothing is opened after a failed close: it is of the last log opened.
    if (closeError_ != 0 && turns_ == opened_) {
      state_.io.Fail(closeError_, closeFailure_);
      state_.io.Conclude(Guarded(FaultPlace::LogClose));
    }
  }

 private:
  ProgramState& state_;
  const int lastLog_;
  TextFile log_;
  std::optional<LogChunkReader> reader_;
  int opened_ = 0;                    // logs opened, or tried
  int turns_ = 0;                     // logs whose turn has begun, or tried
  std::string path_;                  // of the log opened last
  std::optional<Diagnosis> missing_;  // the last log tried could not be opened
  int closeError_ = 0;                // the last log opened could not be closed
  IoFailure closeFailure_;
};

}  // namespace

bool NameWasCut(std::string_view name) {
  return name.size() == kUserNameLimit && name.back() != ' ';
}

void ScanLogs(ProgramState& state) {
  ScanLogs(state, MachineScanShape(state.scanPath));
}

void ScanLogs(ProgramState& state, const ScanShape& shape) {
  Console& console = state.console;
  ScanState scan;
  const ChunkPipeline::Report report = [&](std::string_view user) {
    ReportHangup(console, user);
    if (!RecordHangup(state.tally, user)) state.droppedNames.Note(user);
  };
  // The console sends what the reports left unsent at the display's pace,
  // the reports taking the time from its ticks, once a chunk, until the
  // scan ends, also by a stop.
  const ChunkPipeline::Tick tick = [&console] { console.Tick(); };
  struct TicksEnd {
    Console& console;
    ~TicksEnd() { console.EndTicks(); }
  } ticksEnd{console};
  SysopLogs logs(state);
  ChunkPipeline pipeline(shape);
  pipeline.ScanLogs(logs, scan, report, tick);
}

}  // namespace lc
