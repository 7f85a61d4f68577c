#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "shared/bbs_paths.h"

namespace lc {

// Where the three fields that the program uses stand in the first record of
// RENEGADE.DAT. Each directory is a length byte n followed by n characters;
// the older log count is one unsigned byte.
struct BbsRecordLayout {
  std::size_t recordSize;
  std::size_t textDirectoryOffset;
  std::size_t logDirectoryOffset;
  std::size_t olderLogCountOffset;
};

// The BBS's older releases (their Y2K builds keep these offsets in a longer file).
inline constexpr BbsRecordLayout kOlderBbsRecord{7031, 41, 123, 1009};
// Releases 1.20 and later; each pads its file to its own record size, never
// less than this record.
inline constexpr BbsRecordLayout kNewerBbsRecord{11392, 316, 357, 1611};

// The layout of a RENEGADE.DAT of `fileSize` bytes: the newer one for files
// of at least its record size, the older one for every shorter file.
const BbsRecordLayout& BbsRecordLayoutFor(std::uint64_t fileSize);

// Takes the three fields from `record`. Each string gets as many characters
// as its length byte says, whatever room the record gives the field; bytes
// past the end of `record` are never read (a field cut by the end is taken
// as far as it goes).
BbsPaths DecodeBbsRecord(std::span<const std::uint8_t> record, const BbsRecordLayout& layout);

}  // namespace lc
