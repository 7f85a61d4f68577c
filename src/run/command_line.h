#pragma once

#include <optional>
#include <string>
#include <vector>

#include "shared/program_state.h"

namespace lc {

// The exit code of a command line that cannot be run: EX_USAGE of
// <sysexits.h> (2 is the run-time error of a missing file).
int UsageExitCode();

// Takes the command line (`arguments[0]` the program's name) with the C
// library's getopt_long and does what it asks:
//  - no arguments, or only --drive X:=DIR options: the drives are mapped in
//    state.drives and the run goes on as RunProgram, whose exit code this
//    returns;
//  - --help: the usage (every option, the files, the exit codes) on
//    standard output, exit code 0; --version: "linecutter 1.00", 0;
//  - an unknown option, a stray argument or a bad value (a --drive that is
//    not LETTER:=DIR or LETTER=DIR, a letter given twice, a DIR that is not
//    an existing directory): one line saying so, with a hint to --help, on
//    standard error, and UsageExitCode().
// `forcedScanPath` is the value of LINECUTTER_SCAN_PATH, a testing aid, when
// it is set and not empty: for a run it must name a scan path this processor
// runs ("plain", "sse2", "avx2", "avx512"; "neon" on arm64), which the scan then takes
// (state.scanPath); any other value gives one line on standard error and
// UsageExitCode().
// Except for a run, nothing is drawn and no file is opened.
int RunCommandLine(const std::vector<std::string>& arguments, ProgramState& state,
                   const std::optional<std::string>& forcedScanPath = std::nullopt);

}  // namespace lc
