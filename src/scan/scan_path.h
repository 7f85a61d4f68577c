#pragma once

#include <cstdint>
#include <string_view>

namespace lc {

// The instruction sets the log scan can sort a buffer's bytes with. Plain
// works on every processor; Sse2 and Avx2 (with BMI1, BMI2, LZCNT and
// POPCNT) on x86 processors that have them.
enum class ScanPath : std::uint8_t { Plain, Sse2, Avx2 };

// Whether this processor (and the system, for the AVX registers) can run
// `path`. Asks the processor itself (cpuid), so it holds on every system the
// program is built for.
bool ScanPathSupported(ScanPath path);

// The fastest path this processor can run. The AVX2 path gathers and
// scatters bits (BMI2's pext and pdep) for every line with a colour code,
// which AMD's processors before family 19h (and Hygon's, built on them) run
// as microcode, a hundred times slower: those take the SSE2 path.
ScanPath FastestScanPath();

// Whether a processor of `vendor` (cpuid's twelve characters) and `family`
// (with the extended family added) gathers bits slowly, as above.
bool SlowBitGathering(std::string_view vendor, unsigned family);

}  // namespace lc
