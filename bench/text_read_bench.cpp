// Reads a generated SysOp log of 256 MiB through TextFile line by line and
// prints the rate. The file is written to the system's temporary directory
// and removed afterwards; it is read three times and the best run counts, so
// that the figure is the reader's and not the disk's.

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "io/io_state.h"
#include "io/text_file.h"
#include "platform/posix_file_system.h"

namespace {

constexpr std::size_t kFileBytes = 256u << 20;

// Lines of the kinds a log holds, 20 to 90 characters each.
const char* const kLines[] = {
    "",
    "\x03"
    "3Logon\x03"
    "1 Node 1 at 10:42pm 09/14/94",
    "1234 -- JOHN SMITH -- Today 3",
    "Read message #17 in base 3 (General)",
    "Downloaded \"RGUPD.ZIP\" (123456 bytes) from area 2 at 14400 bps, in 1:23 minutes",
    "-= Hung Up =-",
    "^7Logoff^1 at 10:58pm",
    "Posted \"Re: New files\" in base 1 (Local messages) -- 12 lines",
};

std::string WriteLog(const std::filesystem::path& directory) {
  const std::string path = (directory / "SYSOP.LOG").string();
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return {};
  std::size_t written = 0;
  for (std::size_t i = 0; written < kFileBytes; ++i) {
    const std::string line = std::string(kLines[i % std::size(kLines)]) + "\r\n";
    std::fwrite(line.data(), 1, line.size(), out);
    written += line.size();
  }
  std::fclose(out);
  return path;
}

}  // namespace

int main() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "linecutter-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const std::filesystem::path directory = pattern;
  if (WriteLog(directory).empty()) return 1;

  lc::PosixFileSystem files(directory.string());
  for (const bool reuse : {false, true}) {
    double best = 0;
    std::size_t lines = 0;
    std::size_t characters = 0;
    for (int run = 0; run < 3; ++run) {
      lc::IoState io;
      lc::TextFile file(files, io);
      std::string line;
      lines = 0;
      characters = 0;
      const auto start = std::chrono::steady_clock::now();
      file.OpenRead("sysop.log", lc::Unguarded);
      while (!file.AtEnd(lc::Unguarded)) {
        if (reuse) {
          file.ReadLine(line, lc::Unguarded);
        } else {
          line = file.ReadLine(lc::Unguarded);
        }
        characters += line.size();
        ++lines;
      }
      file.Close(lc::Unguarded);
      const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
      if (io.Take() != 0) return 1;
      best = std::max(best, static_cast<double>(kFileBytes) / seconds.count());
    }
    std::printf("text read, %s: %zu lines, %zu characters, best of 3: %.0f MB/s\n",
                reuse ? "ReadLine into a reused string" : "ReadLine returning a string", lines,
                characters, best / 1e6);
  }
  std::filesystem::remove_all(directory);
  return 0;
}
