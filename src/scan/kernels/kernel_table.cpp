/*
 * Picks the line-finding kernel for a processor. Each table row ties a path to a kernel and a test
 * of the processor's features, and one search over the rows serves every question asked here. The
 * x86 and Neon rows are built only when their macros are defined; the plain row is in every build.
 */
#include "scan/kernels/kernel_list.h"
#include "scan/kernels/scan_kernels.h"

namespace lc {

namespace {

using Needs = bool (*)(const ProcessorFeatures&);

struct Row {
  ScanPath path;
  FindLinesKernel kernel;
  Needs needs;
};

bool Always(const ProcessorFeatures&) {
  return true;
}

#if defined(LINECUTTER_X86_KERNELS)
bool HasSse2(const ProcessorFeatures& features) {
  return features.sse2;
}
bool HasAvx2(const ProcessorFeatures& features) {
  return features.avx2 && features.popcnt;
}
bool HasAvx512(const ProcessorFeatures& features) {
  return features.avx512bw && features.avx512vbmi2 && features.popcnt;
}
#endif

#if defined(LINECUTTER_NEON_KERNELS)
bool HasNeon(const ProcessorFeatures& features) {
  return features.neon;
}
#endif

// Each path's kernels in the order they are preferred. A new instruction
// set is a file of its kernel, its declaration in kernel_list.h, and its
// row here.
constexpr Row kRows[] = {
#if defined(LINECUTTER_X86_KERNELS)
    {ScanPath::Avx512, kernels::FindLinesAvx512, HasAvx512},
    {ScanPath::Avx2, kernels::FindLinesAvx2, HasAvx2},
    {ScanPath::Sse2, kernels::FindLinesSse2, HasSse2},
#endif
#if defined(LINECUTTER_NEON_KERNELS)
    {ScanPath::Neon, kernels::FindLinesNeon, HasNeon},
#endif
    {ScanPath::Plain, kernels::FindLinesPlain, Always},
};

// Null when this build has no row for the path or the processor lacks what its row needs.
const Row* FirstRunning(ScanPath path, const ProcessorFeatures& features) {
  for (const Row& row : kRows) {
    if (row.path == path && row.needs(features)) return &row;
  }
  return nullptr;
}

}  // namespace

bool ScanPathRuns(ScanPath path, const ProcessorFeatures& features) {
  return FirstRunning(path, features) != nullptr;
}

ScanKernels KernelsFor(ScanPath path, const ProcessorFeatures& features) {
  const Row* row = FirstRunning(path, features);
  // The plain row needs nothing, so this second search finds it and row is not null below. The
  // result still carries the path asked for.
  if (row == nullptr) row = FirstRunning(ScanPath::Plain, features);
  return ScanKernels{path, row->kernel};
}

// The paths are listed from the slowest up.
ScanPath FastestScanPath(const ProcessorFeatures& features) {
  ScanPath fastest = ScanPath::Plain;
  for (const ScanPath path : kScanPaths) {
    // A later path that runs replaces an earlier one, so the order of kScanPaths decides.
    if (ScanPathRuns(path, features)) fastest = path;
  }
  return fastest;
}

}  // namespace lc
