#include "run/command_line.h"

#include <getopt.h>

#if __has_include(<sysexits.h>)
#include <sysexits.h>
#else
// mingw-w64 has no <sysexits.h>; this is its value on the systems that do.
#define EX_USAGE 64
#endif

#include <optional>
#include <string_view>

#include "io/drive_map.h"
#include "platform/system_error.h"
#include "run/run_sequence.h"
#include "scan/kernels/scan_kernels.h"
#include "shared/scan_path.h"

namespace lc {

namespace {

constexpr std::string_view kVersionLines =
    "linecutter 1.00\n"
    "Copyright (c) the Linecutter project. MIT License: see the LICENSE file.\n";
constexpr std::string_view kUsage =
    "Usage: linecutter [--drive X:=DIR]...\n"
    "Counts the callers who dropped the line on a Renegade BBS and writes the\n"
    "bulletin that lists them.\n"
    "\n"
    "Options:\n"
    "  --drive X:=DIR  the BBS's drive X: is the directory DIR (X=DIR too)\n"
    "  --help          show this help and exit\n"
    "  --version       show the version and exit\n"
    "\n"
    "Files:\n"
    "  LCUT.CFG        current directory: the BBS directory and the bulletin's name\n"
    "  RENEGADE.DAT    BBS directory: the BBS's configuration, only read\n"
    "  SYSOP*.LOG      the BBS's log directory: the SysOp logs, only read\n"
    "  LCUT.DAT        current directory: the hang-ups counted per caller\n"
    "  NAME.ANS, .MSG  the BBS's text directory: the bulletin\n"
    "\n"
    "Exit codes:\n"
    "  0               the run completed\n"
    "  1               the run stopped with its own message on the screen\n"
    "  64              the command line was wrong\n"
    "  255             the run was interrupted (Ctrl-C)\n"
    "  any other       a run-time error of that number, reported on standard output\n"
    "A run that does not complete says why in one line on standard error.\n";
constexpr std::string_view kHint = " (see linecutter --help)\n";

enum OptionCode : int { kDriveOption = 1, kHelpOption, kVersionOption };

constexpr option kOptions[] = {
    {"drive", required_argument, nullptr, kDriveOption},
    {"help", no_argument, nullptr, kHelpOption},
    {"version", no_argument, nullptr, kVersionOption},
    {nullptr, 0, nullptr, 0},
};

// "C:=DIR" or "C=DIR" split into the letter (upper case) and DIR; nullopt
// otherwise.
std::optional<std::pair<char, std::string>> SplitDriveValue(std::string_view value) {
  const std::size_t equals = value.find('=');
  if (equals == std::string_view::npos || equals + 1 >= value.size()) return std::nullopt;
  const std::string_view drive = value.substr(0, equals);
  if (drive.size() > 2) return std::nullopt;
  const std::optional<char> letter =
      DriveMap::DriveOf(drive.size() == 1 ? std::string(drive) + ':' : std::string(drive));
  if (!letter) return std::nullopt;
  return std::pair{*letter, std::string(value.substr(equals + 1))};
}

// What a command line asks for: a run, the help, the version, or nothing
// because of the problem named.
struct Request {
  bool help = false;
  bool version = false;
  std::string problem;
};

// Maps one --drive value into `drives`; the problem, or "".
std::string TakeDrive(std::string_view value, DriveMap& drives, FileSystem& files) {
  const std::optional<std::pair<char, std::string>> drive = SplitDriveValue(value);
  if (!drive) return "--drive wants X:=DIR, not '" + std::string(value) + "'";
  if (!files.IsExistingDirectory(drive->second)) {
    return "--drive " + std::string(value) + ": '" + drive->second +
           "' is not an existing directory";
  }
  if (!drives.Map(drive->first, drive->second)) {
    return "drive " + std::string(1, drive->first) + ": is given twice";
  }
  return {};
}

Request Parse(const std::vector<std::string>& arguments, DriveMap& drives, FileSystem& files) {
  std::vector<std::string> copies(arguments);
  std::vector<char*> argv;
  for (std::string& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(copies.size());

  Request request;
  // getopt keeps its place in globals of the C library: optind 0 starts it
  // afresh, opterr 0 leaves the messages to us.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int code = getopt_long(argc, argv.data(), ":", kOptions, nullptr);
    if (code == -1) break;
    const std::string_view current = argv[static_cast<std::size_t>(optind - 1)];
    switch (code) {
      case kDriveOption:
        request.problem = TakeDrive(optarg, drives, files);
        break;
      case kHelpOption:
        request.help = true;
        break;
      case kVersionOption:
        request.version = true;
        break;
      case ':':
        // BSD's getopt_long (mingw-w64's) also reports a value given to an
        // option that takes none ("--help=yes") this way; glibc's, as unknown.
        if (current.find('=') == std::string_view::npos) {
          request.problem = "option '" + std::string(current) + "' wants a value";
          break;
        }
        [[fallthrough]];
      default:
        // A short option is named by its character (it may stand in a
        // cluster such as "-xy"); a long one by its argument.
        request.problem =
            "unknown option '" +
            (optopt > ' ' ? std::string{'-', static_cast<char>(optopt)} : std::string(current)) +
            "'";
        break;
    }
    if (!request.problem.empty()) return request;
  }
  if (optind < argc) {
    request.problem = "unexpected argument '" + copies[static_cast<std::size_t>(optind)] + "'";
  }
  return request;
}

}  // namespace

int UsageExitCode() {
  return EX_USAGE;
}

namespace {

// The scan path LINECUTTER_SCAN_PATH names, into state.scanPath; else the
// line that says what is wrong with it.
std::string TakeScanPath(std::string_view name, ProgramState& state) {
  const ProcessorFeatures features = ReadProcessorFeatures();
  std::string running;
  for (const ScanPath path : kScanPaths) {
    if (!ScanPathRuns(path, features)) continue;
    running += (running.empty() ? "" : ", ") + std::string(ScanPathName(path));
  }
  const std::string what =
      "linecutter: " + std::string(kScanPathVariable) + "=" + std::string(name);
  const std::optional<ScanPath> path = ScanPathNamed(name);
  if (!path) return what + ": no such scan path; this processor runs " + running + "\n";
  if (!ScanPathRuns(*path, features)) {
    return what + ": this processor does not run that path; it runs " + running + "\n";
  }
  state.scanPath = path;
  return {};
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments, ProgramState& state,
                   const std::optional<std::string>& forcedScanPath) {
  Process& process = state.platform.process;
  const Request request = Parse(arguments, state.drives, state.files.Unmapped());
  if (!request.problem.empty()) {
    process.WriteStandardErrorLine("linecutter: " + request.problem + std::string(kHint));
    return UsageExitCode();
  }
  if (request.help || request.version) {
    // As coreutils do: output that could not be written is a failure.
    if (const int error = process.WriteStandardOutputLine(request.help ? kUsage : kVersionLines);
        error != 0) {
      process.WriteStandardErrorLine("linecutter: write error: " + SystemErrorText(error) + "\n");
      return 1;
    }
    return 0;
  }
  if (forcedScanPath && !forcedScanPath->empty()) {
    if (const std::string problem = TakeScanPath(*forcedScanPath, state); !problem.empty()) {
      process.WriteStandardErrorLine(problem);
      return UsageExitCode();
    }
  }
  return RunProgram(state);
}

}  // namespace lc
