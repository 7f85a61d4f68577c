#include "scan/log_scanner.h"

#include <string>

#include "io/fault_places.h"
#include "io/text_file.h"
#include "scan/hangup_tally.h"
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

void ScanLogs(ProgramState& state) {
  Console& console = state.console;
  const IoCheck readCheck = Guarded(FaultPlace::LogRead);
  const IoCheck closeCheck = Guarded(FaultPlace::LogClose);
  const int lastLog = state.bbsPaths.olderLogCount;

  ScanState scan;
  TextFile log(state.platform.files, state.io);
  for (int index = 0; index <= lastLog; ++index) {
    const std::string path = LogPath(state.bbsPaths.logDirectory, index);
    log.OpenRead(path, Tested);
    if (TakeIoError(state.io) != 0) StopAtMissingLog(console, path);

    WriteProgressLines(console, index);
    while (!log.AtEnd(readCheck)) {
      if (ScanLine(scan, log.ReadLineView(readCheck))) {
        ReportHangup(console, scan.currentUser);
        RecordHangup(state.tally, scan.currentUser);
      }
    }
    log.Close(closeCheck);
  }
}

}  // namespace lc
