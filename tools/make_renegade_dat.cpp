// Writes a RENEGADE.DAT for the sample BBS and the tests: the text directory,
// the log directory and the older log count at the offsets of the layout that
// a file of the given size has, every other byte zero.
//
//   make_renegade_dat OUTPUT --text DIR --log DIR --older N [--size BYTES]
//
// Each DIR is written as given, so a record can name its directories as a
// real BBS does, on its DOS drive (--log 'C:\RENEGADE\LOGS\'). The size
// defaults to 7031 (the older layout); 11392 or more gives the newer layout.
// Bad arguments, or fields that would overlap or not fit in the file, print
// the usage line and exit with 2; a failed write exits with 1.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/bbs_record_layout.h"
#include "io/string_limit.h"

namespace {

constexpr std::uint64_t kLargestFile = 16 * 1024 * 1024;

struct Arguments {
  std::string output;
  std::optional<std::string> text;
  std::optional<std::string> log;
  std::optional<std::uint64_t> older;
  std::uint64_t size = lc::kOlderBbsRecord.recordSize;
};

std::optional<std::uint64_t> ParseNumber(std::string_view digits) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc{} || end != digits.data() + digits.size() || digits.empty()) {
    return std::nullopt;
  }
  return value;
}

std::optional<Arguments> Parse(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-') return std::nullopt;
  Arguments arguments;
  arguments.output = argv[1];
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) return std::nullopt;
    const std::string_view option = argv[i];
    const std::string_view value = argv[i + 1];
    if (option == "--text") {
      arguments.text = std::string(value);
    } else if (option == "--log") {
      arguments.log = std::string(value);
    } else if (option == "--older") {
      arguments.older = ParseNumber(value);
      if (!arguments.older || *arguments.older > 255) return std::nullopt;
    } else if (option == "--size") {
      const std::optional<std::uint64_t> size = ParseNumber(value);
      if (!size || *size > kLargestFile) return std::nullopt;
      arguments.size = *size;
    } else {
      return std::nullopt;
    }
  }
  if (!arguments.text || !arguments.log || !arguments.older) return std::nullopt;
  if (arguments.text->size() > lc::kStringLimit || arguments.log->size() > lc::kStringLimit) {
    return std::nullopt;
  }
  return arguments;
}

// True when each field ends before the next one begins and all end inside the file.
bool FieldsFit(const Arguments& arguments, const lc::BbsRecordLayout& layout) {
  const std::uint64_t textEnd = layout.textDirectoryOffset + 1 + arguments.text->size();
  const std::uint64_t logEnd = layout.logDirectoryOffset + 1 + arguments.log->size();
  return textEnd <= layout.logDirectoryOffset && logEnd <= layout.olderLogCountOffset &&
         layout.olderLogCountOffset < arguments.size;
}

void PutString(std::vector<char>& bytes, std::size_t offset, const std::string& value) {
  bytes[offset] = static_cast<char>(value.size());
  value.copy(&bytes[offset + 1], value.size());
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Arguments> arguments = Parse(argc, argv);
  const lc::BbsRecordLayout& layout =
      lc::BbsRecordLayoutFor(arguments ? arguments->size : lc::kOlderBbsRecord.recordSize);
  if (!arguments || !FieldsFit(*arguments, layout)) {
    std::fputs("usage: make_renegade_dat OUTPUT --text DIR --log DIR --older N [--size BYTES]\n",
               stderr);
    return 2;
  }

  std::vector<char> bytes(arguments->size, '\0');
  PutString(bytes, layout.textDirectoryOffset, *arguments->text);
  PutString(bytes, layout.logDirectoryOffset, *arguments->log);
  bytes[layout.olderLogCountOffset] = static_cast<char>(*arguments->older);

  std::ofstream out(arguments->output, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "make_renegade_dat: cannot write %s\n", arguments->output.c_str());
    return 1;
  }
  return 0;
}
