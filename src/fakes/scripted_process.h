#pragma once

#include <string>

#include "platform/process.h"

namespace lc {

// A process for tests: keeps what went to standard output and standard
// error (or fails writes to standard output with `standardOutputFailure`), counts the handler
// changes and reports `imageCrc` as its loaded image's CRC (none, an image that cannot be walked,
// until a test sets one), noting what it was asked to leave out.
class ScriptedProcess final : public Process {
 public:
  int WriteStandardOutputLine(std::string_view line) override {
    if (standardOutputFailure == 0) standardOutput += line;
    return standardOutputFailure;
  }
  void WriteStandardErrorLine(std::string_view line) override { standardError += line; }
  std::optional<std::uint32_t> LoadedImageCrc(const volatile void* exclude,
                                              std::size_t excludeSize) override {
    excluded = exclude;
    excludedSize = excludeSize;
    return imageCrc;
  }
  void InstallHandlers() override { ++installs; }
  void RestoreHandlers() override { ++restores; }

  std::string standardOutput;
  int standardOutputFailure = 0;  // the system's code that writing to standard output fails with
  std::string standardError;
  int installs = 0;
  int restores = 0;
  std::optional<std::uint32_t> imageCrc;
  const volatile void* excluded = nullptr;
  std::size_t excludedSize = 0;
};

}  // namespace lc
