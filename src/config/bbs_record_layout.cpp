/*
 * Picks the record layout by file size and copies the three fields out of the raw bytes, checking
 * each offset against the record's end.
 */
#include "config/bbs_record_layout.h"

#include <algorithm>
#include <string>

namespace lc {

namespace {

std::string LengthPrefixedString(std::span<const std::uint8_t> record, std::size_t offset) {
  // Also keeps the subtraction below from wrapping round.
  if (offset >= record.size()) return {};
  const std::size_t wanted = record[offset];
  // With 60 bytes, offset 41 and a length byte of 30, 60 - 41 - 1 leaves 18 characters to take.
  const std::size_t available = std::min(wanted, record.size() - offset - 1);
  const auto first = record.begin() + static_cast<std::ptrdiff_t>(offset + 1);
  return std::string(first, first + static_cast<std::ptrdiff_t>(available));
}

}  // namespace

const BbsRecordLayout& BbsRecordLayoutFor(std::uint64_t fileSize) {
  return fileSize >= kNewerBbsRecord.recordSize ? kNewerBbsRecord : kOlderBbsRecord;
}

BbsPaths DecodeBbsRecord(std::span<const std::uint8_t> record, const BbsRecordLayout& layout) {
  BbsPaths paths;
  paths.textDirectory = LengthPrefixedString(record, layout.textDirectoryOffset);
  paths.logDirectory = LengthPrefixedString(record, layout.logDirectoryOffset);
  // A record that ends before this byte leaves the count as BbsPaths initialises it.
  if (layout.olderLogCountOffset < record.size()) {
    paths.olderLogCount = record[layout.olderLogCountOffset];
  }
  return paths;
}

}  // namespace lc
