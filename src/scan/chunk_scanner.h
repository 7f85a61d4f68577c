#pragma once

#include <string_view>
#include <vector>

#include "scan/byte_classes.h"
#include "scan/chunk_outcome.h"
#include "scan/scan_path.h"

namespace lc {

// Puts every line of a chunk of a log through the line rules in one pass
// over its bytes: the bytes are sorted into line ends, hyphens, code
// characters, blanks and "#", and the bytes left once the codes are removed,
// a few blocks ahead of the lines (with the instruction set of the path it
// was made with), and a line of up to 64 bytes is then decided from those
// bits: the places of its hyphens, blanks and "#" in the stripped text find
// a user line's mark and cut, and only the name and the tested characters
// are read, where they stand in the line. Longer lines without a hyphen
// are decided from their first 64 bytes when those hold 17 characters or
// more; the rest go through the full rules. Each line counts with its first
// 255 characters, as the line state machine does.
//
// In a chunk a line ends at CR, an LF right after a CR belongs to the line
// end, and the text after the last CR, if any, is a line of its own (the
// end of a log). One scanner serves one thread; it keeps its sorting space
// from chunk to chunk.
class ChunkScanner {
 public:
  explicit ChunkScanner(ScanPath path) : path_(path) {}

  // Adds the chunk's lines to `outcome`, which the caller has begun.
  void Scan(std::string_view chunk, ChunkOutcome& outcome);

 private:
  ScanPath path_;
  std::vector<ByteClasses> classes_;
};

}  // namespace lc
