// linecutter_seal FILE
//
// Seals a program file for its start-up check: appends the magic word and
// the little-endian CRC-32 of every byte before it. A file that already ends
// with a seal (the magic word twelve bytes from its end) has that seal
// removed first, whether it still matches or not, so that sealing twice
// gives the same file as sealing once and a file always carries the seal of
// its present bytes. The file is changed in place (its mode and inode stay).
// Exit code 0 when sealed; 1 with a message on standard error when the file
// cannot be read or written; 2 for a wrong command line.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "run/program_seal.h"

namespace {

bool EndsWithSeal(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() < lc::kSealBytes) return false;
  const auto magic = bytes.end() - static_cast<std::ptrdiff_t>(lc::kSealBytes);
  return std::equal(lc::kSealMagic.begin(), lc::kSealMagic.end(), magic);
}

int Fail(const std::string& path, const char* what) {
  std::fprintf(stderr, "linecutter_seal: %s: %s\n", path.c_str(), what);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: linecutter_seal FILE\n");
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
  std::size_t body = bytes.size();
  if (EndsWithSeal(bytes)) body -= lc::kSealBytes;
  const std::uint32_t crc = lc::UpdateCrc32(0, bytes.data(), body);

  std::string seal(lc::kSealMagic);
  for (int shift = 0; shift < 32; shift += 8) seal += static_cast<char>((crc >> shift) & 0xFF);

  std::error_code error;
  std::filesystem::resize_file(path, body, error);
  if (error) return Fail(path, "cannot cut the old seal");
  std::ofstream out(path, std::ios::binary | std::ios::app);
  out.write(seal.data(), static_cast<std::streamsize>(seal.size()));
  out.close();
  if (!out) return Fail(path, "cannot write the seal");
  return 0;
}
