/*
 * Fits the scan's kernels, thread count and waiting to the processor it runs on.
 */
#include "scan/scan_shape.h"

#include <algorithm>

#include "platform/processor_count.h"

namespace lc {

ScanShape MachineScanShape(std::optional<ScanPath> path) {
  constexpr unsigned kMostWorkers = 7;
  constexpr unsigned kSpinPolls = 5000;
  constexpr unsigned kMostWorkersWithTheCallerScanning = 4;
  const ProcessorFeatures features = ReadProcessorFeatures();
  ScanShape shape;
  shape.kernels = KernelsFor(path.value_or(FastestScanPath(features)), features);
  const unsigned processors = UsableProcessorCount();
  // The test for one or none keeps the unsigned subtraction from wrapping at 0. Four processors
  // give 3 workers, sixteen give 7.
  shape.workers = processors <= 1 ? 0 : std::min(processors - 1, kMostWorkers);
  shape.spinPolls = kSpinPolls;
  shape.callerScans = shape.workers <= kMostWorkersWithTheCallerScanning;
  return shape;
}

}  // namespace lc
