#pragma once

#include <cstddef>
#include <optional>

#include "io/text_file.h"
#include "scan/kernels/scan_kernels.h"
#include "shared/scan_path.h"

namespace lc {

// How the log scan goes about its work; the results never depend on it.
struct ScanShape {
  ScanKernels kernels = KernelsFor(ScanPath::Plain, ProcessorFeatures{});
  unsigned workers = 0;  // threads beside the calling one
  // The fresh bytes of a chunk while the calling thread scans alone, and once
  // the workers run. One read buffer each: the chunks held then stay within
  // a processor's own cache, into which the calling thread reads them, and
  // that read is what the workers wait for.
  std::size_t soloChunkBytes = TextFile::kBufferSize;
  std::size_t chunkBytes = TextFile::kBufferSize;
  // Workers start once this many bytes of logs have been read in the run.
  std::size_t threadThreshold = 8 * 1024 * 1024;
};

// The shape for this machine: the kernels of `path` (which must run here),
// else of the fastest path its processor runs, and one worker for each
// usable processor but one (the BBS's own programs run beside the scan), at
// most seven.
ScanShape MachineScanShape(std::optional<ScanPath> path = std::nullopt);

}  // namespace lc
