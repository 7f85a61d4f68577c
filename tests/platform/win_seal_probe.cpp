// A sealed program in miniature for the start-up check over the loaded
// image: the build seals it with linecutter_seal, and it checks the CRC
// of its image as Windows mapped it against its seal, then the same for a
// second copy of itself that the loader maps as a library: the running
// program's base is taken, so that copy lies elsewhere with its base
// relocations applied (ASLR's case, which wine does not give a program
// itself). wine maps such a copy without applying its relocations; the
// probe then says so and checks only the program. Exit code 0 when what
// was checked matches, 1 when not (printing the figures), 2 when an image
// cannot be walked or the copy not loaded.

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <span>

#include "platform/pe_image_crc.h"
#include "platform/win_loaded_image.h"
#include "run/program_seal.h"

namespace {

// The seal record, laid out as the program's (run/program_seal.h): a
// constant among the hashed ones, read through a volatile view only.
[[gnu::used]] const std::uint8_t kSeal[lc::kSealRecordBytes] = {
    'L', 'C', 'U', 'T', 'S', 'E', 'A', 'L', 0, 0, 0, 0, lc::kSealUnsealed, 0, 0, 0};
// An address that the program keeps in memory: its base relocation tells
// whether a copy was relocated.
const volatile std::uint8_t* const volatile kSealAddress = kSeal;

// The CRC that a sealed record holds, or 0 for one never sealed.
std::uint32_t StoredCrc(const volatile std::uint8_t* seal) {
  if (seal[lc::kSealFlagOffset] != lc::kSealSealed) return 0;
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    crc |= static_cast<std::uint32_t>(seal[lc::kSealCrcOffset + i]) << (8 * i);
  }
  return crc;
}

bool Report(const char* what, const void* base, std::uint32_t stored, std::uint32_t crc) {
  std::printf("%s at %p: seal %08x, image %08x\n", what, base, static_cast<unsigned>(stored),
              static_cast<unsigned>(crc));
  return stored != 0 && crc == stored;
}

}  // namespace

int main() {
  const HMODULE self = ::GetModuleHandleW(nullptr);
  const volatile std::uint8_t* const seal = kSeal;
  const std::optional<std::uint32_t> crc = lc::LoadedPeImageCrc(seal, sizeof kSeal);
  if (!crc) return 2;
  const bool loadedMatches = Report("program", self, StoredCrc(seal), *crc);

  // A file of another name, or the loader hands back the running module.
  wchar_t path[MAX_PATH];
  wchar_t directory[MAX_PATH];
  wchar_t copyPath[MAX_PATH];
  if (::GetModuleFileNameW(nullptr, path, MAX_PATH) == 0 ||
      ::GetTempPathW(MAX_PATH, directory) == 0 ||
      ::GetTempFileNameW(directory, L"lcs", 0, copyPath) == 0 ||
      !::CopyFileW(path, copyPath, FALSE)) {
    return 2;
  }
  const HMODULE copy = ::LoadLibraryExW(copyPath, nullptr, 0);
  if (copy == nullptr || copy == self) {
    ::DeleteFileW(copyPath);
    return 2;
  }
  const auto* base = reinterpret_cast<const std::uint8_t*>(copy);
  const auto rvaOf = [self](const volatile void* address) {
    return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                      reinterpret_cast<std::uintptr_t>(self));
  };
  const std::uint32_t sealRva = rvaOf(kSeal);
  const volatile std::uint8_t* copyKeeps = nullptr;
  std::memcpy(&copyKeeps, base + rvaOf(&kSealAddress), sizeof copyKeeps);
  if (copyKeeps != base + sealRva) {
    std::printf("copy at %p: its relocations were not applied, so it is not checked\n",
                static_cast<const void*>(base));
    ::FreeLibrary(copy);
    ::DeleteFileW(copyPath);
    return loadedMatches ? 0 : 1;
  }
  const std::optional<lc::PeImage> image = lc::ReadPeHeaders(std::span(base, 4096));
  const std::optional<std::uint32_t> copyCrc =
      image ? lc::PeImageCrc(std::span(base, image->sizeOfImage), lc::PeLayout::Mapped, sealRva,
                             sizeof kSeal)
            : std::nullopt;
  const bool copyMatches =
      copyCrc && Report("relocated copy", copy, StoredCrc(base + sealRva), *copyCrc);
  ::FreeLibrary(copy);
  ::DeleteFileW(copyPath);
  if (!copyCrc) return 2;
  return loadedMatches && copyMatches ? 0 : 1;
}
