#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lc {

// Which directory stands for each DOS drive letter of the BBS's paths. A BBS
// that runs under a DOS emulator keeps drive C: in a directory of its own
// (/srv/bbs/c/), and its records name paths on that drive (C:\RENEGADE\LOGS\).
// A letter is mapped explicitly (the command line) or inferred from where
// RENEGADE.DAT was found; an explicit mapping is never replaced.
class DriveMap {
 public:
  // The drive letter (upper case) of a path that begins with a letter and a
  // colon, or nullopt.
  static std::optional<char> DriveOf(std::string_view path);

  // Maps `letter` (either case) to `directory`, used as given. False, and
  // nothing changed, when the letter is mapped explicitly already or is not
  // a letter.
  bool Map(char letter, std::string directory);

  // For the drive of `dosDirectory`, unless it is mapped explicitly: when
  // `bbsDirectory` (absolute, "/" or "\" separated) ends in one or more whole
  // leading directories of `dosDirectory` (compared without regard to
  // case; "." and ".." in `dosDirectory` resolved as Resolve does), the rest
  // of `bbsDirectory` (its beginning, as it is spelled,
  // with its separator) is the drive's root. Of the matches
  // seen for a letter, over every call, the one of most directories wins (the
  // first of them on a tie). A path with no drive, or no leading directory
  // that matches, changes nothing.
  void Infer(std::string_view bbsDirectory, std::string_view dosDirectory);

  // `path` with its drive letter and colon replaced by the drive's
  // directory (one separator between them), its "." and ".." resolved first
  // as DOS resolves them, never above the drive's root (C:\..\ESC\ is
  // C:\ESC\); nullopt when the path has no drive or its drive is not mapped.
  std::optional<std::string> Resolve(std::string_view path) const;

 private:
  struct Drive {
    std::string root;
    bool explicitlyMapped = false;
    std::size_t matchedDirectories = 0;
  };
  std::array<std::optional<Drive>, 26> drives_;
};

}  // namespace lc
