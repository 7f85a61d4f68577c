#include "bulletin/bulletin_writer.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "bulletin/bulletin_lines.h"
#include "io/fault_places.h"
#include "io/text_file.h"
#include "shared/alerts.h"
#include "shared/program_state.h"

namespace lc {

namespace {

constexpr std::string_view kTallyFileName = "LCUT.DAT";
constexpr std::string_view kOpenFailureMessage =
    "Unable to create Bulletin file. Check PATH in config!";

// A tested opening: any error, its own or one left pending before it, stops the run.
void StopIfOpeningFailed(ProgramState& state) {
  if (TakeIoError(state.io) == 0) return;
  Siren(state.console);
  state.console.WriteLine(kOpenFailureMessage);
  StopProgram(1);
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
  FileSystem& files = state.platform.files;
  TextFile tally(files, state.io);
  TextFile ans(files, state.io);
  TextFile msg(files, state.io);
  const std::string& basePath = state.settings.bulletinName;

  // The order decides what a failure leaves behind: a missing tally file
  // touches neither old bulletin, an uncreatable .MSG leaves an empty .ANS.
  tally.OpenRead(kTallyFileName, Tested);
  StopIfOpeningFailed(state);
  ans.Create(basePath + ".ANS", Tested);
  StopIfOpeningFailed(state);
  msg.Create(basePath + ".MSG", Tested);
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
}

}  // namespace lc
