// linecutter_seal FILE
//
// Seals a linked program for its start-up check: finds the seal record (the
// magic word "LCUTSEAL") in the bytes that the program loads read-only, and
// fills in the CRC-32 of those bytes (the file's headers and the record left
// out, in address order) and the flag that marks it sealed. The program
// computes the same CRC over the same bytes as they are mapped in memory.
// Sealing again gives the same file. The file is changed in place (its mode
// and inode stay). The file format is told by its first bytes; ELF is read
// by seal_elf.cpp, a Windows program (PE32+) by seal_pe.cpp, whose values
// that the loader relocates are hashed relative to the image's base, as the
// program hashes them wherever it was loaded. Exit code 0 when sealed; 1
// with a message on standard error when the file cannot be read or written,
// is of no known format, or holds no seal record or more than one; 2 for a
// wrong command line.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/rebased_crc.h"
#include "run/program_seal.h"
#include "seal_image.h"

namespace {

int Fail(const std::string& path, const std::string& what) {
  std::fprintf(stderr, "linecutter_seal: %s: %s\n", path.c_str(), what.c_str());
  return 1;
}

std::optional<lc::seal::ImageLayout> ReadLayout(const std::vector<std::uint8_t>& file,
                                                std::string& error) {
  static constexpr std::uint8_t kElfMagic[] = {0x7F, 'E', 'L', 'F'};
  static constexpr std::uint8_t kPeMagic[] = {'M', 'Z'};
  if (file.size() >= sizeof kElfMagic && std::equal(kElfMagic, kElfMagic + 4, file.begin())) {
    return lc::seal::ReadElfLayout(file, error);
  }
  if (file.size() >= sizeof kPeMagic && std::equal(kPeMagic, kPeMagic + 2, file.begin())) {
    return lc::seal::ReadPeLayout(file, error);
  }
  error = "not a program file of a known format";
  return std::nullopt;
}

// The offsets of every whole seal record inside the covered bytes.
std::vector<std::uint64_t> FindSeals(const std::vector<std::uint8_t>& file,
                                     const std::vector<lc::ByteRange>& covered) {
  std::vector<std::uint64_t> found;
  for (const lc::ByteRange& range : covered) {
    auto at = file.begin() + static_cast<std::ptrdiff_t>(range.start);
    const auto end = file.begin() + static_cast<std::ptrdiff_t>(range.end);
    while ((at = std::search(at, end, lc::kSealMagic.begin(), lc::kSealMagic.end())) != end) {
      const auto offset = static_cast<std::uint64_t>(at - file.begin());
      if (range.end - offset >= lc::kSealRecordBytes) found.push_back(offset);
      ++at;
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: linecutter_seal FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  std::vector<std::uint8_t> file;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, "cannot open");
    file.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail(path, "cannot read");
  }
  std::string error;
  const std::optional<lc::seal::ImageLayout> layout = ReadLayout(file, error);
  if (!layout) return Fail(path, error);
  const std::vector<std::uint64_t> seals = FindSeals(file, layout->covered);
  if (seals.size() != 1) {
    return Fail(
        path, seals.empty() ? "no seal record in its constant data" : "more than one seal record");
  }
  const std::uint64_t seal = seals.front();
  const std::uint32_t crc = lc::RebasedCrc(
      file.data(), lc::WithoutRanges(layout->covered, {{seal, seal + lc::kSealRecordBytes}}),
      layout->relocated, layout->relocationBase);

  // The record as the program reads it (program_seal.h), its padding kept.
  std::uint8_t* record = file.data() + seal;
  for (std::size_t i = 0; i < 4; ++i) {
    record[lc::kSealCrcOffset + i] = static_cast<std::uint8_t>(crc >> (8 * i));
  }
  record[lc::kSealFlagOffset] = lc::kSealSealed;
  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(seal));
  out.write(reinterpret_cast<const char*>(record),
            static_cast<std::streamsize>(lc::kSealRecordBytes));
  out.close();
  if (!out) return Fail(path, "cannot write the seal");
  return 0;
}
