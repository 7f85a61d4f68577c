// Finding logs named in another case in a crowded directory.
//
// Makes a directory of 100,000 files in the system's temporary directory, 64
// of them the logs SYSOP.LOG and SYSOP1.LOG to SYSOP63.LOG. Each run is one
// program's worth of file services (a fresh PosixFileSystem) that opens,
// reads the first line of and closes every log through TextFile, as the
// scan does, naming them as the BBS record does: in upper case. It times
// three layouts of the names on disk, each the best of five runs:
//  - exact: the logs are named in upper case, as the record says;
//  - lower case: the logs are named in lower case (goal: at most 2x exact);
//  - mixed case ("SysOp5.Log"): only the directory's listing finds them, read
//    once per run.
// The directory is removed at the end.

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "io/io_state.h"
#include "io/text_file.h"
#include "platform/posix_file_system.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 100000;
constexpr int kLogs = 64;
constexpr int kRuns = 5;

std::string LogName(int index) {
  return index == 0 ? "SYSOP.LOG" : "SYSOP" + std::to_string(index) + ".LOG";
}

std::string Lower(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// "SysOp5.Log": neither all upper nor all lower case.
std::string Mixed(const std::string& name) {
  std::string mixed = Lower(name);
  mixed[0] = 'S';
  mixed[3] = 'O';
  mixed[mixed.size() - 3] = 'L';
  return mixed;
}

bool Touch(const fs::path& path) {
  const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (descriptor < 0) return false;
  const char line[] = "Logon node 1\r\n";
  const bool written = ::write(descriptor, line, sizeof line - 1) == sizeof line - 1;
  return ::close(descriptor) == 0 && written;
}

// Names the logs on disk with `spell`, replacing the previous layout.
void NameLogs(const fs::path& directory, std::string (*spell)(const std::string&)) {
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.size() >= 5 && (name.compare(0, 5, "SYSOP") == 0 || name.compare(0, 5, "sysop") == 0 ||
                             name.compare(0, 5, "SysOp") == 0)) {
      fs::remove(entry.path());
    }
  }
  for (int index = 0; index < kLogs; ++index) {
    if (!Touch(directory / spell(LogName(index)))) {
      std::perror("log");
      std::exit(1);
    }
  }
}

// One run: a fresh file system opens, reads and closes every log by the
// record's spelling. Returns the seconds taken.
double OpenEveryLog(const fs::path& directory) {
  const auto start = std::chrono::steady_clock::now();
  lc::PosixFileSystem files(directory.string(), "/");
  lc::IoState io;
  lc::TextFile log(files, io);
  for (int index = 0; index < kLogs; ++index) {
    log.OpenRead(LogName(index), lc::Unguarded);
    log.ReadLineView(lc::Unguarded);
    log.Close(lc::Unguarded);
  }
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  if (io.pendingIoError != 0) {
    std::fprintf(stderr, "a log could not be read: %d\n", io.pendingIoError);
    std::exit(1);
  }
  return taken.count();
}

double BestRun(const fs::path& directory) {
  double best = 1e30;
  for (int run = 0; run < kRuns; ++run) best = std::min(best, OpenEveryLog(directory));
  return best;
}

std::string AsIs(const std::string& name) {
  return name;
}

std::string LowerCase(const std::string& name) {
  return Lower(name);
}

}  // namespace

int main() {
  std::string pattern = (fs::temp_directory_path() / "linecutter-case-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path directory = pattern;
  std::printf("making %d files in %s\n", kFiles, directory.c_str());
  for (int k = 0; k < kFiles - kLogs; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "file%06d.dat", k);
    if (!Touch(directory / name)) {
      std::perror(name);
      return 1;
    }
  }

  NameLogs(directory, AsIs);
  const double exact = BestRun(directory);
  NameLogs(directory, LowerCase);
  const double lower = BestRun(directory);
  NameLogs(directory, Mixed);
  const double mixed = BestRun(directory);

  std::printf("%d logs among %d files, named SYSOPn.LOG by the record:\n", kLogs, kFiles);
  std::printf("  exact spelling on disk:     %8.3f ms\n", exact * 1e3);
  std::printf("  lower case on disk:         %8.3f ms  %.2fx exact (goal at most 2x, %s)\n",
              lower * 1e3, lower / exact, lower / exact <= 2.0 ? "met" : "NOT met");
  std::printf("  mixed case (one listing):   %8.3f ms  %.2fx exact\n", mixed * 1e3, mixed / exact);

  std::error_code ignored;
  fs::remove_all(directory, ignored);
  return 0;
}
