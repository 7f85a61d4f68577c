#pragma once

#include <cstddef>

#include "io/text_file.h"
#include "scan/scan_path.h"

namespace lc {

// How the log scan goes about its work; the results never depend on it.
struct ScanShape {
  ScanPath path = ScanPath::Plain;
  unsigned workers = 0;  // threads beside the calling one
  // The fresh bytes of a chunk while the calling thread scans alone, and once
  // the workers run.
  std::size_t soloChunkBytes = TextFile::kBufferSize;
  std::size_t chunkBytes = 2 * TextFile::kBufferSize;
  // Workers start once this many bytes of logs have been read in the run.
  std::size_t threadThreshold = 8 * 1024 * 1024;
};

// The shape for this machine: the fastest path its processor runs, and one
// worker for each usable processor but one (the BBS's own programs run
// beside the scan), at most seven.
ScanShape MachineScanShape();

}  // namespace lc
