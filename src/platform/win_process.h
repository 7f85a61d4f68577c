#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/process.h"
#include "platform/win_console_state.h"

namespace lc {

// The process's own services on Windows.
//  - WriteStandardOutputLine and WriteStandardErrorLine write the bytes
//    with WriteFile, untranslated (binary: the line's CR LF stays one CR
//    LF); a failure, or a stream that is not there, is dropped (standard
//    output's failure given back as its Win32 code).
//  - LoadedImageCrc: the CRC of the program's image as mapped
//    (win_loaded_image.h).
//  - InstallHandlers takes over, for as long as they are installed:
//      Ctrl-C, Ctrl-Break (SetConsoleCtrlHandler): set the break flag that
//        the terminal reports (TakeBreak);
//      closing the console, logoff, shutdown: remove the temporary files
//        (WinConsoleState) and restore the console, then the system ends
//        the process;
//      an unhandled exception: likewise remove and restore; a division by zero then
//        writes `divideReport` to standard output and exits with 200,
//        anything else goes on to the previous filter.
//    RestoreHandlers takes them away again; so does the destructor.
// Only one instance may have its handlers installed at a time.
class WinProcess final : public Process {
 public:
  WinProcess(WinConsoleState& console, std::string divideReport);
  ~WinProcess() override;
  WinProcess(const WinProcess&) = delete;
  WinProcess& operator=(const WinProcess&) = delete;

  int WriteStandardOutputLine(std::string_view line) override;
  void WriteStandardErrorLine(std::string_view line) override;
  std::optional<std::uint32_t> LoadedImageCrc(const volatile void* exclude,
                                              std::size_t excludeSize) override;
  void InstallHandlers() override;
  void RestoreHandlers() override;

 private:
  WinConsoleState& console_;
  std::string divideReport_;
  bool installed_ = false;
};

}  // namespace lc
