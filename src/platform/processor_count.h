#pragma once

namespace lc {

// How many processors this process may run on (its affinity, so `taskset`
// and container limits count); at least 1.
unsigned UsableProcessorCount();

}  // namespace lc
