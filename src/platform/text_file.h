#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "platform/io_check.h"
#include "platform/io_state.h"

namespace lc {

// A text file in code page 437, read or written through a buffer of its own.
//
// Reading: a line ends at CR, and an LF right after the CR belongs to the
// line end; a lone LF is a character of the line. The byte 0x1A ends the
// file. Of a longer line the first 255 characters are returned and the rest
// of the line is skipped. A read at the end gives an empty string.
// Writing: every line written ends with CR LF.
//
// Every operation records a failure in the IoState it was built with and
// then concludes with the caller's IoCheck (a guarded failure throws
// ProcessExit). While an error is pending, ReadLine gives "", Write and
// WriteLine do nothing and AtEnd answers false; Open, Create and Close are
// carried out regardless. Paths are cut to 79 characters here.
class TextFile {
 public:
  TextFile(FileSystem& files, IoState& io);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  void OpenRead(std::string_view path, const IoCheck& check);
  // Creates or empties the file and opens it for writing.
  void Create(std::string_view path, const IoCheck& check);
  std::string ReadLine(const IoCheck& check);
  bool AtEnd(const IoCheck& check);
  void Write(std::string_view text, const IoCheck& check);
  void WriteLine(std::string_view text, const IoCheck& check);
  // Flushes what is buffered and closes. Closing a file that is not open fails with 103.
  void Close(const IoCheck& check);
  bool IsOpen() const;

 private:
  enum class Mode { Closed, Input, Output };
  bool Fill();
  int Flush();

  FileSystem& files_;
  IoState& io_;
  std::unique_ptr<FileHandle> handle_;
  Mode mode_ = Mode::Closed;
  std::vector<std::uint8_t> buffer_;
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool endOfFile_ = false;
};

}  // namespace lc
