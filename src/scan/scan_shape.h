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
  unsigned workers = 0;  // scanning threads beside the calling one (and the reader)
  // The fresh bytes of a chunk while the calling thread scans alone, and once
  // the threads run: one read buffer while a chunk is read and scanned by
  // the same processor, more once one reads it and another scans it, so that
  // the handing over costs little beside the scan.
  std::size_t soloChunkBytes = TextFile::kBufferSize;
  std::size_t chunkBytes = 4 * TextFile::kBufferSize;
  // How often a thread of the scan looks again, a processor pause apart,
  // before it sleeps on a wait. Measured over 256 daily logs of 1 MiB, each
  // read and scanned in a few hundred microseconds, about as long as a few
  // sleeping threads take to be woken one after the other: 5000 looks cut
  // the run by a fifth on four and on eight processors, where every thread
  // has one of its own; on two, shared by four threads, the looking kept
  // the others from their work and the run took a third longer (0 there).
  unsigned spinPolls = 0;
  // Workers start once this many bytes of logs have been read in the run.
  std::size_t threadThreshold = 8 * 1024 * 1024;
};

// The shape for this machine: the kernels of `path` (which must run here),
// else of the fastest path its processor runs; on one processor no thread
// of its own, else a scanner for each processor but two (the reader and the
// calling thread, which scans too), at least two and at most four. Past
// four the reader, whose copies land in other processors' caches, is the
// bottleneck and more scanners only wait for it: on eight processors of a
// busy machine, four scanners took a fifth less time than six over logs of
// 128 MiB, and three a fifth less than six over daily logs of 1 MiB (five
// did best over the large logs only while the machine was quiet). Its
// threads spin before they sleep when each has a processor of its own, and
// then take chunks of two read buffers instead of four: on four processors
// that spread a daily log of 1 MiB over the scanners and took an eighth
// less time, while where the threads sleep between chunks (two processors)
// the larger chunks, half as many wake-ups, took a sixth less.
ScanShape MachineScanShape(std::optional<ScanPath> path = std::nullopt);

}  // namespace lc
