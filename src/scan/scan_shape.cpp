#include "scan/scan_shape.h"

#include <algorithm>

#include "platform/processor_count.h"

namespace lc {

ScanShape MachineScanShape(std::optional<ScanPath> path) {
  constexpr unsigned kMostWorkers = 7;
  const ProcessorFeatures features = ReadProcessorFeatures();
  ScanShape shape;
  shape.kernels = KernelsFor(path.value_or(FastestScanPath(features)), features);
  shape.workers = std::min(UsableProcessorCount() - 1, kMostWorkers);
  return shape;
}

}  // namespace lc
