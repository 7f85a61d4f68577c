#pragma once

namespace lc {

// What a failed system call was doing: some error codes mean different
// things on a write than on an open.
enum class FileOperation { Open, Read, Write, Close };

}  // namespace lc
