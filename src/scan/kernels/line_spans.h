#pragma once

#include <cstddef>
#include <cstdint>

namespace lc {

// The vector stage works on blocks of 64 bytes of a chunk of log, one bit a
// byte (bit i for byte i of the block).
inline constexpr std::size_t kBlockBytes = 64;

// A line the vector stage hands on: its text, once the colour codes are
// removed, at `start` in the stripped bytes, `length` bytes long; or, for a
// line longer than 255 bytes (`rawLine`), its first 255 bytes at `start` in
// the chunk, still to be stripped. `hyphen` is 0 only when the line holds
// no hyphen.
struct LineSpan {
  std::uint32_t start;
  std::uint32_t length : 30;
  std::uint32_t rawLine : 1;
  std::uint32_t hyphen : 1;
};

// The room a kernel needs for a chunk of `size` bytes: stripped bytes, and
// line spans. Every line handed on holds a byte other than a line end and
// its line end, but the last, so at most (size + 1) / 2 are; and a kernel
// may write one span more than it hands on.
constexpr std::size_t StrippedRoom(std::size_t size) {
  return (size / kBlockBytes + 2) * kBlockBytes;
}
constexpr std::size_t SpanRoom(std::size_t size) {
  return (size + 1) / 2 + 1;
}

// Finds the lines of the `size` bytes at `chunk`: a line ends at CR, an LF
// right after a CR belongs to the line end, and the text after the last CR,
// if any, is a line of its own. Removes the colour codes of every line of at
// most 255 bytes into `stripped` (StrippedRoom(size) bytes), and puts in
// `lines` (SpanRoom(size) of them), in order, every line that may change
// the scan's state; returns how many. A line it leaves out never could: it
// holds no hyphen, is not as long as the new-user line, and lacks the first
// character of the logon and the logoff test, or is too short to hold
// either. Reads no byte past `size`.
using FindLinesKernel = std::size_t (*)(const char* chunk, std::size_t size, char* stripped,
                                        LineSpan* lines);

}  // namespace lc
