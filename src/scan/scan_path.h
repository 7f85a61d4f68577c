#pragma once

#include <cstdint>

namespace lc {

// The instruction sets the log scan can sort a buffer's bytes with. Plain
// works on every processor; Sse2 and Avx2 (with BMI2) on x86 processors
// that have them.
enum class ScanPath : std::uint8_t { Plain, Sse2, Avx2 };

// Whether this processor (and the system, for the AVX registers) can run
// `path`. Asks the processor itself (cpuid), so it holds on every system the
// program is built for.
bool ScanPathSupported(ScanPath path);

// The fastest path this processor can run.
ScanPath FastestScanPath();

}  // namespace lc
