#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace lc {

// The process's own services.
class Process {
 public:
  virtual ~Process() = default;
  // Writes `line` as it stands (it carries its own CR LF) to standard output.
  // Returns 0, or the system's code of the failure (system_error.h) when not
  // all of it could be written (a full disk, say).
  virtual int WriteStandardOutputLine(std::string_view line) = 0;
  // Writes `line` as it stands (it carries its own line end) to standard
  // error: the notes that tell a SysOp why a run went as it did.
  virtual void WriteStandardErrorLine(std::string_view line) = 0;
  // CRC-32 (zlib's crc32) of the program's read-only loaded image as mapped in memory: its code and
  // constant data, in address order, without the image's own file and program headers and without
  // the `excludeSize` bytes at `exclude` (the seal itself). nullopt when the image cannot be
  // walked.
  virtual std::optional<std::uint32_t> LoadedImageCrc(const volatile void* exclude,
                                                      std::size_t excludeSize) = 0;
  // Takes over the handlers for the interrupt, terminal and crash signals
  // (the divide error among them); RestoreHandlers puts the previous ones back.
  virtual void InstallHandlers() = 0;
  virtual void RestoreHandlers() = 0;
};

}  // namespace lc
