#include "scan/scan_shape.h"

#include <algorithm>

#include "platform/processor_count.h"

namespace lc {

ScanShape MachineScanShape(std::optional<ScanPath> path) {
  constexpr unsigned kFewestReaderProcessors = 4;
  constexpr unsigned kMostWorkers = 4;
  constexpr unsigned kSpinPolls = 5000;
  const ProcessorFeatures features = ReadProcessorFeatures();
  ScanShape shape;
  shape.kernels = KernelsFor(path.value_or(FastestScanPath(features)), features);
  const unsigned processors = UsableProcessorCount();
  shape.readerThread = processors >= kFewestReaderProcessors;
  if (processors <= 1) {
    shape.workers = 0;
  } else if (!shape.readerThread) {
    shape.workers = processors - 1;
  } else {
    shape.workers = std::min(processors - 2, kMostWorkers);
  }
  shape.spinPolls = kSpinPolls;
  return shape;
}

}  // namespace lc
