/*
 * Runs the start-up integrity check over scripted services, then tries the seal comparison and the
 * CRC routine on their own. The scripted process answers with whatever imageCrc holds, so a test
 * chooses pass or fail by setting that value against the CRC in this test program's own seal. A
 * pass returns normally and leaves the check window up, while a failure leaves through an exit
 * that ExitOf catches. One later test walks the really loaded image instead of a scripted one.
 */
#include "run/integrity_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/crc32.h"
#include "run/program_seal.h"
#include "run/run_fixture.h"
#include "support/faulty_file_system.h"
#include "support/native_process.h"

namespace lc::test {
namespace {

constexpr std::string_view kChecking = "Checking for changes in code...";
constexpr std::string_view kAlertText = "Program file has been changed! Linecutter v1.00 .";

class IntegrityCheckTest : public RunTest {
 protected:
  IntegrityCheckTest() { state.console.StartConsole(); }
};

TEST_F(IntegrityCheckTest, ASealedImagePassesInsideTheFramedWindow) {
  SealProgram();
  EXPECT_FALSE(ExitOf([&] { CheckProgramIntegrity(state); }).has_value());
  // The text has 31 characters, so with the blank after it it fills columns 21 to 52, right of the
  // frame's edge in column 20.
  EXPECT_EQ(Row(9, 21, 52), std::string(kChecking) + " ");
  // The offset counts from column 20, so 12 puts the 16-character title in columns 32 to 47,
  // centred in the 41-column window.
  EXPECT_EQ(Row(8, 20, 60).find("   VIRUS CHECK  "), 12u);
  EXPECT_EQ(state.console.At(18, 13).character, 0xB2);
  EXPECT_EQ(state.console.TextAttribute(), 0x4F);
  EXPECT_EQ(state.console.CurrentWindow(), (ScreenRect{20, 8, 60, 12}));
  EXPECT_TRUE(platform.sounds.empty());
  // The seal itself is left out of the image's CRC.
  EXPECT_EQ(platform.process.excluded, ThisImagesSeal().address);
  EXPECT_EQ(platform.process.excludedSize, kSealRecordBytes);
}

TEST_F(IntegrityCheckTest, AnyOtherImageFailsWithTheAlertBoxAndExitCode1) {
  const std::uint32_t sealed = ThisImagesSeal().crc;
  struct Case {
    std::string name;
    std::optional<std::uint32_t> imageCrc;  // none: the image cannot be walked
  };
  const std::vector<Case> cases{
      {"one bit changed", sealed ^ 0x00000001u},
      {"the top bit changed", sealed ^ 0x80000000u},
      {"the image cannot be walked", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A shared world would carry the screen and the sounds of one case into the next, and the
    // checks below would pass on leftovers.
    RunWorld fresh;  // a state of its own per case
    fresh.state.console.StartConsole();
    fresh.platform.process.imageCrc = c.imageCrc;
    const auto exit = ExitOf([&] { CheckProgramIntegrity(fresh.state); });
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 1);
    EXPECT_EQ(exit->standardOutputLine, "");
    // The alert has 49 characters, so left is (80 - 49) / 2 = 15 and the text stands in columns 16
    // to 64.
    const int left = (80 - static_cast<int>(kAlertText.size())) / 2;
    EXPECT_EQ(fresh.Row(12, left + 1, left + static_cast<int>(kAlertText.size())), kAlertText);
    EXPECT_FALSE(fresh.ScreenHolds(kChecking));
    ASSERT_FALSE(fresh.platform.sounds.empty());
    EXPECT_EQ(fresh.platform.sounds.front(), (SoundEvent{SoundEvent::Kind::Tone, 900}));
  }
}

TEST_F(IntegrityCheckTest, ReadsNoFile) {
  FaultyFileSystem files(platform.disk);
  files.Add({FaultOperation::Open, "", 1, 5, true});
  Platform services{files, platform.terminal, platform.speaker, platform.clock, platform.process};
  ProgramState checked{services};
  checked.console.StartConsole();
  // This sets the CRC on platform.process, which the second state shares through services, so it
  // serves checked as well.
  SealProgram();
  EXPECT_FALSE(ExitOf([&] { CheckProgramIntegrity(checked); }).has_value());
  EXPECT_EQ(files.Injected(), 0);
}

TEST(ProgramSeal, AnUnsealedRecordFailsWhateverTheImage) {
  ScriptedProcess process;
  // The CRCs agree here, so only the sealed flag can make the comparison fail.
  const RecordedSeal unsealed{false, 0x12345678u, nullptr, 0};
  process.imageCrc = 0x12345678u;
  EXPECT_FALSE(ProgramSealIntact(process, unsealed));
  const RecordedSeal sealed{true, 0x12345678u, nullptr, 0};
  EXPECT_TRUE(ProgramSealIntact(process, sealed));
}

// This test program is sealed by the build as the program is: the CRC that
// the seal tool computed from the file equals the one computed over the
// image as it is mapped.
TEST(ProgramSeal, TheBuildsSealMatchesTheLoadedImage) {
  const RecordedSeal seal = ThisImagesSeal();
  ASSERT_TRUE(seal.sealed) << "the build did not seal the test program";
  NativeProcess native;
  EXPECT_EQ(native.process.LoadedImageCrc(seal.address, seal.size), seal.crc);
  EXPECT_TRUE(ProgramSealIntact(native.process, seal));
}

TEST(ProgramSeal, CrcRunsOverBlocksInAnyCut) {
  const std::string text = "123456789";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  EXPECT_EQ(UpdateCrc32(0, bytes, text.size()), 0xCBF43926u);
  // The CRC of the first 4 bytes is passed back in as the start value for the other 5, which must
  // equal one pass over all 9.
  EXPECT_EQ(UpdateCrc32(UpdateCrc32(0, bytes, 4), bytes + 4, 5), 0xCBF43926u);
  EXPECT_EQ(UpdateCrc32(0, bytes, 0), 0u);
}

}  // namespace
}  // namespace lc::test
