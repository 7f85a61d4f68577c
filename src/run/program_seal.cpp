#include "run/program_seal.h"

#include <optional>

namespace lc {

namespace {

// The magic word is spelled out byte by byte, so that it appears in the
// image only here and the seal tool finds this record alone. A volatile
// object would be placed in writable data, out of the bytes the check
// covers, so the record is a plain constant and every read of it goes
// through a volatile view: the compiler can neither fold the values it was
// compiled with nor drop the record.
[[gnu::used]] const std::uint8_t kProgramSeal[kSealRecordBytes] = {
    'L', 'C', 'U', 'T', 'S', 'E', 'A', 'L', 0, 0, 0, 0, kSealUnsealed, 0, 0, 0};

}  // namespace

RecordedSeal ThisImagesSeal() {
  const volatile std::uint8_t* record = kProgramSeal;
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    crc |= static_cast<std::uint32_t>(record[kSealCrcOffset + i]) << (8 * i);
  }
  return {record[kSealFlagOffset] == kSealSealed, crc, record, kSealRecordBytes};
}

bool ProgramSealIntact(Process& process, const RecordedSeal& seal) {
  if (!seal.sealed) return false;
  const std::optional<std::uint32_t> crc = process.LoadedImageCrc(seal.address, seal.size);
  return crc.has_value() && *crc == seal.crc;
}

}  // namespace lc
