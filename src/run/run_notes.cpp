#include "run/run_notes.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "io/drive_map.h"

namespace lc {

namespace {

// The first RENEGADE.DAT size of the releases that write no hang-up line:
// 1.25 from its builds of 11 November 2021 on, 1.30 and 1.35.
constexpr std::uint64_t kSilentReleaseFileSize = 11422;

// The directory part of `path`, its separator kept; the drive alone when
// the path has no separator after it.
std::string_view DirectoryOf(std::string_view path) {
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path.substr(0, 2) : path.substr(0, separator + 1);
}

}  // namespace

std::vector<std::string> RunNotes(const ProgramState& state, int exitCode) {
  std::vector<std::string> notes;
  const std::string& unmapped = state.files.LastUnmappedPath();
  if (exitCode != 0 && !unmapped.empty()) {
    const std::string drive = std::string(1, *DriveMap::DriveOf(unmapped)) + ":";
    notes.push_back("linecutter: " + std::string(DirectoryOf(unmapped)) + " is on drive " + drive +
                    ", which is not mapped; run with --drive " + drive + "=DIR\n");
  }
  if (exitCode == 0 && state.bbsFileSize >= kSilentReleaseFileSize &&
      state.tally.NameCount() == 0) {
    notes.push_back("linecutter: this release of the BBS (its RENEGADE.DAT has " +
                    std::to_string(state.bbsFileSize) +
                    " bytes) logs no hang-ups, so the bulletin lists nobody\n");
  }
  return notes;
}

}  // namespace lc
