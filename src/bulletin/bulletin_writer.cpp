#include "bulletin/bulletin_writer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bulletin/bulletin_lines.h"
#include "io/fault_places.h"
#include "io/file_name.h"
#include "io/replacing_file_system.h"
#include "io/text_file.h"
#include "platform/system_error.h"
#include "shared/alerts.h"
#include "shared/program_state.h"
#include "shared/run_files.h"

namespace lc {

namespace {

constexpr std::string_view kOpenFailureMessage =
    "Unable to create Bulletin file. Check PATH in config!";

[[noreturn]] void StopAtOpening(ProgramState& state, Diagnosis diagnosis) {
  Siren(state.console);
  state.console.WriteLine(kOpenFailureMessage);
  StopProgram(1, std::move(diagnosis));
}

// After a tested opening that returned `error`: any error, its own or one
// left pending before it, stops the run. `what` names the file opened; the
// failure tells what was done to it (an error left pending by the tally
// file's writing is a write).
void StopIfOpeningFailed(ProgramState& state, int error, std::string_view what) {
  if (error == 0) return;
  const IoFailure& failure = state.io.Cause();
  std::string remedy;
  if (IsPermissionRefusal(failure.systemCode)) {
    remedy = "let the user who runs linecutter write in that directory";
  }
  const std::string_view operation = failure.operation.empty() ? "open" : failure.operation;
  StopAtOpening(state, Diagnosis{"cannot " + std::string(operation) + " " + std::string(what),
                                 FailedFile(failure), FailureReason(failure), std::move(remedy)});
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

// A path as the file system finds it: the file it finally names, if any,
// and its canonical form, which is asked for only where a comparison needs
// it (the run's files are many on a board that keeps a log a day).
class FoundPath {
 public:
  FoundPath(FileSystem& files, std::string_view path)
      : files_(files), path_(path), identity_(files.IdentityOf(path)) {}

  const std::optional<FileIdentity>& Identity() const { return identity_; }
  const std::string& Canonical() {
    if (!canonical_) canonical_ = files_.CanonicalPath(path_);
    return *canonical_;
  }

 private:
  FileSystem& files_;
  std::string_view path_;
  std::optional<FileIdentity> identity_;
  std::optional<std::string> canonical_;
};

// Two paths reach one file: (links followed) the same file, or, where
// neither names a file yet, the same path. A path that names a file and one
// that names none are never the same path.
bool SameFile(FoundPath& a, FoundPath& b) {
  if (a.Identity() && b.Identity()) return *a.Identity() == *b.Identity();
  if (a.Identity() || b.Identity()) return false;
  return a.Canonical() == b.Canonical();
}

// Why the bulletins cannot be written as two files of their own, or nothing
// when they can: each path must be a regular file or nothing yet, the two
// must reach different files, and neither a file of the run, as the same
// path or as the same file through a link.
std::optional<Diagnosis> BulletinPathsRefusal(ProgramState& state, std::string_view ans,
                                              std::string_view msg) {
  FileSystem& files = state.platform.files;
  FoundPath ansFound(files, ans);
  FoundPath msgFound(files, msg);
  const auto refusal = [](std::string_view path, FoundPath& found, std::string why) {
    return Diagnosis{"cannot create the bulletin", PathAsTried(path, found.Canonical()),
                     std::move(why),
                     "line 2 of LCUT.CFG names the bulletin, and RENEGADE.DAT its directory"};
  };
  constexpr std::string_view kNotAFile = "not a regular file (a directory or device is there)";
  if (files.KindOf(ans) == PathKind::Other) return refusal(ans, ansFound, std::string(kNotAFile));
  if (files.KindOf(msg) == PathKind::Other) return refusal(msg, msgFound, std::string(kNotAFile));
  for (const std::string& other : FilesOfTheRun(state)) {
    const std::string_view otherPath = CutFileName(other);
    FoundPath otherFound(files, otherPath);
    const std::string why = "it is " + std::string(otherPath) + ", a file the run reads";
    if (SameFile(otherFound, ansFound)) return refusal(ans, ansFound, why);
    if (SameFile(otherFound, msgFound)) return refusal(msg, msgFound, why);
  }
  if (SameFile(ansFound, msgFound)) {
    return refusal(ans, ansFound, "both bulletins are this one file");
  }
  return std::nullopt;
}

// Reads one name line and one count line and writes the entry line of both
// bulletins, piece by piece, each piece to the .ANS before the .MSG.
void WriteEntry(TextFile& tally, TextFile& ans, TextFile& msg) {
  const IoCheck readTally = Guarded(FaultPlace::BulletinReadTally);
  const IoCheck writeAns = Guarded(FaultPlace::BulletinWriteAns);
  const IoCheck writeMsg = Guarded(FaultPlace::BulletinWriteMsg);
  std::string current = tally.ReadLine(readTally);
  // A name that ends in no blank (one cut at 20 characters, say) gets one,
  // so that "hung up" never runs into it; the padding gives the column back.
  if (!current.empty() && current.back() != ' ') current += ' ';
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

  StopIfOpeningFailed(state, tally.OpenRead(kTallyFileName, Tested), "the tally file");
  if (std::optional<Diagnosis> refusal = BulletinPathsRefusal(state, ansPath, msgPath)) {
    StopAtOpening(state, *std::move(refusal));
  }
  StopIfOpeningFailed(state, ans.Create(ansPath, Tested), "the bulletin");
  StopIfOpeningFailed(state, msg.Create(msgPath, Tested), "the bulletin");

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
