#pragma once

#include <string>
#include <string_view>

namespace lc {

// The process's own services.
class Process {
 public:
  virtual ~Process() = default;
  // Writes `line` as it stands (it carries its own CR LF) to standard output.
  virtual void WriteStandardOutputLine(std::string_view line) = 0;
  // Writes `line` as it stands (it carries its own line end) to standard
  // error: the notes that tell a SysOp why a run went as it did.
  virtual void WriteStandardErrorLine(std::string_view line) = 0;
  // The path of the program's own executable file, for its integrity check.
  virtual std::string ExecutablePath() = 0;
  // Takes over the handlers for the interrupt, terminal and crash signals
  // (the divide error among them); RestoreHandlers puts the previous ones back.
  virtual void InstallHandlers() = 0;
  virtual void RestoreHandlers() = 0;
};

}  // namespace lc
