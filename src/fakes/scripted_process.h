#pragma once

#include <string>

#include "platform/process.h"

namespace lc {

// A process for tests: keeps what went to standard output and standard
// error and counts the handler changes.
class ScriptedProcess final : public Process {
 public:
  explicit ScriptedProcess(std::string executablePath = {})
      : executablePath_(std::move(executablePath)) {}
  void WriteStandardOutputLine(std::string_view line) override { standardOutput += line; }
  void WriteStandardErrorLine(std::string_view line) override { standardError += line; }
  std::string ExecutablePath() override { return executablePath_; }
  void InstallHandlers() override { ++installs; }
  void RestoreHandlers() override { ++restores; }

  std::string standardOutput;
  std::string standardError;
  int installs = 0;
  int restores = 0;

 private:
  std::string executablePath_;
};

}  // namespace lc
