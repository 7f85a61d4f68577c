#pragma once

#include <string_view>
#include <vector>

#include "scan/colour_codes.h"
#include "scan/kernels/scan_kernels.h"
#include "scan/unfilled_buffer.h"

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

  // Calls take(text, mayHoldHyphen) for each line of `chunk` that may
  // change the state, in order: `text` stripped (it points into the finder
  // and holds until the next call), `mayHoldHyphen` false when the line
  // holds no "-".
  template <class Take>
  void Find(std::string_view chunk, Take&& take) {
    const std::size_t count = FindSpans(chunk);
    // Taken once: what `take` writes might otherwise hold the vectors' own.
    const LineSpan* const spans = spans_.Data();
    const char* const stripped = stripped_.data();
    for (std::size_t i = 0; i < count; ++i) {
      const LineSpan span = spans[i];
      if (span.rawLine == 0) {
        take(std::string_view(stripped + span.start, span.length), span.hyphen != 0);
      } else {
        take(StripLong(chunk.substr(span.start, span.length)), true);
      }
    }
  }

 private:
  // Runs the kernel over `chunk`; returns the number of spans.
  std::size_t FindSpans(std::string_view chunk);
  // The start of a long line, stripped into longLines_.
  std::string_view StripLong(std::string_view start);

  ScanKernels kernels_;
  // Zeroed as it grows: a kernel may read past a line's stripped bytes.
  std::vector<char> stripped_;
  // Room for a chunk's worst case, of which a real log's chunks use a tenth
  // or so: only the pages written take memory.
  UnfilledBuffer<LineSpan> spans_;
  UnfilledBuffer<char> longLines_;  // the stripped starts of lines longer than 255 bytes
  std::size_t longWritten_ = 0;
};

}  // namespace lc
