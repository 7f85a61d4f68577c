#pragma once

#include <memory>

#include "platform/platform.h"

namespace lc {

// The real platform services: the POSIX file system, the controlling
// terminal /dev/tty (headless when there is none), the speaker, the system
// clock and the process with its signal handling.
class PosixPlatform {
 public:
  PosixPlatform();
  ~PosixPlatform();
  PosixPlatform(const PosixPlatform&) = delete;
  PosixPlatform& operator=(const PosixPlatform&) = delete;

  Platform& Services();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace lc
