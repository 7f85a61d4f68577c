/*
 * Works in two stages: a dl_iterate_phdr callback gathers the address ranges to check and those to
 * skip into an ImageWalk, then the CRC runs over the first set less the second. Ranges are
 * absolute addresses with an exclusive end.
 */
#include "platform/posix_loaded_image.h"

#include <link.h>

#include <algorithm>
#include <vector>

#include "platform/byte_ranges.h"
#include "platform/crc32.h"

namespace lc {

namespace {

struct ImageWalk {
  std::vector<ByteRange> covered;
  std::vector<ByteRange> excluded;
  bool found = false;
};

// Called for the main program first; gathers its read-only segments and
// stops the walk there.
int GatherMainProgram(dl_phdr_info* info, std::size_t, void* data) {
  auto& walk = *static_cast<ImageWalk*>(data);
  const auto base = static_cast<std::uint64_t>(info->dlpi_addr);
  std::vector<const ElfW(Phdr)*> loads;
  for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& header = info->dlpi_phdr[i];
    if (header.p_type != PT_LOAD) continue;
    if (header.p_offset == 0) {
      // The ELF header sits at the start of the segment mapped from offset 0.
      walk.excluded.push_back({base + header.p_vaddr, base + header.p_vaddr + sizeof(ElfW(Ehdr))});
    }
    // Writable segments are left out because their bytes can change while the program runs.
    if ((header.p_flags & PF_W) == 0) loads.push_back(&header);
  }
  // The CRC depends on byte order, so the segments are put in ascending address order.
  std::sort(loads.begin(), loads.end(),
            [](const ElfW(Phdr) * a, const ElfW(Phdr) * b) { return a->p_vaddr < b->p_vaddr; });
  for (const ElfW(Phdr) * header : loads) {
    // p_filesz, not p_memsz: a zero-filled tail has no bytes in the file.
    walk.covered.push_back({base + header->p_vaddr, base + header->p_vaddr + header->p_filesz});
  }
  // dlpi_phdr is already a run-time address, so base is not added here.
  const auto headers = reinterpret_cast<std::uintptr_t>(info->dlpi_phdr);
  walk.excluded.push_back({headers, headers + info->dlpi_phnum * sizeof(ElfW(Phdr))});
  walk.found = !walk.covered.empty();
  // A nonzero result ends dl_iterate_phdr, so shared libraries are never visited.
  return 1;
}

}  // namespace

std::optional<std::uint32_t> LoadedImageCrcOfThisProgram(const volatile void* exclude,
                                                         std::size_t excludeSize) {
  ImageWalk walk;
  dl_iterate_phdr(GatherMainProgram, &walk);
  if (!walk.found) return std::nullopt;
  const auto seal = reinterpret_cast<std::uintptr_t>(exclude);
  walk.excluded.push_back({seal, seal + excludeSize});
  std::uint32_t crc = 0;
  for (const ByteRange& part : WithoutRanges(walk.covered, walk.excluded)) {
    const auto* bytes =
        reinterpret_cast<const std::uint8_t*>(static_cast<std::uintptr_t>(part.start));
    // Each part continues from the previous value, which makes one CRC over all parts; a part from
    // 100 to 120 adds 20 bytes.
    crc = UpdateCrc32(crc, bytes, static_cast<std::size_t>(part.end - part.start));
  }
  return crc;
}

}  // namespace lc
