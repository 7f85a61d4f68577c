#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/io_state.h"
#include "platform/file_system.h"

namespace lc {

// A file of fixed-size records, opened for reading only, of which one record
// is read. Open, ReadRecord and Close are carried out whatever is pending and
// only set the IoState's error when they fail themselves (they never clear
// it). A read that returns fewer bytes than the record fails with 100; an
// operation on a file that is not open fails with 103; a failed read leaves
// the bytes it did not get 0. Opening a file that is open closes it first.
// The path is cut to 79 characters here. These operations are all tested
// ones: the caller takes the error after them.
class RecordFile {
 public:
  RecordFile(FileSystem& files, IoState& io);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  void OpenRead(std::string_view path);
  // The file's size in bytes; 0 when it is not open or the size is unknown.
  std::uint64_t SizeInBytes();
  // Reads the next `recordSize` bytes into `record` (resized to recordSize;
  // bytes not read are 0).
  void ReadRecord(std::size_t recordSize, std::vector<std::uint8_t>& record);
  void Close();

 private:
  IoFailure FailureOn(std::string_view operation, int systemCode) const;

  FileSystem& files_;
  IoState& io_;
  std::unique_ptr<FileHandle> handle_;
  std::string path_;  // as last opened, cut to 79 characters
};

}  // namespace lc
