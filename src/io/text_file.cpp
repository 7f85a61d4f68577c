/*
 * Moves text between a file handle and one buffer, which holds unread bytes while reading and
 * unstored bytes while writing. A line read first tries to take a whole line straight from the
 * buffer; when that cannot be done, ReadLineSlowly gathers the line over as many fills as it
 * needs. Failures collect in the shared IoState, and the caller's check is concluded last, after
 * the file's own state is settled. ReadBytes and ReadBytesAt go round both the buffer and the
 * IoState.
 */
#include "io/text_file.h"

#include <algorithm>
#include <cstring>

#include "io/file_name.h"
#include "platform/dos_error.h"

namespace lc {

namespace {
constexpr std::uint8_t kCarriageReturn = '\r';
constexpr std::uint8_t kLineFeed = '\n';
constexpr std::uint8_t kEndOfFileMark = 0x1A;

// Nothing after an end mark is ever used, so the bytes read end at it and
// the lines are split at CR alone: cuts `got` to the bytes before the mark,
// and says whether there was one.
bool CutAtEndMark(const std::uint8_t* bytes, std::size_t& got) {
  const void* mark = std::memchr(bytes, kEndOfFileMark, got);
  if (mark == nullptr) return false;
  // Of the four bytes 'A', 'B', 0x1A, 'C' this leaves got at 2.
  got = static_cast<std::size_t>(static_cast<const std::uint8_t*>(mark) - bytes);
  return true;
}
}  // namespace

TextFile::TextFile(FileSystem& files, IoState& io) : files_(files), io_(io) {}

TextFile::~TextFile() = default;

bool TextFile::IsOpen() const {
  return mode_ != Mode::Closed;
}

void TextFile::OpenRead(std::string_view path, const IoCheck& check, LineEnds lineEnds) {
  Open(path, Mode::Input);
  // Open reads no text, so the choice is in force before the first line is split.
  lineEnds_ = lineEnds;
  io_.Conclude(check);
}

int TextFile::OpenRead(std::string_view path, TestedCheck, LineEnds lineEnds) {
  OpenRead(path, Unguarded, lineEnds);
  return TakeIoError(io_);
}

void TextFile::Create(std::string_view path, const IoCheck& check) {
  Open(path, Mode::Output);
  io_.Conclude(check);
}

int TextFile::Create(std::string_view path, TestedCheck) {
  Create(path, Unguarded);
  return TakeIoError(io_);
}

void TextFile::Open(std::string_view path, Mode mode) {
  // The old file must be closed before the handle and the buffer are used again, since its output
  // may still be buffered. A failure of that close is recorded and the new open goes on.
  if (mode_ != Mode::Closed) CloseRecordingFailure();
  const std::string_view name = CutFileName(path);
  path_.assign(name);
  const int error =
      mode == Mode::Input ? files_.OpenRead(name, handle_) : files_.Create(name, handle_);
  if (error != 0) {
    // mode_ is Closed by now, so a failed open leaves the object closed with no handle. Other
    // methods rely on this pairing: they use handle_ without a test once mode_ says the file is
    // open.
    handle_.reset();
    io_.Fail(error, FailureOn(mode == Mode::Input ? "open" : "create", files_.LastSystemError()));
    return;
  }
  if (buffer_.empty()) buffer_.resize(kBufferSize);
  std::uint64_t size = 0;
  sizeAtOpen_ = mode == Mode::Input && handle_->Size(size) == 0 ? size : 0;
  readOffset_ = 0;
  mode_ = mode;
  position_ = 0;
  length_ = 0;
  endOfFile_ = false;
  endMarkRead_ = false;
}

void TextFile::Close(const IoCheck& check) {
  if (mode_ == Mode::Closed) {
    io_.Fail(dos_error::kFileNotOpen, FailureOn("close", 0));
  } else {
    CloseRecordingFailure();
  }
  io_.Conclude(check);
}

void TextFile::CloseRecordingFailure() {
  // The buffer is stored while the handle is still open. The handle is closed even when that
  // fails, so the object ends up closed in either case.
  const int flushError = mode_ == Mode::Output ? Flush() : dos_error::kNone;
  const int closeError = handle_->Close();
  // Asked before the reset below, which destroys the handle that knows it.
  const int systemCode = handle_->LastSystemError();
  handle_.reset();
  mode_ = Mode::Closed;
  position_ = 0;
  length_ = 0;
  endOfFile_ = false;
  endMarkRead_ = false;
  // One failure is recorded at most, and lost output takes precedence over a failed close.
  if (flushError != 0) {
    io_.Fail(flushError, FailureOn("write", systemCode));
  } else if (closeError != 0) {
    io_.Fail(closeError, FailureOn("close", systemCode));
  }
}

IoFailure TextFile::FailureOn(std::string_view operation, int systemCode) const {
  return IoFailure{operation, path_, files_.CanonicalPath(path_), systemCode, {}};
}

IoFailure TextFile::Failure(std::string_view operation) const {
  return FailureOn(operation, handle_ != nullptr ? handle_->LastSystemError() : 0);
}

int TextFile::ModeError(Mode wanted) const {
  // A closed file is told apart first; what remains is a file open in the other direction.
  if (mode_ == Mode::Closed) return dos_error::kFileNotOpen;
  return wanted == Mode::Input ? dos_error::kNotOpenForInput : dos_error::kNotOpenForOutput;
}

std::string TextFile::ReadLine(const IoCheck& check) {
  return std::string(ReadLineView(check));
}

void TextFile::ReadLine(std::string& line, const IoCheck& check) {
  line.clear();  // also when a guarded read throws
  line.append(ReadLineView(check));
}

std::string_view TextFile::ReadFromBuffer() {
  // Each of these cases goes to ReadLineSlowly, which reports errors and knows the other line
  // ends. An empty line is no such case: it comes back as a view of size 0 whose pointer is not
  // null, and ReadLineView tests the pointer.
  if (mode_ != Mode::Input || io_.Pending() || lineEnds_ != LineEnds::CarriageReturn) return {};
  const std::uint8_t* start = buffer_.data() + position_;
  const std::uint8_t* end = FindLineEnd(start, length_ - position_);
  // The line feed that may follow a CR at the last byte is in the next fill.
  if (end == nullptr || end + 1 == buffer_.data() + length_) return {};
  const auto taken = static_cast<std::size_t>(end - start);
  position_ += taken + 1;
  // At least one byte follows the CR here, so this cannot refill the buffer and overwrite the line
  // being returned. With "AB\r\nC" unread from 0, taken is 2 and position_ goes to 3, then to 4.
  SkipLineFeed();
  return {reinterpret_cast<const char*>(start), std::min(taken, kStringLimit)};
}

std::string_view TextFile::ReadLineSlowly(const IoCheck& check) {
  line_.clear();
  if (!io_.Pending()) {
    if (mode_ == Mode::Input) {
      ReadInto(line_);
      // A failure in the middle of a line drops the part already gathered.
      if (io_.Pending()) line_.clear();
    } else {
      io_.Fail(ModeError(Mode::Input), FailureOn("read", 0));
    }
  }
  io_.Conclude(check);
  return line_;
}

bool TextFile::Fill() {
  position_ = 0;
  length_ = ReadFromFile(buffer_.data(), kBufferSize);
  return length_ != 0;
}

std::size_t TextFile::ReadFromFile(std::uint8_t* into, std::size_t capacity) {
  std::size_t got = 0;
  if (const int error = ReadAndMark(into, capacity, got); error != 0) {
    io_.Fail(error, Failure("read"));
  }
  return got;
}

int TextFile::ReadAndMark(std::uint8_t* into, std::size_t capacity, std::size_t& got) {
  got = 0;
  // The bytes before the mark were handed out by the read that met it, so the end is reported only
  // now, without asking the file again.
  if (endMarkRead_) {
    endOfFile_ = true;
    return 0;
  }
  if (const int error = handle_->Read(into, capacity, got); error != 0) {
    got = 0;
    return error;
  }
  // Counted before the cut, so the offset stays that of the handle even when bytes after the mark
  // are dropped.
  readOffset_ += got;
  if (CutAtEndMark(into, got)) endMarkRead_ = true;
  // Also reached at once when the mark is the first byte read, as nothing is left before it.
  if (got == 0) endOfFile_ = true;
  return 0;
}

int TextFile::ReadBytesAt(std::uint64_t offset, char* into, std::size_t capacity, std::size_t& got,
                          bool& endMarked) {
  got = 0;
  endMarked = false;
  if (mode_ != Mode::Input) return ModeError(Mode::Input);
  auto* bytes = reinterpret_cast<std::uint8_t*>(into);
  if (const int error = handle_->ReadAt(offset, bytes, std::min(capacity, kBufferSize), got);
      error != 0) {
    got = 0;
    return error;
  }
  endMarked = CutAtEndMark(bytes, got);
  return 0;
}

int TextFile::ReadBytes(char* into, std::size_t capacity, std::size_t& got) {
  got = 0;
  if (mode_ != Mode::Input) return ModeError(Mode::Input);
  if (endOfFile_) return 0;
  // capacity has to be above 0, because a read that yields no bytes is taken as the end of the
  // file.
  return ReadAndMark(reinterpret_cast<std::uint8_t*>(into), std::min(capacity, kBufferSize), got);
}

void TextFile::ReadInto(std::string& line) {
  // Ends at a line end, at the end of the file or at a failed fill. A last line without a line end
  // is therefore returned as it stands.
  while (position_ < length_ || (!endOfFile_ && Fill())) {
    const std::uint8_t* start = buffer_.data() + position_;
    const std::size_t available = length_ - position_;
    const auto* lineEnd = FindLineEnd(start, available);
    const std::size_t taken =
        lineEnd != nullptr ? static_cast<std::size_t>(lineEnd - start) : available;
    // line never grows past the limit, so the subtraction cannot wrap. A line of 300 characters
    // split 200 and 100 between two fills gets 200, then 55; position_ still passes all of them.
    line.append(reinterpret_cast<const char*>(start), std::min(taken, kStringLimit - line.size()));
    position_ += taken;
    if (lineEnd != nullptr) {
      ++position_;
      // After a lone LF nothing is skipped: a second LF is the end of an empty line of its own.
      if (*lineEnd == kCarriageReturn) SkipLineFeed();
      return;
    }
  }
}

const std::uint8_t* TextFile::FindLineEnd(const std::uint8_t* start, std::size_t available) const {
  const auto* carriageReturn =
      static_cast<const std::uint8_t*>(std::memchr(start, kCarriageReturn, available));
  if (lineEnds_ == LineEnds::CarriageReturn) return carriageReturn;
  // The LF is sought only before the CR, so the earlier of the two wins: in "ab\ncd\r" the CR is
  // at 5 and the LF at 2 is returned.
  const std::size_t before =
      carriageReturn != nullptr ? static_cast<std::size_t>(carriageReturn - start) : available;
  const auto* lineFeed = static_cast<const std::uint8_t*>(std::memchr(start, kLineFeed, before));
  return lineFeed != nullptr ? lineFeed : carriageReturn;
}

void TextFile::SkipLineFeed() {
  // The CR was the last byte buffered, so an LF belonging to it can only come with the next fill.
  // At the end of the file there is none to skip; a failure is recorded, and ReadLineSlowly then
  // gives an empty line.
  if (position_ == length_ && !Fill()) return;
  if (buffer_[position_] == kLineFeed) ++position_;
}

bool TextFile::AtEndSlowly(const IoCheck& check) {
  bool atEnd = false;
  if (!io_.Pending()) {
    if (mode_ == Mode::Input) {
      atEnd = AtEndOfInput();
    } else {
      io_.Fail(ModeError(Mode::Input), FailureOn("read", 0));
    }
  }
  io_.Conclude(check);
  return atEnd;
}

bool TextFile::AtEndOfInput() {
  // The end is known only once a read brings nothing, so an empty buffer has to be refilled before
  // answering. After a failed fill the answer is false, with the error pending.
  if (position_ == length_ && !endOfFile_) Fill();
  return endOfFile_;
}

void TextFile::Write(std::string_view text, const IoCheck& check) {
  if (!io_.Pending()) {
    if (mode_ == Mode::Output) {
      Append(text);
    } else {
      io_.Fail(ModeError(Mode::Output), FailureOn("write", 0));
    }
  }
  io_.Conclude(check);
}

void TextFile::WriteLine(std::string_view text, const IoCheck& check) {
  if (!io_.Pending()) {
    if (mode_ == Mode::Output) {
      Append(text);
      // Storing the text may have failed just now; its line end is then left out too.
      if (!io_.Pending()) Append("\r\n");
    } else {
      io_.Fail(ModeError(Mode::Output), FailureOn("write", 0));
    }
  }
  io_.Conclude(check);
}

void TextFile::Append(std::string_view data) {
  while (!data.empty()) {
    // A buffer that is exactly full waits for more data or for Close. With 65530 bytes held, a
    // text of 10 puts in 6, stores the 65536 and buffers the other 4.
    if (length_ == kBufferSize) {
      if (const int error = Flush(); error != 0) {
        io_.Fail(error, Failure("write"));
        return;
      }
    }
    const std::size_t count = std::min(data.size(), kBufferSize - length_);
    std::memcpy(buffer_.data() + length_, data.data(), count);
    length_ += count;
    data.remove_prefix(count);
  }
}

int TextFile::Flush() {
  if (length_ == 0) return dos_error::kNone;
  const int error = handle_->Write(buffer_.data(), length_);
  // What could not be stored is dropped, so that one full disk is reported
  // once and not again by every later write.
  length_ = 0;
  return error;
}

}  // namespace lc
