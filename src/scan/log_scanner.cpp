#include "scan/log_scanner.h"

#include <functional>
#include <string>
#include <string_view>

#include "io/fault_places.h"
#include "io/text_file.h"
#include "scan/chunk_pipeline.h"
#include "scan/hangup_tally.h"
#include "scan/log_chunk_reader.h"
#include "shared/alerts.h"
#include "shared/program_state.h"

namespace lc {

namespace {

constexpr std::size_t kStringLimit = 255;
constexpr char kSquareBullet = '\xFE';

std::string LogPath(const std::string& directory, int index) {
  std::string path = directory + LogFileName(index);
  if (path.size() > kStringLimit) path.resize(kStringLimit);
  return path;
}

void WriteProgressLines(Console& console, int index) {
  console.SetForeground(15);
  console.WriteLine();
  console.WriteText(std::string("  ") + kSquareBullet);
  console.SetForeground(12);
  console.WriteText(" [");
  console.SetForeground(9);
  console.WriteText(" Reading SysOp Log # ");
  console.SetForeground(15);
  console.WriteNumber(index);
  console.SetForeground(12);
  console.WriteLine(" ]");
  console.SetForeground(15);
  console.WriteLine();
}

void ReportHangup(Console& console, std::string_view user) {
  console.SetForeground(13);
  console.WriteText("     =[> ");
  console.SetForeground(11);
  console.WriteText(user);
  console.WriteLine("hung up on the system!");
}

[[noreturn]] void StopAtMissingLog(Console& console, std::string_view path) {
  console.SetForeground(15);
  console.WriteLine();
  BellTriple(console);
  console.WriteText("     [ ");
  console.SetForeground(12);
  console.WriteText(path);
  console.SetForeground(15);
  console.WriteText(" ]");
  console.SetForeground(9);
  console.WriteLine(" is missing!");
  StopProgram(1);
}

}  // namespace

std::string LogFileName(int index) {
  if (index == 0) return "SYSOP.LOG";
  return "SYSOP" + std::to_string(index) + ".LOG";
}

void ScanLogs(ProgramState& state) {
  ScanLogs(state, MachineScanShape());
}

void ScanLogs(ProgramState& state, const ScanShape& shape) {
  Console& console = state.console;
  const IoCheck readCheck = Guarded(FaultPlace::LogRead);
  const IoCheck closeCheck = Guarded(FaultPlace::LogClose);
  const int lastLog = state.bbsPaths.olderLogCount;

  ScanState scan;
  const ChunkPipeline::Report report = [&](std::string_view user) {
    ReportHangup(console, user);
    RecordHangup(state.tally, user);
  };
  const std::function<void()> tick = [] {};
  TextFile log(state.platform.files, state.io);
  ChunkPipeline pipeline(shape);
  for (int index = 0; index <= lastLog; ++index) {
    const std::string path = LogPath(state.bbsPaths.logDirectory, index);
    log.OpenRead(path, Tested);
    if (TakeIoError(state.io) != 0) StopAtMissingLog(console, path);

    WriteProgressLines(console, index);
    LogChunkReader reader(log, state.io);
    pipeline.ScanLog(reader, scan, report, tick);
    // A failed read ends the run once the lines read before it are told.
    if (reader.Error() != 0) {
      state.io.Fail(reader.Error());
      state.io.Conclude(readCheck);
    }
    log.Close(closeCheck);
  }
}

}  // namespace lc
