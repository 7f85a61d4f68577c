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
  unsigned workers = 0;  // scanning threads beside the calling one
  // The fresh bytes of a chunk while the calling thread scans alone, and
  // once the threads run, where a scanner reads and scans each chunk itself
  // (in reads of at most one read buffer, which a chunk of fewer bytes
  // makes smaller).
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
  // Whether the calling thread, which plans, joins and reports alone, also
  // scans chunks from the queue while the slot whose turn it is is not
  // scanned yet; if not, only those beyond one for each scanner, which the
  // scanners, slowed by other work on the processors, leave, and those whose
  // reads the next log's opening waits for while every scanner is at work
  // (over daily logs of 1 MiB on eight processors, a tenth of the run's
  // time was spent so waiting). On a few processors its share of the
  // scanning counts; on many, each chunk it scans holds up the reports
  // while the scanners, the ring full, wait for them.
  bool callerScans = true;
  // Workers start once this many bytes of logs have been read in the run.
  std::size_t threadThreshold = 8 * 1024 * 1024;
};

// The shape for this machine: the kernels of `path` (which must run here),
// else of the fastest path its processor runs, and a scanner for each usable
// processor but the calling thread's, at most seven, each of which spins
// before it sleeps. On one processor no thread of its own. Each scanner
// reads its own chunks, so more of them read faster until the page cache's
// copies fill the memory's bandwidth: on eight processors of a busy
// machine, seven scanners took a tenth less time than four over daily logs
// of 1 MiB and a sixth less over logs of 1 GiB; a scanner for every
// processor, the calling thread's too, took a third longer on two and a
// fifth longer on eight, where the calling thread, which plans, joins and
// reports, then waits for a processor. Chunks of 256 KiB took a fifth longer
// than those of 128 KiB over the daily logs on four and eight, whose logs
// are then only four chunks each; 64 KiB did no better than 128 KiB. The
// calling thread scans chunks too while there are at most four scanners:
// without it a run took a sixth longer on four and on five processors and
// nearly twice as long on two; on six it made no difference; on eight, a
// calling thread that scanned none took a sixth less time over every kind
// of log, and one that scanned only a backlog beyond one chunk a scanner
// took as long as one that scanned whenever it waited, with two of the
// eight processors kept busy by other work.
ScanShape MachineScanShape(std::optional<ScanPath> path = std::nullopt);

}  // namespace lc
