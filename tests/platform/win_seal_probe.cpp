// A sealed program in miniature for the start-up check over the loaded
// image: the build seals it with linecutter_seal_pe, and it exits with 0
// when the CRC of its image as Windows mapped it matches its seal, 1 when
// not (printing both), 2 when its image cannot be walked. It also tells
// where it was loaded, so that a log shows whether the relocations were in
// play.

#include <windows.h>

#include <cstdint>
#include <cstdio>

#include "platform/win_loaded_image.h"

namespace {

// The seal record: the magic word, then the CRC that the sealer writes.
volatile const std::uint8_t kSeal[12] = {'L', 'C', 'U', 'T', 'S', 'E', 'A', 'L', 0, 0, 0, 0};

}  // namespace

int main() {
  const std::optional<std::uint32_t> crc = lc::LoadedPeImageCrc(kSeal, sizeof kSeal);
  const std::uint32_t stored = kSeal[8] | (kSeal[9] << 8) | (kSeal[10] << 16) |
                               (static_cast<std::uint32_t>(kSeal[11]) << 24);
  std::printf("loaded at %p\n", static_cast<void*>(::GetModuleHandleW(nullptr)));
  if (!crc) return 2;
  std::printf("seal %08x, image %08x\n", static_cast<unsigned>(stored),
              static_cast<unsigned>(*crc));
  return *crc == stored && stored != 0 ? 0 : 1;
}
