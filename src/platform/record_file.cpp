/*
 * The operations here do nothing: the size is always 0 and ReadRecord leaves the caller's buffer
 * as it was.
 */
#include "platform/record_file.h"

namespace lc {

RecordFile::RecordFile(FileSystem& files, IoState& io) : files_(files), io_(io) {}
RecordFile::~RecordFile() = default;
void RecordFile::OpenRead(std::string_view) {}
std::uint64_t RecordFile::SizeInBytes() { return 0; }
void RecordFile::ReadRecord(std::size_t, std::vector<std::uint8_t>&) {}
void RecordFile::Close() {}

}  // namespace lc
