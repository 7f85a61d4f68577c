#include "platform/processor_features.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace lc {

namespace {

#if defined(__x86_64__) || defined(__i386__)
struct CpuidLeaf {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
};

bool Cpuid(unsigned leaf, CpuidLeaf& out) {
  return __get_cpuid_count(leaf, 0, &out.eax, &out.ebx, &out.ecx, &out.edx) != 0;
}

bool Bit(unsigned word, unsigned bit) {
  return ((word >> bit) & 1u) != 0;
}

// The registers the system saves on a task switch (XCR0).
unsigned SavedRegisters() {
  unsigned low = 0, high = 0;
  __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
  return low;
}
constexpr unsigned kSseAndAvx = 0x6u;     // bits 1 and 2
constexpr unsigned kAvx512State = 0xE0u;  // bits 5 to 7: the mask and the 512-bit registers

ProcessorFeatures ReadX86Features() {
  ProcessorFeatures features;
  CpuidLeaf vendorLeaf;
  CpuidLeaf leaf1;
  if (!Cpuid(0, vendorLeaf) || !Cpuid(1, leaf1)) return features;
  features.sse2 = Bit(leaf1.edx, 26);
  features.popcnt = Bit(leaf1.ecx, 23);
  const bool xsave = Bit(leaf1.ecx, 27);  // OSXSAVE: XCR0 can be read
  const unsigned saved = xsave ? SavedRegisters() : 0;
  const bool avx = Bit(leaf1.ecx, 28) && (saved & kSseAndAvx) == kSseAndAvx;
  CpuidLeaf leaf7;
  if (vendorLeaf.eax >= 7 && Cpuid(7, leaf7)) {
    features.avx2 = avx && Bit(leaf7.ebx, 5);
    const bool avx512 =
        avx && (saved & kAvx512State) == kAvx512State && Bit(leaf7.ebx, 16);  // AVX512F
    features.avx512bw = avx512 && Bit(leaf7.ebx, 30);
    features.avx512vbmi2 = avx512 && Bit(leaf7.ecx, 6);
  }
  return features;
}
#endif

}  // namespace

ProcessorFeatures ReadProcessorFeatures() {
#if defined(__x86_64__) || defined(__i386__)
  return ReadX86Features();
#elif defined(__aarch64__)
  ProcessorFeatures features;
  features.neon = true;  // every 64-bit Arm processor has it
  return features;
#else
  return {};
#endif
}

}  // namespace lc
