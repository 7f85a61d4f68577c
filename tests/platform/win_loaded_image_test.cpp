/*
 * Checks that the CRC of a PE image in memory equals that of the same program's file on disk. The
 * test executable is its own subject: its file is read back and hashed in file layout, then
 * compared with the loaded module and with a copy that MappedCopy lays out and relocates by hand.
 * Both sides leave out kExcluded, found by its RVA, which holds at any base. Later tests flip
 * bytes of the copy to show what the CRC covers, then pass input that is no whole image.
 */
#include "platform/win_loaded_image.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/pe_image_crc.h"

namespace lc {
namespace {

// Stands in for the seal: the bytes a check leaves out, here among the
// constants that are hashed.
const char kExcluded[16] = "left out";

std::vector<std::uint8_t> OwnFile() {
  wchar_t path[MAX_PATH];
  const DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  EXPECT_GT(length, 0u);
  std::ifstream in(std::filesystem::path(std::wstring(path, length)), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t RvaOf(const volatile void* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address) -
                                    reinterpret_cast<std::uintptr_t>(::GetModuleHandleW(nullptr)));
}

// The file laid out as a loader lays it out at the address of the copy's
// first byte: headers and sections at their addresses, every DIR64 base
// relocation moved by the distance from the preferred base.
struct MappedCopy {
  explicit MappedCopy(const std::vector<std::uint8_t>& file) {
    const std::optional<PeImage> image = ReadPeHeaders(file);
    EXPECT_TRUE(image.has_value());
    // The zero fill stands for memory that no bytes of the file cover, such as the gaps between
    // sections.
    bytes.assign(image->sizeOfImage, 0);
    std::memcpy(bytes.data(), file.data(), image->sizeOfHeaders);
    for (const PeSection& section : image->sections) {
      std::memcpy(bytes.data() + section.rva, file.data() + section.fileOffset, section.size);
    }
    // Unsigned, so a copy below the preferred base wraps and the addition wraps back: base
    // 0x140000000 and copy 0x20000000 give 0xFFFFFFFEE0000000, which turns 0x140001000 into
    // 0x20001000.
    const std::uint64_t delta = reinterpret_cast<std::uintptr_t>(bytes.data()) - image->imageBase;
    for (std::uint32_t at = image->relocationRva;
         at + 8 <= image->relocationRva + image->relocationSize;) {
      std::uint32_t page = 0;
      std::uint32_t size = 0;
      std::memcpy(&page, bytes.data() + at, 4);
      std::memcpy(&size, bytes.data() + at + 4, 4);
      // The block's size counts its own 8-byte header, so a size of 12 leaves two entries, at
      // offsets 8 and 10.
      for (std::uint32_t entry = at + 8; entry + 2 <= at + size; entry += 2) {
        std::uint16_t value = 0;
        std::memcpy(&value, bytes.data() + entry, 2);
        // The top four bits are the type and the low twelve the offset in the page: 0xA123 is type
        // 10 at 0x123. Padding entries have another type and are passed over.
        if ((value >> 12) != IMAGE_REL_BASED_DIR64) continue;
        std::uint64_t target = 0;
        std::memcpy(&target, bytes.data() + page + (value & 0xFFF), 8);
        target += delta;
        std::memcpy(bytes.data() + page + (value & 0xFFF), &target, 8);
        ++relocated;
      }
      at += size;
    }
  }

  std::optional<std::uint32_t> Crc() const {
    return PeImageCrc(bytes, PeLayout::Mapped, RvaOf(kExcluded), sizeof kExcluded);
  }

  // The relocated addresses point into this very buffer, so it must not be reallocated once the
  // constructor has run.
  std::vector<std::uint8_t> bytes;
  int relocated = 0;
};

std::optional<std::uint32_t> FileCrc(const std::vector<std::uint8_t>& file) {
  return PeImageCrc(file, PeLayout::File, RvaOf(kExcluded), sizeof kExcluded);
}

TEST(WinLoadedImageTest, TheRunningImageGivesTheCrcOfItsFile) {
  const std::vector<std::uint8_t> file = OwnFile();
  const std::optional<std::uint32_t> loaded = LoadedPeImageCrc(kExcluded, sizeof kExcluded);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded, FileCrc(file));
}

TEST(WinLoadedImageTest, ACopyRelocatedToAnotherBaseGivesTheSameCrc) {
  const std::vector<std::uint8_t> file = OwnFile();
  const MappedCopy copy(file);
  ASSERT_GT(copy.relocated, 0) << "a program with base relocations";
  // Two empty results would compare equal, so one side must be known to hold a CRC.
  ASSERT_TRUE(FileCrc(file).has_value());
  EXPECT_EQ(copy.Crc(), FileCrc(file));
}

TEST(WinLoadedImageTest, AChangedByteOfCodeChangesTheCrc) {
  const std::vector<std::uint8_t> file = OwnFile();
  MappedCopy copy(file);
  const PeSection code = ReadPeHeaders(file)->sections.front();
  ASSERT_TRUE(code.hashed);
  copy.bytes[code.rva + code.size / 2] ^= 0x01;
  EXPECT_NE(copy.Crc(), FileCrc(file));
}

TEST(WinLoadedImageTest, WritableDataDebuggingSectionsAndTheExcludedBytesAreNotHashed) {
  const std::vector<std::uint8_t> file = OwnFile();
  MappedCopy copy(file);
  const std::optional<PeImage> image = ReadPeHeaders(file);
  for (const PeSection& section : image->sections) {
    // The relocations are read, if not hashed.
    const bool relocations = section.rva == image->relocationRva;
    if (!section.hashed && !relocations && section.size > 0) copy.bytes[section.rva] ^= 0xFF;
  }
  copy.bytes[RvaOf(kExcluded)] ^= 0xFF;
  EXPECT_EQ(copy.Crc(), FileCrc(file));
}

TEST(WinLoadedImageTest, AnythingButAPeImageCannotBeWalked) {
  const std::vector<std::uint8_t> notAnImage(4096, 'x');
  EXPECT_EQ(PeImageCrc(notAnImage, PeLayout::File, 0, 0), std::nullopt);
  std::vector<std::uint8_t> cut = OwnFile();
  // The headers stay whole and only 100 bytes of the first section remain, so the refusal has to
  // come from the section's missing data.
  cut.resize(ReadPeHeaders(cut)->sections.front().fileOffset + 100);
  EXPECT_EQ(PeImageCrc(cut, PeLayout::File, 0, 0), std::nullopt);
}

}  // namespace
}  // namespace lc
