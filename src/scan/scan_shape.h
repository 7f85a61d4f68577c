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
  // Whether a thread of its own reads the logs once the threads run, else
  // the calling thread reads them between putting chunks together.
  bool readerThread = true;
  // The fresh bytes of a chunk while the calling thread scans alone, and once
  // the threads run: one read buffer while a chunk is read and scanned by
  // the same processor, two once one reads it and another scans it, so that
  // the handing over costs little beside the scan.
  std::size_t soloChunkBytes = TextFile::kBufferSize;
  std::size_t chunkBytes = 2 * TextFile::kBufferSize;
  // How often a thread of the scan looks again, a processor pause apart,
  // before it sleeps on a wait. Measured over 256 daily logs of 1 MiB, each
  // read and scanned in a few hundred microseconds, about as long as a few
  // sleeping threads take to be woken one after the other: 5000 looks cut
  // the run by a fifth on four and on eight processors, and by a seventh on
  // two, where every thread has one of its own; on two processors shared by
  // four threads, the looking kept the others from their work and the run
  // took a third longer. With a busy loop on one of the processors (as a
  // DOS emulator may keep one), looking that offers the processor every 64
  // looks (SpinPoll) took a third to a half less time than pausing alone, on
  // two and on four processors, and as long as it while the processors are
  // the scan's own.
  unsigned spinPolls = 0;
  // Workers start once this many bytes of logs have been read in the run.
  std::size_t threadThreshold = 8 * 1024 * 1024;
};

// The shape for this machine: the kernels of `path` (which must run here),
// else of the fastest path its processor runs, and a thread for each usable
// processor at most, each of which spins before it sleeps. On one processor
// no thread of its own. On two or three, the calling thread reads, with a
// scanner for each other processor: beside a reading thread the threads
// would outnumber the processors, and on two that took a fifth longer over
// every kind of log. From four on, a reading thread and a scanner for each
// processor but two (the reader and the calling thread, which scans too),
// at most four. Past four the reader, whose copies land in other
// processors' caches, is the bottleneck and more scanners only wait for it:
// on eight processors of a busy machine, four scanners took a fifth less
// time than six over logs of 128 MiB, and three a fifth less than six over
// daily logs of 1 MiB (five did best over the large logs only while the
// machine was quiet). On four, the calling thread as the reader took a
// fifth longer over logs of 128 MiB, where it also puts every chunk
// together.
ScanShape MachineScanShape(std::optional<ScanPath> path = std::nullopt);

}  // namespace lc
