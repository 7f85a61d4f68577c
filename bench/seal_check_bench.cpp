// Times the start-up integrity check over a program file: by default the
// sealed linecutter binary of this build, or the file named as the argument.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/posix_file_system.h"
#include "run/program_seal.h"

int main(int argc, char** argv) {
  const std::string path = argc > 1 ? argv[1] : LINECUTTER_BINARY;
  lc::PosixFileSystem files;
  constexpr int kRounds = 20;
  double best = 1e9;
  bool intact = false;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    intact = lc::ProgramSealIntact(files, path);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  std::error_code ignored;
  std::printf("seal check: %s, %ju bytes, best of %d: %.2f ms (goal well under 50 ms)\n",
              intact ? "intact" : "NOT intact",
              static_cast<std::uintmax_t>(std::filesystem::file_size(path, ignored)), kRounds,
              best);
  return intact ? 0 : 1;
}
