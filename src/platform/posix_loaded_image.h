#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace lc {

// CRC-32 of this program's read-only loaded image as mapped in memory, found
// with dl_iterate_phdr: the file bytes of every loadable segment that is not
// writable, in address order, without the ELF header, the program headers
// and the `excludeSize` bytes at `exclude`. Relocation never writes those
// segments, so the bytes are the file's own, and no file is read: a program
// that may only be executed (mode 711) can check itself. nullopt when the
// image cannot be walked.
std::optional<std::uint32_t> LoadedImageCrcOfThisProgram(const volatile void* exclude,
                                                         std::size_t excludeSize);

}  // namespace lc
