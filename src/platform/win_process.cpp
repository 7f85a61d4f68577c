#include "platform/win_process.h"

#include <windows.h>

#include <atomic>

#include "platform/win_loaded_image.h"
#include "platform/win_write_all.h"

namespace lc {

namespace {

// The one program-wide variable: the control handler and the exception
// filter get no argument, so they find the console state of the installed
// process here. Set by InstallHandlers, cleared by RestoreHandlers.
std::atomic<WinConsoleState*> installedConsole{nullptr};
std::atomic<LPTOP_LEVEL_EXCEPTION_FILTER> previousFilter{nullptr};

constexpr UINT kDivideExitCode = 200;

// 0, or the Win32 code of the failure; a stream that is not there takes nothing.
int WriteStandard(DWORD stream, const char* bytes, std::size_t length) {
  const HANDLE output = ::GetStdHandle(stream);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) return 0;
  if (WriteAllToHandle(output, bytes, length)) return 0;
  const DWORD error = ::GetLastError();
  return error != 0 ? static_cast<int>(error) : ERROR_WRITE_FAULT;
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  WinConsoleState* console = installedConsole;
  if (console == nullptr) return FALSE;
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    console->breakPending.store(true);
    console->Wake();
    return TRUE;
  }
  // The console closes or the session ends: the system ends the process
  // once this returns, without unwinding the run.
  console->temporaryFiles.RemoveAll();
  console->RestoreConsole();
  return FALSE;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
  if (WinConsoleState* console = installedConsole) {
    console->temporaryFiles.RemoveAll();
    console->RestoreConsole();
    if (exception->ExceptionRecord->ExceptionCode == EXCEPTION_INT_DIVIDE_BY_ZERO) {
      WriteStandard(STD_OUTPUT_HANDLE, console->divideReport, console->divideReportLength);
      ::ExitProcess(kDivideExitCode);
    }
  }
  const LPTOP_LEVEL_EXCEPTION_FILTER previous = previousFilter;
  return previous != nullptr ? previous(exception) : EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

WinProcess::WinProcess(WinConsoleState& console, std::string divideReport)
    : console_(console), divideReport_(std::move(divideReport)) {}

WinProcess::~WinProcess() {
  RestoreHandlers();
}

int WinProcess::WriteStandardOutputLine(std::string_view line) {
  return WriteStandard(STD_OUTPUT_HANDLE, line.data(), line.size());
}

void WinProcess::WriteStandardErrorLine(std::string_view line) {
  WriteStandard(STD_ERROR_HANDLE, line.data(), line.size());
}

std::optional<std::uint32_t> WinProcess::LoadedImageCrc(const volatile void* exclude,
                                                        std::size_t excludeSize) {
  return LoadedPeImageCrc(exclude, excludeSize);
}

void WinProcess::InstallHandlers() {
  if (installed_) return;
  console_.divideReport = divideReport_.data();
  console_.divideReportLength = divideReport_.size();
  installedConsole.store(&console_);
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  previousFilter.store(::SetUnhandledExceptionFilter(OnUnhandledException));
  installed_ = true;
}

void WinProcess::RestoreHandlers() {
  if (!installed_) return;
  ::SetUnhandledExceptionFilter(previousFilter.load());
  ::SetConsoleCtrlHandler(OnConsoleControl, FALSE);
  installedConsole.store(nullptr);
  previousFilter.store(nullptr);
  installed_ = false;
}

}  // namespace lc
