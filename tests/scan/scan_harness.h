#pragma once

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/title_screen.h"
#include "io/process_exit.h"
#include "scan/hangup_tally.h"
#include "scan/log_scanner.h"
#include "scan/tally_file.h"
#include "shared/program_state.h"
#include "support/faulty_file_system.h"
#include "support/native_file_system.h"
#include "support/recording_file_system.h"
#include "support/scratch_directory.h"
#include "support/screen_text.h"
#include "support/test_platform.h"

namespace lc::test {

// The text of a log or tally file: each line followed by CR LF.
inline std::string CrLfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The bytes of a file of tests/fixtures/logs.
inline std::string FixtureLog(std::string_view name) {
  const std::string path =
      std::string(LINECUTTER_SOURCE_DIR) + "/tests/fixtures/logs/" + std::string(name);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("missing fixture " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs the scan phase's own pieces (tally reset, the progress panel as the
// current window, tally file creation, log scan, tally file writing) the way
// the run sequence does. The panel is set up as the title screen leaves it:
// blue, the cursor in its top-left cell. Returns the exit code of the stop
// that ended the scan, or -1 when every piece returned; the run-time error
// line of a stop goes to `standardOutputLine`, its line for standard error
// to `standardErrorLine` when given.
inline int RunScanPieces(ProgramState& state, std::string& standardOutputLine,
                         const std::optional<ScanShape>& shape = std::nullopt,
                         std::string* standardErrorLine = nullptr) {
  Console& console = state.console;
  try {
    console.StartConsole();
    ResetTally(state);
    console.SetWindow(ProgressPanel.left, ProgressPanel.top, ProgressPanel.right,
                      ProgressPanel.bottom);
    console.SetForeground(1);
    console.SetBackground(1);
    console.ClearWindow();
    CreateTallyFile(state);
    if (shape) {
      ScanLogs(state, *shape);
    } else {
      ScanLogs(state);
    }
    WriteTallyFile(state);
  } catch (const ProcessExit& exit) {
    standardOutputLine = exit.standardOutputLine;
    if (standardErrorLine != nullptr) *standardErrorLine = exit.diagnosis.Line();
    return exit.code;
  }
  return -1;
}

// One scan over real files in a scratch directory, which is also the current
// directory. Every file operation passes through `files`, where a test may
// inject failures, and is noted in `recorder`. The scan has the machine's
// shape unless `shape` gives one.
class ScanHarness {
 public:
  ScanHarness() = default;

  ScratchDirectory scratch;
  test::NativeFileSystem disk{scratch.Root().string(), "/"};
  FaultyFileSystem files{disk};
  RecordingFileSystem recorder{files};
  TestPlatform platform{scratch.Root().string(), "/", &recorder};
  ProgramState state{platform.services};
  std::optional<ScanShape> shape;

  void UseLogs(std::string_view logDirectory, int olderLogCount) {
    state.bbsPaths.logDirectory = logDirectory;
    state.bbsPaths.olderLogCount = static_cast<std::uint8_t>(olderLogCount);
  }

  int Run() { return RunScanPieces(state, standardOutputLine_, shape, &standardErrorLine_); }

  const std::string& StandardOutputLine() const { return standardOutputLine_; }
  // The stop's line for standard error.
  const std::string& StandardErrorLine() const { return standardErrorLine_; }

  // The panel's twelve rows (screen rows 9-20, columns 4-77), trailing blanks dropped.
  std::vector<std::string> PanelRows() {
    std::vector<std::string> rows;
    for (int row = ProgressPanel.top; row <= ProgressPanel.bottom; ++row) {
      std::string text =
          RowText(state.console.Cells(), row, ProgressPanel.left, ProgressPanel.right);
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
    }
    return rows;
  }

  std::uint8_t AttributeAt(int column, int row) { return state.console.At(column, row).attribute; }

  int Beeps() const {
    return static_cast<int>(std::count_if(
        platform.sounds.begin(), platform.sounds.end(),
        [](const SoundEvent& event) { return event.kind == SoundEvent::Kind::Beep; }));
  }

 private:
  std::string standardOutputLine_;
  std::string standardErrorLine_;
};

}  // namespace lc::test
