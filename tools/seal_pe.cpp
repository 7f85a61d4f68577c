// linecutter_seal_pe FILE
//
// Seals a Windows program (PE32+) for its start-up check over the loaded
// image: finds the seal record, the magic word "LCUTSEAL" and four bytes
// after it, in the sections' data (GCC puts a volatile constant among the
// writable data on Windows, which the check does not hash; in a hashed
// section the record is left out), and writes there the little-endian
// CRC-32 of the hashed sections (pe_image_crc.h) as the file holds them.
// The CRC never covers the record, so sealing twice gives the same file as
// sealing once. The file is changed in place. Exit code 0 when sealed; 1
// with a message on standard error when the file cannot be read or
// written, is no PE32+ image, or holds the magic word in its sections other
// than once; 2 for a wrong command line.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pe_image_crc.h"

namespace {

constexpr std::string_view kSealMagic = "LCUTSEAL";
constexpr std::size_t kSealBytes = kSealMagic.size() + 4;

int Fail(const std::string& path, const char* what) {
  std::fprintf(stderr, "linecutter_seal_pe: %s: %s\n", path.c_str(), what);
  return 1;
}

// The file offsets of the magic word inside the sections, with room for the CRC after it.
std::vector<std::size_t> FindRecords(const std::vector<std::uint8_t>& bytes,
                                     const lc::PeImage& image) {
  std::vector<std::size_t> found;
  for (const lc::PeSection& section : image.sections) {
    const std::size_t begin = std::min<std::size_t>(section.fileOffset, bytes.size());
    const std::size_t end = std::min<std::size_t>(begin + section.size, bytes.size());
    auto from = bytes.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto to = bytes.begin() + static_cast<std::ptrdiff_t>(end);
    for (;;) {
      from = std::search(from, to, kSealMagic.begin(), kSealMagic.end());
      if (from == to) break;
      const auto at = static_cast<std::size_t>(from - bytes.begin());
      if (at + kSealBytes <= end) found.push_back(at);
      ++from;
    }
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: linecutter_seal_pe FILE\n");
    return 2;
  }
  const std::string path = argv[1];
  std::vector<std::uint8_t> bytes;
  {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail(path, "cannot open");
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return Fail(path, "cannot read");
  }
  const std::optional<lc::PeImage> image = lc::ReadPeHeaders(bytes);
  if (!image) return Fail(path, "not a PE32+ image");
  const std::vector<std::size_t> records = FindRecords(bytes, *image);
  if (records.size() != 1) return Fail(path, "no single seal record in the sections");
  const std::optional<std::uint32_t> rva = lc::PeRvaOfFileOffset(*image, records.front());
  if (!rva) return Fail(path, "seal record outside the sections");
  const std::optional<std::uint32_t> crc =
      lc::PeImageCrc(bytes, lc::PeLayout::File, *rva, kSealBytes);
  if (!crc) return Fail(path, "cannot walk the image");

  std::fstream out(path, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(records.front() + kSealMagic.size()));
  for (int shift = 0; shift < 32; shift += 8) out.put(static_cast<char>((*crc >> shift) & 0xFF));
  out.close();
  if (!out) return Fail(path, "cannot write the seal");
  return 0;
}
