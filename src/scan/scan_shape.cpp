#include "scan/scan_shape.h"

#include <algorithm>

#include "platform/processor_count.h"

namespace lc {

ScanShape MachineScanShape(std::optional<ScanPath> path) {
  constexpr unsigned kFewestWorkers = 2;
  constexpr unsigned kMostWorkers = 4;
  constexpr unsigned kSpinPolls = 5000;
  const ProcessorFeatures features = ReadProcessorFeatures();
  ScanShape shape;
  shape.kernels = KernelsFor(path.value_or(FastestScanPath(features)), features);
  const unsigned processors = UsableProcessorCount();
  shape.workers = processors <= 1 ? 0 : std::clamp(processors - 2, kFewestWorkers, kMostWorkers);
  if (shape.workers + 2 <= processors) {
    shape.spinPolls = kSpinPolls;
    shape.chunkBytes = 2 * TextFile::kBufferSize;
  }
  return shape;
}

}  // namespace lc
