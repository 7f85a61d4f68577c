#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/io_check.h"
#include "io/io_state.h"
#include "io/string_limit.h"
#include "platform/file_system.h"

namespace lc {

// A text file in code page 437, read or written through a buffer of its own
// (kBufferSize bytes), so that reading costs one system call per buffer.
//
// Reading: a line ends at CR, and an LF right after the CR belongs to the
// line end (also when the two lie in different buffers); a lone LF is a
// character of the line, unless the file is opened with LineEnds::Any, in
// which a lone LF ends a line as well. The byte 0x1A ends the file. Of a longer line the
// first 255 characters are returned and the rest of the line is skipped. A
// read at the end gives an empty string, and so does a read that fails.
// Writing: WriteLine ends the line with CR LF. Output is buffered and
// stored when the buffer is full and on Close; a failure to store it (101 on
// a full disk) is reported by the operation that stored it.
//
// Every operation records a failure in the IoState it was built with and
// then concludes with the caller's IoCheck (a guarded operation with an error
// pending throws ProcessExit). While an error is pending, ReadLine and
// ReadLineView give "", Write and WriteLine do nothing and AtEnd answers
// false; OpenRead, Create and Close are carried out regardless and set the
// error only when they fail themselves. Reading a file not open for input
// fails with 104, writing one not open for output with 105, either on a
// closed file and closing a closed file with 103. Opening a file that is open closes it first.
// Paths are cut to 79 characters here. Destroying an open file closes it without storing buffered
// output, as a file left open at the end of a run is.
class TextFile {
 public:
  static constexpr std::size_t kBufferSize = 64 * 1024;

  TextFile(FileSystem& files, IoState& io);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Which bytes end a line that is read.
  enum class LineEnds {
    CarriageReturn,  // CR, with an LF right after it belonging to it (a lone LF is a character)
    Any,             // CR LF, a lone CR or a lone LF, as editors on any system write them
  };

  void OpenRead(std::string_view path, const IoCheck& check,
                LineEnds lineEnds = LineEnds::CarriageReturn);
  // The same, tested: returns the error taken (0 when the file is open),
  // which may be one left pending before the call.
  [[nodiscard]] int OpenRead(std::string_view path, TestedCheck,
                             LineEnds lineEnds = LineEnds::CarriageReturn);
  // Creates or empties the file and opens it for writing.
  void Create(std::string_view path, const IoCheck& check);
  [[nodiscard]] int Create(std::string_view path, TestedCheck);
  std::string ReadLine(const IoCheck& check);
  // The same, into `line`, whose storage is reused.
  void ReadLine(std::string& line, const IoCheck& check);
  // The same line without a copy, for reading long files: the view is valid
  // until the next operation on this file.
  std::string_view ReadLineView(const IoCheck& check) {
    if (const std::string_view line = ReadFromBuffer(); line.data() != nullptr) return line;
    return ReadLineSlowly(check);
  }
  // The file's bytes as they come, for a reader that cuts the lines itself:
  // one read of at most min(capacity, kBufferSize) bytes into `into`, their
  // number in `got` (0 at the end of the file). The byte 0x1A ends the file:
  // neither it nor anything after it is given, and no read follows it. Not
  // to be mixed with line reads of the same file.
  // Unlike the other operations it records nothing in the IoState and
  // concludes no check: it returns the error number (0 for none, with `got`
  // 0 on a failure), so that a reader on another thread than the file's
  // other users may call it, as long as no two calls on the file overlap and
  // the file is neither opened nor closed meanwhile.
  [[nodiscard]] int ReadBytes(char* into, std::size_t capacity, std::size_t& got);
  // The same as one read at `offset`, which moves no position of the file,
  // so that several threads may read the file at once, as long as it is
  // neither opened nor closed meanwhile: `got` bytes, cut at the end mark as
  // ReadBytes cuts them, with `endMarked` telling whether it was met. The
  // file's own reads go on where they were.
  [[nodiscard]] int ReadBytesAt(std::uint64_t offset, char* into, std::size_t capacity,
                                std::size_t& got, bool& endMarked);
  // Where the file's own reads have reached (the offset at which its next
  // read begins), and its size when it was opened (0 when that could not be
  // told): for a reader that plans reads at offsets after them.
  std::uint64_t ReadOffset() const { return readOffset_; }
  // Whether the file's own reads have met the end mark: nothing after it is
  // read.
  bool EndMarkRead() const { return endMarkRead_; }
  std::uint64_t SizeAtOpen() const { return sizeAtOpen_; }
  bool AtEnd(const IoCheck& check) {
    // Unread bytes in the buffer: not at the end, and nothing can fail.
    if (position_ < length_ && mode_ == Mode::Input && !io_.Pending()) return false;
    return AtEndSlowly(check);
  }
  void Write(std::string_view text, const IoCheck& check);
  void WriteLine(std::string_view text, const IoCheck& check);
  // Stores what is buffered and closes.
  void Close(const IoCheck& check);
  bool IsOpen() const;
  // What a failure of `operation` on this file was: its path as opened, where
  // the file services found it, and the system's code of the open file's last
  // failure; for a reader that records a failure of ReadBytes itself.
  IoFailure Failure(std::string_view operation) const;

 private:
  enum class Mode { Closed, Input, Output };

  // The next line when it and its line end lie wholly in the buffer (the
  // common case, with no failure possible), consumed; else a null view and
  // nothing consumed.
  std::string_view ReadFromBuffer();
  std::string_view ReadLineSlowly(const IoCheck& check);
  bool AtEndSlowly(const IoCheck& check);
  void Open(std::string_view path, Mode mode);
  // Stores what is buffered, closes and records a failure of either.
  void CloseRecordingFailure();
  IoFailure FailureOn(std::string_view operation, int systemCode) const;
  // Refills the empty input buffer: false at the end of the file or on a
  // failure, which is recorded.
  bool Fill();
  // One read of the file into `into`, cut at the end mark; 0 at the end of
  // the file or on a failure, which is recorded.
  std::size_t ReadFromFile(std::uint8_t* into, std::size_t capacity);
  // The same, giving the failure's number instead of recording it.
  [[nodiscard]] int ReadAndMark(std::uint8_t* into, std::size_t capacity, std::size_t& got);
  void ReadInto(std::string& line);
  // The first byte in [start, start + available) that ends a line, or null.
  const std::uint8_t* FindLineEnd(const std::uint8_t* start, std::size_t available) const;
  void SkipLineFeed();
  bool AtEndOfInput();
  void Append(std::string_view data);
  [[nodiscard]] int Flush();
  [[nodiscard]] int ModeError(Mode wanted) const;

  FileSystem& files_;
  IoState& io_;
  std::unique_ptr<FileHandle> handle_;
  std::string path_;  // as last opened, cut to 79 characters
  Mode mode_ = Mode::Closed;
  LineEnds lineEnds_ = LineEnds::CarriageReturn;
  std::vector<std::uint8_t> buffer_;
  // A line read across buffer fills is gathered here.
  std::string line_;
  // Input: the unread bytes are [position_, length_). Output: length_ bytes
  // are buffered.
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool endOfFile_ = false;    // input: no byte left to read
  bool endMarkRead_ = false;  // input: the buffer ends at the 0x1A that ends the file
  std::uint64_t readOffset_ = 0;
  std::uint64_t sizeAtOpen_ = 0;
};

}  // namespace lc
