#include "run/program_seal.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <memory>

namespace lc {

std::uint32_t UpdateCrc32(std::uint32_t crc, const std::uint8_t* data, std::size_t size) {
  while (size > 0) {
    const auto chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
    crc = static_cast<std::uint32_t>(::crc32(crc, data, chunk));
    data += chunk;
    size -= chunk;
  }
  return crc;
}

bool ProgramSealIntact(FileSystem& files, std::string_view path) {
  std::unique_ptr<FileHandle> file;
  if (files.OpenRead(path, file) != 0) return false;
  std::uint64_t size = 0;
  if (file->Size(size) != 0 || size < kSealBytes) {
    file->Close();
    return false;
  }
  std::array<std::uint8_t, 64 * 1024> buffer;
  std::uint64_t remaining = size - kSealBytes;
  std::uint32_t crc = 0;
  while (remaining > 0) {
    std::size_t got = 0;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, buffer.size()));
    if (file->Read(buffer.data(), want, got) != 0 || got == 0) {
      file->Close();
      return false;
    }
    crc = UpdateCrc32(crc, buffer.data(), got);
    remaining -= got;
  }
  std::array<std::uint8_t, kSealBytes> seal{};
  std::size_t sealGot = 0;
  while (sealGot < seal.size()) {
    std::size_t got = 0;
    if (file->Read(seal.data() + sealGot, seal.size() - sealGot, got) != 0 || got == 0) break;
    sealGot += got;
  }
  file->Close();
  if (sealGot != seal.size()) return false;
  if (!std::equal(kSealMagic.begin(), kSealMagic.end(), seal.begin())) return false;
  const std::size_t at = kSealMagic.size();
  const std::uint32_t stored = seal[at] | (seal[at + 1] << 8) | (seal[at + 2] << 16) |
                               (static_cast<std::uint32_t>(seal[at + 3]) << 24);
  return stored == crc;
}

}  // namespace lc
