#pragma once

#include <cstdint>
#include <string>

namespace lc {

// Thrown to end the run: it unwinds to the program's entry, which restores
// the terminal, writes `standardOutputLine` (when not empty) to standard
// output and returns `code` as the exit code. Deliberately not derived from
// std::exception, so that no generic handler swallows it.
struct ProcessExit {
  int code;
  std::string standardOutputLine;
};

// "Runtime error NNN at SSSS:OOOO." followed by CR LF.
std::string RunErrorLine(int errorNumber, std::uint16_t segment, std::uint16_t offset);

// Throws the exit of a run-time error stop.
[[noreturn]] void ThrowRunError(int errorNumber, std::uint16_t segment, std::uint16_t offset);

}  // namespace lc
