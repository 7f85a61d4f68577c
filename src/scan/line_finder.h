#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "scan/kernels/scan_kernels.h"

namespace lc {

// The log scan's vector stage. It finds the lines of a chunk of log, removes
// their colour codes (of each line's first 255 characters, as the line
// reader gives them) and hands on, in their order, the text of every line
// that may change the scan's state. It decides nothing else, and its
// judgement is conservative: a line it drops can never change the state,
// while one it hands on may turn out to change nothing. What a line does is
// for the line rules alone (JudgeLine). The work is its kernel's
// (FindLinesKernel); a line longer than 255 bytes, which the kernel hands on
// as it stands, is stripped here. One finder serves one thread; it keeps its
// space from chunk to chunk.
class LineFinder {
 public:
  explicit LineFinder(const ScanKernels& kernels) : kernels_(kernels) {}

  struct Line {
    std::string_view text;  // stripped
    bool mayHoldHyphen;     // false: the line holds no "-"
  };

  // The lines of `chunk` that may change the state; they point into the
  // finder and hold until the next call.
  std::span<const Line> Find(std::string_view chunk);

 private:
  ScanKernels kernels_;
  std::vector<char> stripped_;
  std::vector<LineSpan> spans_;
  std::vector<char> longLines_;  // the stripped starts of lines longer than 255 bytes
  std::vector<Line> lines_;
};

}  // namespace lc
