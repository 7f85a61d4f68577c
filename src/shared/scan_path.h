#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace lc {

// The instruction sets the log scan's vector stage has kernels for. Plain
// runs everywhere; the others where the processor has them. A run takes the
// fastest one unless LINECUTTER_SCAN_PATH names one (a testing aid).
enum class ScanPath : std::uint8_t { Plain, Sse2, Avx2, Avx512, Neon };

inline constexpr std::string_view kScanPathVariable = "LINECUTTER_SCAN_PATH";

// From the slowest up, on each kind of processor.
inline constexpr ScanPath kScanPaths[] = {ScanPath::Plain, ScanPath::Sse2, ScanPath::Avx2,
                                          ScanPath::Avx512, ScanPath::Neon};

// The name LINECUTTER_SCAN_PATH gives a path by: "plain", "sse2", "avx2", "avx512",
// "neon".
constexpr std::string_view ScanPathName(ScanPath path) {
  switch (path) {
    case ScanPath::Plain:
      return "plain";
    case ScanPath::Sse2:
      return "sse2";
    case ScanPath::Avx2:
      return "avx2";
    case ScanPath::Avx512:
      return "avx512";
    case ScanPath::Neon:
      return "neon";
  }
  return "?";
}

// The path of that name (exactly, in lower case); nothing for any other text.
constexpr std::optional<ScanPath> ScanPathNamed(std::string_view name) {
  for (const ScanPath path : kScanPaths) {
    if (ScanPathName(path) == name) return path;
  }
  return std::nullopt;
}

}  // namespace lc
