/*
 * Reads records through one open handle and reports failures to the shared IoState instead of
 * returning them. A null handle_ means that no file is open.
 */
#include "io/record_file.h"

#include "io/file_name.h"
#include "platform/dos_error.h"

namespace lc {

RecordFile::RecordFile(FileSystem& files, IoState& io) : files_(files), io_(io) {}

RecordFile::~RecordFile() = default;

void RecordFile::OpenRead(std::string_view path) {
  // Closing comes before path_ changes, so a failed close is reported under the old file's name.
  if (handle_ != nullptr) Close();
  path_.assign(CutFileName(path));
  if (const int error = files_.OpenRead(path_, handle_); error != 0) {
    handle_.reset();
    io_.Fail(error, FailureOn("open", files_.LastSystemError()));
  }
}

std::uint64_t RecordFile::SizeInBytes() {
  std::uint64_t bytes = 0;
  if (handle_ == nullptr || handle_->Size(bytes) != 0) return 0;
  return bytes;
}

void RecordFile::ReadRecord(std::size_t recordSize, std::vector<std::uint8_t>& record) {
  record.assign(recordSize, 0);
  if (handle_ == nullptr) {
    io_.Fail(dos_error::kFileNotOpen, FailureOn("read", 0));
    return;
  }
  std::size_t filled = 0;
  // One read may return less than asked, so reading repeats until the record is full or a read
  // gives 0 bytes. With a 256-byte record and reads of 200 and 0, the last 56 bytes stay 0 and the
  // call fails.
  while (filled < recordSize) {
    std::size_t got = 0;
    if (const int error = handle_->Read(record.data() + filled, recordSize - filled, got);
        error != 0) {
      io_.Fail(error, FailureOn("read", handle_->LastSystemError()));
      return;
    }
    if (got == 0) break;
    filled += got;
  }
  if (filled < recordSize) io_.Fail(dos_error::kShortRecordRead, FailureOn("read", 0));
}

void RecordFile::Close() {
  if (handle_ == nullptr) {
    io_.Fail(dos_error::kFileNotOpen, FailureOn("close", 0));
    return;
  }
  const int error = handle_->Close();
  // Taken before the reset destroys the handle that is asked for it.
  const int systemCode = handle_->LastSystemError();
  handle_.reset();
  if (error != 0) io_.Fail(error, FailureOn("close", systemCode));
}

IoFailure RecordFile::FailureOn(std::string_view operation, int systemCode) const {
  return IoFailure{operation, path_, files_.CanonicalPath(path_), systemCode, {}};
}

}  // namespace lc
