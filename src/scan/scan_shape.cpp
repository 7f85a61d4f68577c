#include "scan/scan_shape.h"

#include <algorithm>

#include "platform/processor_count.h"

namespace lc {

ScanShape MachineScanShape() {
  constexpr unsigned kMostWorkers = 7;
  ScanShape shape;
  shape.path = FastestScanPath();
  shape.workers = std::min(UsableProcessorCount() - 1, kMostWorkers);
  return shape;
}

}  // namespace lc
