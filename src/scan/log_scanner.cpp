#include "scan/log_scanner.h"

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

}  // namespace

bool NameWasCut(std::string_view name) {
  return name.size() == kUserNameLimit && name.back() != ' ';
}

void ScanLogs(ProgramState& state) {
  ScanLogs(state, MachineScanShape(state.scanPath));
}

void ScanLogs(ProgramState& state, const ScanShape& shape) {
  Console& console = state.console;
  const IoCheck readCheck = Guarded(FaultPlace::LogRead);
  const IoCheck closeCheck = Guarded(FaultPlace::LogClose);
  const int lastLog = state.bbsPaths.olderLogCount;

  ScanState scan;
  const ChunkPipeline::Report report = [&](std::string_view user) {
    ReportHangup(console, user);
    if (!RecordHangup(state.tally, user)) state.droppedNames.Note(user);
  };
  // The console sends what the reports left unsent at the display's pace,
  // the reports taking the time from its ticks, once a chunk, until the
  // scan ends, also by a stop.
  const ChunkPipeline::Tick tick = [&console] { console.Tick(); };
  TextFile log(state.platform.files, state.io);
  struct TicksEnd {
    Console& console;
    ~TicksEnd() { console.EndTicks(); }
  } ticksEnd{console};
  ChunkPipeline pipeline(shape);
  for (int index = 0; index <= lastLog; ++index) {
    const std::string path = LogPath(state.bbsPaths.logDirectory, index);
    if (log.OpenRead(path, Tested) != 0)
      StopAtMissingLog(console, path, MissingLogDiagnosis(state, index));

    WriteProgressLines(console, index);
    LogChunkReader reader(log);
    pipeline.ScanLog(reader, scan, report, tick);
    // A failed read ends the run once the lines read before it are told.
    if (reader.Error() != 0) {
      state.io.Fail(reader.Error(), log.Failure("read"));
      state.io.Conclude(readCheck);
    }
    log.Close(closeCheck);
  }
}

}  // namespace lc
