#pragma once

#include <string_view>
#include <vector>

#include "scan/byte_classes.h"
#include "scan/chunk_outcome.h"
#include "scan/scan_path.h"

namespace lc {

// Puts every line of a chunk of a log through the line rules in one pass
// over its bytes: the bytes are first sorted into line ends, hyphens and code
// characters a block at a time (with the instruction set of the path it was
// made with), and most lines are then decided from those bits and their
// first bytes: a line without a hyphen needs only its first six characters
// once the codes are removed, which the code bits give. Only the lines that
// hold a hyphen (user and hang-up lines among them), and those that may be
// the new-user line, go through the full rules. Each line counts with
// its first 255 characters, as the line state machine does.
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
