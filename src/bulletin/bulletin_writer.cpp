#include "bulletin/bulletin_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bulletin/bulletin_lines.h"
#include "io/fault_places.h"
#include "io/file_name.h"
#include "io/replacing_file_system.h"
#include "io/text_file.h"
#include "shared/alerts.h"
#include "shared/program_state.h"
#include "shared/run_files.h"

namespace lc {

namespace {

constexpr std::string_view kOpenFailureMessage =
    "Unable to create Bulletin file. Check PATH in config!";

[[noreturn]] void StopAtOpening(ProgramState& state) {
  Siren(state.console);
  state.console.WriteLine(kOpenFailureMessage);
  StopProgram(1);
}

// A tested opening: any error, its own or one left pending before it, stops the run.
void StopIfOpeningFailed(ProgramState& state) {
  if (TakeIoError(state.io) != 0) StopAtOpening(state);
}

// The files of the run that a bulletin must never be written over.
std::vector<std::string> FilesOfTheRun(const ProgramState& state) {
  std::vector<std::string> files{std::string(kSettingsFileName), std::string(kTallyFileName),
                                 state.settings.bbsDirectory + std::string(kBbsConfigFileName)};
  for (int index = 0; index <= state.bbsPaths.olderLogCount; ++index) {
    files.push_back(state.bbsPaths.logDirectory + LogFileName(index));
  }
  return files;
}

// A path as the file system finds it, and the file it finally names, if any.
struct FoundPath {
  std::string canonical;
  std::optional<FileIdentity> identity;
};

FoundPath Find(FileSystem& files, std::string_view path) {
  return {files.CanonicalPath(path), files.IdentityOf(path)};
}

// Two paths reach one file: the same path, or (links followed) the same file.
bool SameFile(const FoundPath& a, const FoundPath& b) {
  return a.canonical == b.canonical || (a.identity && a.identity == b.identity);
}

// True when both bulletins can be written as two files of their own: each
// path is a regular file or nothing yet, the two reach different files, and
// neither reaches a file of the run, through a link or not.
bool BulletinPathsUsable(ProgramState& state, std::string_view ans, std::string_view msg) {
  FileSystem& files = state.platform.files;
  if (files.KindOf(ans) == PathKind::Other || files.KindOf(msg) == PathKind::Other) return false;
  const FoundPath ansFound = Find(files, ans);
  const FoundPath msgFound = Find(files, msg);
  if (SameFile(ansFound, msgFound)) return false;
  for (const std::string& other : FilesOfTheRun(state)) {
    const FoundPath otherFound = Find(files, CutFileName(other));
    if (SameFile(otherFound, ansFound) || SameFile(otherFound, msgFound)) return false;
  }
  return true;
}

// Reads one name line and one count line and writes the entry line of both
// bulletins, piece by piece, each piece to the .ANS before the .MSG.
void WriteEntry(TextFile& tally, TextFile& ans, TextFile& msg) {
  const IoCheck readTally = Guarded(FaultPlace::BulletinReadTally);
  const IoCheck writeAns = Guarded(FaultPlace::BulletinWriteAns);
  const IoCheck writeMsg = Guarded(FaultPlace::BulletinWriteMsg);
  std::string current = tally.ReadLine(readTally);
  const auto nameLength = static_cast<int>(current.size());
  ans.Write(kAnsEntryLeft, writeAns);
  msg.Write(kMsgEntryLeft, writeMsg);
  ans.Write(" " + current, writeAns);
  msg.Write(" " + current, writeMsg);

  // At the end of the file this reads "", the count of a name without one.
  current = tally.ReadLine(readTally);
  const std::string suffix(PluralSuffix(current));
  // Each digit past the first takes a column of the padding, so the frame
  // stays in its column whenever name and count fit. A line holds at most
  // 255 characters, so the count fits.
  const auto padCount =
      static_cast<std::int16_t>(kNameField - nameLength - (static_cast<int>(current.size()) - 1));
  ans.Write(std::string(kAnsCountLead) + current + std::string(kAnsCountTrail) + suffix, writeAns);
  msg.Write(std::string(kMsgCountLead) + current + suffix, writeMsg);
  for (std::int16_t pad = 0; pad < padCount; ++pad) {
    ans.Write(" ", writeAns);
    msg.Write(" ", writeMsg);
  }
  ans.WriteLine(kAnsEntryRight, writeAns);
  msg.WriteLine(kMsgEntryRight, writeMsg);
}

}  // namespace

void BulletinWriter(ProgramState& state) {
  // Declared before the files written through it: its destruction, after
  // theirs, removes the new files of a run that ends before both are in place.
  ReplacingFileSystem replacing(state.platform.files);
  TextFile tally(state.platform.files, state.io);
  TextFile ans(replacing, state.io);
  TextFile msg(replacing, state.io);
  const std::string ansPath(CutFileName(state.settings.bulletinName + ".ANS"));
  const std::string msgPath(CutFileName(state.settings.bulletinName + ".MSG"));

  tally.OpenRead(kTallyFileName, Tested);
  StopIfOpeningFailed(state);
  if (!BulletinPathsUsable(state, ansPath, msgPath)) StopAtOpening(state);
  ans.Create(ansPath, Tested);
  StopIfOpeningFailed(state);
  msg.Create(msgPath, Tested);
  StopIfOpeningFailed(state);

  const IoCheck writeAns = Guarded(FaultPlace::BulletinWriteAns);
  const IoCheck writeMsg = Guarded(FaultPlace::BulletinWriteMsg);
  for (const std::string& line : AnsHeaderLines()) ans.WriteLine(line, writeAns);
  for (const std::string& line : MsgHeaderLines()) msg.WriteLine(line, writeMsg);
  while (!tally.AtEnd(Guarded(FaultPlace::BulletinTallyAtEnd))) WriteEntry(tally, ans, msg);
  for (const std::string& line : MsgFooterLines()) msg.WriteLine(line, writeMsg);
  for (const std::string& line : AnsFooterLines()) ans.WriteLine(line, writeAns);

  msg.Close(Guarded(FaultPlace::BulletinCloseMsg));
  ans.Close(Guarded(FaultPlace::BulletinCloseAns));
  // A break that came while the bulletins were written ends the run before
  // they replace the old ones.
  state.console.CheckBreak();
  // Only now, both complete and closed, do the two take the old ones' places, together.
  replacing.CommitTogether({{ansPath, Guarded(FaultPlace::BulletinReplaceAns)},
                            {msgPath, Guarded(FaultPlace::BulletinReplaceMsg)}},
                           state.io);
}

}  // namespace lc
