#pragma once

#include <string_view>

#include "scan/chunk_outcome.h"
#include "scan/kernels/scan_kernels.h"
#include "scan/line_finder.h"

namespace lc {

// Puts every line of a chunk of a log through the line rules, in two stages:
// the vector stage (LineFinder) finds the lines, strips their colour codes
// and drops those that cannot change the state; the scalar stage judges each
// line left (JudgeLine) and applies it (ChunkOutcome), as the line-at-a-time
// scan does. One scanner serves one thread.
class ChunkScanner {
 public:
  explicit ChunkScanner(const ScanKernels& kernels) : finder_(kernels) {}

  // Adds the chunk's lines to `outcome`, which the caller has begun.
  void Scan(std::string_view chunk, ChunkOutcome& outcome) {
    finder_.Find(chunk, [&outcome](std::string_view line, bool mayHoldHyphen) {
      JudgeLine(line, mayHoldHyphen,
                [&outcome](const LineEffect& effect) { outcome.Apply(effect); });
    });
  }

 private:
  LineFinder finder_;
};

}  // namespace lc
