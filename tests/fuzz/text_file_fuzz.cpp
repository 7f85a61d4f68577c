// Random bytes as a text file, read line by line until the end. The first
// byte chooses how many bytes each read of the file returns, so that buffer
// boundaries fall anywhere. Every line must be at most 255 characters, the
// read must end within one line per byte, and the lines must be those of the
// plain byte-by-byte reading of the line rules below.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fakes/memory_file_system.h"
#include "io/io_state.h"
#include "io/text_file.h"

namespace {

std::vector<std::string> ReferenceLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t i = 0;
  while (i < bytes.size() && bytes[i] != '\x1A') {
    std::string line;
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\x1A') {
      if (line.size() < lc::kStringLimit) line += bytes[i];
      ++i;
    }
    if (i < bytes.size() && bytes[i] == '\r') {
      ++i;
      if (i < bytes.size() && bytes[i] == '\n') ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = data[0] == 0 ? lc::TextFile::kBufferSize : data[0];
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

  lc::MemoryFileSystem files(chunk);
  files.Put("SYSOP.LOG", bytes);
  lc::IoState io;
  lc::TextFile file(files, io);
  file.OpenRead("SYSOP.LOG", lc::Unguarded);
  if (io.Take() != 0) std::abort();

  const std::vector<std::string> expected = ReferenceLines(bytes);
  std::size_t count = 0;
  while (!file.AtEnd(lc::Unguarded)) {
    const std::string line = file.ReadLine(lc::Unguarded);
    if (line.size() > lc::kStringLimit) std::abort();
    if (count >= expected.size() || line != expected[count]) std::abort();
    if (++count > bytes.size()) std::abort();
  }
  if (count != expected.size() || io.Take() != 0) std::abort();
  if (!file.ReadLine(lc::Unguarded).empty()) std::abort();
  file.Close(lc::Unguarded);
  return 0;
}
