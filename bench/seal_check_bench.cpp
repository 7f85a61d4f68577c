// Times the start-up check's walk over a loaded image: the CRC-32 of this
// program's read-only segments as they are mapped, the work the check does
// at every start. The whole program is linked in, so that the image is as
// large as the program's own.
#include <chrono>
#include <cstdio>

#include "platform/posix_loaded_image.h"
#include "run/run_sequence.h"

int main() {
  [[maybe_unused]] int (*volatile wholeProgram)(lc::ProgramState&) = &lc::RunProgram;
  constexpr int kRounds = 20;
  double best = 1e9;
  bool walked = false;
  for (int round = 0; round < kRounds; ++round) {
    const auto start = std::chrono::steady_clock::now();
    walked = lc::LoadedImageCrcOfThisProgram(nullptr, 0).has_value();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  std::printf("seal check: image %s, best of %d: %.3f ms (goal well under 50 ms)\n",
              walked ? "walked" : "NOT walkable", kRounds, best);
  return walked ? 0 : 1;
}
