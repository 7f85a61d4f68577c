#pragma once

#include "platform/processor_features.h"
#include "scan/kernels/line_spans.h"
#include "shared/scan_path.h"

namespace lc {

// The vector stage's kernels: the only code of the log scan written for an
// instruction set (FindLinesKernel says what each does). Each instruction
// set has a file of its own in this folder, built for that set alone; the
// table in kernel_table.cpp names every kernel with the path it serves and
// what it needs of the processor, and a run takes its kernel from it once.
struct ScanKernels {
  ScanPath path;
  FindLinesKernel findLines;
};

// Whether the program has a kernel of `path` for this kind of processor and
// the processor runs it.
bool ScanPathRuns(ScanPath path, const ProcessorFeatures& features);

// The kernels of `path`, which must run: the first of the path's own that
// the processor runs.
ScanKernels KernelsFor(ScanPath path, const ProcessorFeatures& features);

// The fastest path that runs here.
ScanPath FastestScanPath(const ProcessorFeatures& features);

}  // namespace lc
