#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/process.h"

namespace lc {

// The seal: a record in the program's constant data that the build's seal
// tool fills in after linking. Its bytes: the magic word, the CRC-32 of the
// program's read-only loaded image without the seal (little-endian), and a
// flag byte, 1 ("unsealed") as compiled and 0 once sealed; then padding.
inline constexpr std::string_view kSealMagic = "LCUTSEAL";
inline constexpr std::size_t kSealCrcOffset = 8;
inline constexpr std::size_t kSealFlagOffset = 12;
inline constexpr std::size_t kSealRecordBytes = 16;
inline constexpr std::uint8_t kSealUnsealed = 1;
inline constexpr std::uint8_t kSealSealed = 0;

// What a seal holds, and where it lies (to be left out of the image's CRC).
struct RecordedSeal {
  bool sealed;
  std::uint32_t crc;
  const volatile void* address;
  std::size_t size;
};

// The seal of this program's image, read as it is mapped (volatile, so that
// the compiler cannot fold the values it was compiled with).
RecordedSeal ThisImagesSeal();

// True when `seal` is sealed and holds the CRC that `process` computes over
// its loaded image with the seal left out. An unsealed build, an image that
// cannot be walked or any other CRC gives false.
bool ProgramSealIntact(Process& process, const RecordedSeal& seal);

}  // namespace lc
