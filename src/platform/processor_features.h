#pragma once

namespace lc {

// What this processor (and the system, for the wide registers) offers the
// code that has versions for several instruction sets. Asked of the
// processor itself (cpuid on x86), so it holds on every system the program
// is built for; an instruction set of another kind of processor reads as
// absent.
struct ProcessorFeatures {
  bool sse2 = false;
  bool popcnt = false;
  bool avx2 = false;  // the system also saves the AVX registers on a task switch
  // AVX-512's byte operations (BW) and its byte compression (VBMI2); the
  // system also saves the 512-bit and mask registers on a task switch.
  bool avx512bw = false;
  bool avx512vbmi2 = false;
  bool neon = false;
};

ProcessorFeatures ReadProcessorFeatures();

}  // namespace lc
