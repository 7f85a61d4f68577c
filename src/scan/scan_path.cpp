/*
 * Asks the processor through cpuid which instruction sets it can run and picks the fastest usable
 * path from the answers. The AVX2 path needs both the feature bits and a processor that gathers
 * bits quickly; failing either, the choice falls to SSE2, then to Plain, which is also all that
 * remains on processors other than x86.
 */
#include "scan/scan_path.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace lc {

namespace {

#if defined(__x86_64__) || defined(__i386__)
bool HasAvx2AndBmi2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned kOsxsave = 1u << 27;
  constexpr unsigned kAvx = 1u << 28;
  constexpr unsigned kPopcnt = 1u << 23;
  // OSXSAVE has to be tested before the xgetbv below, which is an invalid instruction where the
  // system has not enabled it.
  if ((ecx & kOsxsave) == 0 || (ecx & kAvx) == 0 || (ecx & kPopcnt) == 0) return false;
  // The system must save the SSE and AVX registers on a task switch (XCR0
  // bits 1 and 2).
  unsigned xcrLow = 0, xcrHigh = 0;
  __asm__ volatile("xgetbv" : "=a"(xcrLow), "=d"(xcrHigh) : "c"(0));
  // Both bits must be set: a value of 0x3 has the SSE bit but not the AVX one, and is refused.
  if ((xcrLow & 0x6) != 0x6) return false;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  constexpr unsigned kAvx2 = 1u << 5;
  constexpr unsigned kBmi1 = 1u << 3;
  constexpr unsigned kBmi2 = 1u << 8;
  if ((ebx & kAvx2) == 0 || (ebx & kBmi1) == 0 || (ebx & kBmi2) == 0) return false;
  // The line loop counts leading zeros with LZCNT (extended leaf, bit 5).
  constexpr unsigned kLzcnt = 1u << 5;
  if (__get_cpuid_count(0x80000001, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ecx & kLzcnt) != 0;
}

// The processor's vendor and family, from cpuid leaves 0 and 1.
bool SlowBitGatheringHere() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_count(0, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  char vendor[12];
  // Leaf 0 gives the vendor's characters in the order EBX, EDX, ECX.
  std::memcpy(vendor, &ebx, 4);
  std::memcpy(vendor + 4, &edx, 4);
  std::memcpy(vendor + 8, &ecx, 4);
  if (__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  unsigned family = (eax >> 8) & 0xF;
  // The extended family counts only when the base field is full: 0xF with 0x8 gives 0x17, and with
  // 0xA gives 0x19.
  if (family == 0xF) family += (eax >> 20) & 0xFF;
  return SlowBitGathering(std::string_view(vendor, sizeof vendor), family);
}

bool HasSse2() {
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (__get_cpuid_count(1, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (edx & (1u << 26)) != 0;
}
#endif

}  // namespace

bool ScanPathSupported(ScanPath path) {
  switch (path) {
    case ScanPath::Plain:
      return true;
    case ScanPath::Sse2:
#if defined(__x86_64__) || defined(__i386__)
      return HasSse2();
#else
      return false;
#endif
    case ScanPath::Avx2:
#if defined(__x86_64__) || defined(__i386__)
      return HasAvx2AndBmi2();
#else
      return false;
#endif
  }
  // Reached only by a value that is none of the enumerators.
  return false;
}

bool SlowBitGathering(std::string_view vendor, unsigned family) {
  constexpr unsigned kZen3Family = 0x19;
  // The vendor is needed as well, since family numbers are each vendor's own: GenuineIntel with
  // family 6 is below 0x19 and yet not slow.
  return (vendor == "AuthenticAMD" || vendor == "HygonGenuine") && family < kZen3Family;
}

ScanPath FastestScanPath() {
#if defined(__x86_64__) || defined(__i386__)
  if (ScanPathSupported(ScanPath::Avx2) && !SlowBitGatheringHere()) return ScanPath::Avx2;
#endif
  if (ScanPathSupported(ScanPath::Sse2)) return ScanPath::Sse2;
  return ScanPath::Plain;
}

}  // namespace lc
