#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace lc {

// The real platform services on Windows: the Win32 file system, the console
// (CONIN$ and CONOUT$; headless when there is none), the speaker, the system
// clock and the process with its console control handler. `divideReport` is
// the line (with its CR LF) that a division by zero writes to standard
// output before the process ends with exit code 200.
class WinPlatform {
 public:
  explicit WinPlatform(std::string divideReport);
  ~WinPlatform();
  WinPlatform(const WinPlatform&) = delete;
  WinPlatform& operator=(const WinPlatform&) = delete;

  Platform& Services();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace lc
