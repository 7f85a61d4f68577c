/*
 * Turns the state left by a finished run into lines for standard error. RunNotes tests the exit
 * code, the tally, the dropped names and the terminal's size one after the other and appends a
 * note for each finding, so several can appear together and their order is fixed. The helpers only
 * build text from what they are given, and the state is read, not changed.
 */
#include "run/run_notes.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "io/drive_map.h"
#include "scan/log_scanner.h"

namespace lc {

namespace {

// The first RENEGADE.DAT size of the releases that write no hang-up line:
// 1.25 from its builds of 11 November 2021 on, 1.30 and 1.35.
constexpr std::uint64_t kSilentReleaseFileSize = 11422;

// The directory part of `path`, its separator kept; the drive alone when
// the path has no separator after it.
std::string_view DirectoryOf(std::string_view path) {
  // Either separator counts: "C:\BBS\A.LOG" gives "C:\BBS\", while "C:A.LOG" has none and gives
  // "C:".
  const std::size_t separator = path.find_last_of("\\/");
  return separator == std::string_view::npos ? path.substr(0, 2) : path.substr(0, separator + 1);
}

// Names as the bulletin lists them: quoted, blanks kept.
std::string Quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

std::string DroppedNamesNote(const DroppedNames& dropped) {
  std::string names;
  for (const std::string& name : dropped.FirstNames()) {
    if (!names.empty()) names += ", ";
    names += Quoted(name);
  }
  // FirstNames() may hold fewer names than were dropped: with 12 dropped and 5 held, the list ends
  // in " and 7 more". The test also keeps the subtraction from going below zero.
  if (dropped.Names() > dropped.FirstNames().size()) {
    names += " and " + std::to_string(dropped.Names() - dropped.FirstNames().size()) + " more";
  }
  const std::uint64_t hangups = dropped.Hangups();
  return "linecutter: the bulletin lists at most 25 names, so " + std::to_string(hangups) +
         (hangups == 1 ? " hang-up" : " hang-ups") + " under " + std::to_string(dropped.Names()) +
         (dropped.Names() == 1 ? " further name was" : " further names were") +
         " left out: " + names + "\n";
}

// The counted names that longer ones were cut to, or "" when none was.
std::string CutNamesNote(const HangupTally& tally) {
  std::string names;
  int count = 0;
  for (int slot = 0; slot < tally.nameCount; ++slot) {
    const std::string& name = tally.slots[static_cast<std::size_t>(slot)].name;
    if (!NameWasCut(name)) continue;
    if (!names.empty()) names += ", ";
    names += Quoted(name);
    ++count;
  }
  // The empty result tells RunNotes that there is nothing to add.
  if (count == 0) return {};
  return "linecutter: " + std::string(count == 1 ? "a name" : "names") +
         " longer than 20 characters " + (count == 1 ? "was" : "were") +
         " cut to 20 and counted so: " + names + "\n";
}

}  // namespace

std::vector<std::string> RunNotes(const ProgramState& state, int exitCode) {
  std::vector<std::string> notes;
  const std::string& unmapped = state.files.LastUnmappedPath();
  if (exitCode != 0 && !unmapped.empty()) {
    // The dereference relies on the unmapped path having a drive letter.
    const std::string drive = std::string(1, *DriveMap::DriveOf(unmapped)) + ":";
    notes.push_back("linecutter: " + std::string(DirectoryOf(unmapped)) + " is on drive " + drive +
                    ", which is not mapped; run with --drive " + drive + "=DIR\n");
  }
  if (exitCode == 0 && state.bbsFileSize >= kSilentReleaseFileSize && state.tally.nameCount == 0) {
    notes.push_back("linecutter: this release of the BBS (its RENEGADE.DAT has " +
                    std::to_string(state.bbsFileSize) +
                    " bytes) logs no hang-ups, so the bulletin lists nobody\n");
  }
  if (exitCode == 0 && state.droppedNames.Hangups() != 0) {
    notes.push_back(DroppedNamesNote(state.droppedNames));
  }
  // The note is built whatever the exit code, but added only after a complete run.
  if (std::string note = CutNamesNote(state.tally); exitCode == 0 && !note.empty()) {
    notes.push_back(std::move(note));
  }
  const Terminal& terminal = state.platform.terminal;
  // No exit code is tested here, so a stopped run gets this note too. One short dimension is
  // enough: 132 columns by 24 rows gives it.
  if (const TerminalSize size = terminal.Size();
      terminal.Attached() && (size.rows < kScreenRows || size.columns < kScreenColumns)) {
    notes.push_back("linecutter: the terminal has " + std::to_string(size.columns) +
                    " columns and " + std::to_string(size.rows) +
                    " rows, but the screen needs 80 x 25: part of it was not shown\n");
  }
  return notes;
}

}  // namespace lc
