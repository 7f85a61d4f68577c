#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "bulletin_fixture.h"
#include "fakes/sound_log.h"
#include "platform/dos_error.h"
#include "platform/system_error.h"
#include "support/as_tried.h"
#include "support/system_codes.h"

namespace lc::test {
namespace {

constexpr std::string_view kMessage = "Unable to create Bulletin file. Check PATH in config!";
constexpr std::string_view kOldAns = "the old .ANS bulletin\r\n";
constexpr std::string_view kOldMsg = "the old .MSG bulletin\r\n";
constexpr std::string_view kTally = "Ann\r\n2\r\n";

// The rising tone: 320 to 600 Hz, each held f div 50 ms, then silence.
SoundLog Siren() {
  SoundLog sounds;
  for (std::uint32_t hertz = 320; hertz <= 600; ++hertz) {
    sounds.push_back({SoundEvent::Kind::Tone, hertz});
    sounds.push_back({SoundEvent::Kind::Pause, hertz / 50});
  }
  sounds.push_back({SoundEvent::Kind::Silence, 0});
  return sounds;
}

// One way for an opening to fail, and what it must leave of the two
// bulletins (an absent content is not compared) and elsewhere on disk.
struct OpeningFailure {
  const char* name;
  std::function<void(BulletinFixture&)> arrange;
  std::optional<std::string_view> ans;
  std::optional<std::string_view> msg;
  // By default: the tally file as it was.
  std::function<void(const BulletinFixture&)> alsoLeft = [](const BulletinFixture& f) {
    EXPECT_EQ(f.scratch.ReadFile("LCUT.DAT"), kTally);
  };
};

void PrintTo(const OpeningFailure& failure, std::ostream* out) {
  *out << failure.name;
}

class BulletinOpenFailureTest : public BulletinFixture,
                                public ::testing::WithParamInterface<OpeningFailure> {};

TEST_P(BulletinOpenFailureTest, SirenThenMessageThenExitOne) {
  scratch.WriteFile(kAnsFile, kOldAns);
  scratch.WriteFile(kMsgFile, kOldMsg);
  WriteTally(kTally);
  GetParam().arrange(*this);
  // The writer's message goes wherever the run has left window, colours and cursor.
  state.console.SetWindow(11, 5, 70, 20);
  state.console.SetForeground(14);
  state.console.SetBackground(1);
  state.console.MoveCursor(3, 4);
  const ScreenCells before = state.console.Cells();

  const std::optional<ProcessExit> exit = RunWriter();

  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(exit->standardOutputLine, "");
  EXPECT_EQ(platform.process.standardOutput, "");
  EXPECT_EQ(platform.sounds, Siren());
  ASSERT_FALSE(terminal.soundsBeforePresent.empty());
  EXPECT_EQ(terminal.soundsBeforePresent.front(), Siren().size()) << "shown before the siren ended";

  ScreenCells shown = before;
  for (std::size_t i = 0; i < kMessage.size(); ++i) {
    shown[CellIndex(13 + static_cast<int>(i), 8)] =
        Cell{static_cast<std::uint8_t>(kMessage[i]), 0x1E};
  }
  EXPECT_EQ(state.console.Cells(), shown);
  EXPECT_EQ(platform.terminal.Shown(), shown);
  EXPECT_EQ(state.console.Cursor(), (CursorPosition{11, 9}));

  const OpeningFailure& failure = GetParam();
  if (failure.ans) {
    EXPECT_EQ(Ans(), *failure.ans);
  }
  if (failure.msg) {
    EXPECT_EQ(Msg(), *failure.msg);
  }
  failure.alsoLeft(*this);
  EXPECT_EQ(TextDirectoryNames(), (std::set<std::string>{"HANGUPS.ANS", "HANGUPS.MSG"}))
      << "a new file left behind";
}

INSTANTIATE_TEST_SUITE_P(
    EachOpening, BulletinOpenFailureTest,
    ::testing::Values(
        // The tally file is opened first: neither old bulletin is touched.
        OpeningFailure{
            "TallyFileMissing",
            [](BulletinFixture& f) { std::filesystem::remove(f.scratch.PathOf("LCUT.DAT")); },
            kOldAns, kOldMsg,
            [](const BulletinFixture& f) { EXPECT_FALSE(f.scratch.Exists("LCUT.DAT")); }},
        OpeningFailure{
            "TallyFileUnreadable",
            [](BulletinFixture& f) {
              f.files.Add({FaultOperation::Open, "LCUT.DAT", 1, dos_error::kAccessDenied});
            },
            kOldAns, kOldMsg},
        // A failure left pending by the writing of the tally file is found here.
        OpeningFailure{"TallyWritingLeftAnErrorPending",
                       [](BulletinFixture& f) { f.state.io.pendingIoError = dos_error::kDiskFull; },
                       kOldAns, kOldMsg},
        // Neither a new file beside the .ANS nor the old .ANS can be written.
        OpeningFailure{
            "AnsCannotBeCreated",
            [](BulletinFixture& f) {
              f.files.Add({FaultOperation::CreateBeside, "HANGUPS.ANS", 1, dos_error::kAccessDenied,
                           false, kSystemCodes.permissionDenied});
              f.files.Add({FaultOperation::OpenInPlace, "HANGUPS.ANS", 1, dos_error::kAccessDenied,
                           false, kSystemCodes.permissionDenied});
            },
            kOldAns, kOldMsg},
        OpeningFailure{
            "BulletinDirectoryMissing",
            [](BulletinFixture& f) { f.state.settings.bulletinName = "\\BBS\\GONE\\HANGUPS"; },
            kOldAns, kOldMsg,
            [](const BulletinFixture& f) { EXPECT_FALSE(f.scratch.Exists("BBS/GONE")); }},
        // The .MSG comes last: the new .ANS made beside the old one is
        // removed again, and the old .ANS stays as it was.
        OpeningFailure{
            "MsgCannotBeCreated",
            [](BulletinFixture& f) {
              f.files.Add({FaultOperation::CreateBeside, "HANGUPS.MSG", 1, dos_error::kAccessDenied,
                           false, kSystemCodes.permissionDenied});
              f.files.Add({FaultOperation::OpenInPlace, "HANGUPS.MSG", 1, dos_error::kAccessDenied,
                           false, kSystemCodes.permissionDenied});
            },
            kOldAns, kOldMsg},
        // Found before anything is created: the .ANS is not touched either.
        OpeningFailure{"MsgNameTakenByADirectory",
                       [](BulletinFixture& f) {
                         std::filesystem::remove(f.scratch.PathOf(BulletinFixture::kMsgFile));
                         f.scratch.MakeDirectory(BulletinFixture::kMsgFile);
                       },
                       kOldAns, std::nullopt,
                       [](const BulletinFixture& f) {
                         EXPECT_TRUE(std::filesystem::is_directory(
                             f.scratch.PathOf(BulletinFixture::kMsgFile)));
                       }},
        // A device error is a failure like any other: no prompt, the same stop.
        OpeningFailure{"MsgOnAWriteProtectedDisk",
                       [](BulletinFixture& f) {
                         f.files.Add({FaultOperation::CreateBeside, "HANGUPS.MSG", 1,
                                      dos_error::kWriteProtected});
                       },
                       kOldAns, kOldMsg}),
    [](const ::testing::TestParamInfo<OpeningFailure>& info) { return info.param.name; });

// What the line on standard error says of a failed opening: "@" stands for
// the file as named and as tried.
struct OpeningDiagnosis {
  const char* name;
  std::function<void(BulletinFixture&)> arrange;
  std::string file;
  std::string line;
};

void PrintTo(const OpeningDiagnosis& c, std::ostream* out) {
  *out << c.name;
}

class BulletinOpeningDiagnosisTest : public BulletinFixture,
                                     public ::testing::WithParamInterface<OpeningDiagnosis> {};

TEST_P(BulletinOpeningDiagnosisTest, NamesTheFileAndTheReason) {
  WriteTally(kTally);
  GetParam().arrange(*this);
  const std::optional<ProcessExit> exit = RunWriter();
  ASSERT_TRUE(exit.has_value());
  std::string line = GetParam().line;
  line.replace(line.find('@'), 1, AsTried(state.platform.files, GetParam().file));
  EXPECT_EQ(exit->diagnosis.Line(), line);
}

constexpr int kRefusedPermission = kSystemCodes.permissionDenied;

constexpr std::string_view kNamed =
    "; line 2 of LCUT.CFG names the bulletin, and RENEGADE.DAT its directory\n";

INSTANTIATE_TEST_SUITE_P(
    EachOpening, BulletinOpeningDiagnosisTest,
    ::testing::Values(
        OpeningDiagnosis{
            "TallyFileMissing",
            [](BulletinFixture& f) { std::filesystem::remove(f.scratch.PathOf("LCUT.DAT")); },
            "LCUT.DAT",
            "linecutter: cannot open the tally file: @: " + SystemErrorText(ENOENT) + "\n"},
        // As the tally file's unguarded writing leaves it: the stop at its
        // opening tells the write.
        OpeningDiagnosis{
            "TallyWritingFailed",
            [](BulletinFixture& f) {
              f.files.Add(
                  {FaultOperation::Write, "LCUT.DAT", 1, dos_error::kDiskFull, true, ENOSPC});
              f.state.tallyFile.Create("LCUT.DAT", Unguarded);
              f.state.tallyFile.WriteLine("Ann", Unguarded);
              f.state.tallyFile.Close(Unguarded);
            },
            "LCUT.DAT",
            "linecutter: cannot write the tally file: @: " + SystemErrorText(ENOSPC) + "\n"},
        OpeningDiagnosis{
            "AnsRefused",
            [](BulletinFixture& f) {
              f.files.Add({FaultOperation::CreateBeside, "HANGUPS.ANS", 1, dos_error::kAccessDenied,
                           false, kRefusedPermission});
              // Written in place then, the old file refuses too.
              f.files.Add({FaultOperation::OpenInPlace, "HANGUPS.ANS", 1, dos_error::kAccessDenied,
                           false, kRefusedPermission});
              f.scratch.WriteFile(BulletinFixture::kAnsFile, kOldAns);
            },
            "\\BBS\\TEXT\\HANGUPS.ANS",
            "linecutter: cannot create the bulletin: @: " + SystemErrorText(kRefusedPermission) +
                "; let the user who runs linecutter write in that directory\n"},
        OpeningDiagnosis{
            "MsgNameTakenByADirectory",
            [](BulletinFixture& f) { f.scratch.MakeDirectory(BulletinFixture::kMsgFile); },
            "\\BBS\\TEXT\\HANGUPS.MSG",
            "linecutter: cannot create the bulletin: @: not a regular file (a directory or "
            "device is there)" +
                std::string(kNamed)},
        OpeningDiagnosis{
            "MsgOnAWriteProtectedDisk",
            [](BulletinFixture& f) {
              f.files.Add({FaultOperation::CreateBeside, "HANGUPS.MSG", 1,
                           dos_error::kWriteProtected, false, EROFS});
            },
            "\\BBS\\TEXT\\HANGUPS.MSG",
            "linecutter: cannot create the bulletin: @: " + SystemErrorText(EROFS) + "\n"}),
    [](const ::testing::TestParamInfo<OpeningDiagnosis>& info) { return info.param.name; });

}  // namespace
}  // namespace lc::test
