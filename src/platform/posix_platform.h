#pragma once

#include <memory>
#include <string>

#include "platform/platform.h"

namespace lc {

// The real platform services: the POSIX file system, the controlling
// terminal /dev/tty (headless when there is none), the speaker, the system
// clock and the process with its signal handling. `divideReport` is the line
// (with its CR LF) that a division by zero writes to standard output before
// the process ends with exit code 200. Built first thing in the program: it
// begins by making the standard streams safe (PrepareStandardStreams).
class PosixPlatform {
 public:
  explicit PosixPlatform(std::string divideReport);
  ~PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform& Services();

 private:
  struct Parts;
  static std::unique_ptr<Parts> MakeParts(std::string divideReport);
  std::unique_ptr<Parts> parts_;
};

}  // namespace lc
