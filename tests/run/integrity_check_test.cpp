#include "run/integrity_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "run/program_seal.h"
#include "run/run_fixture.h"

namespace lc::test {
namespace {

constexpr std::string_view kChecking = "Checking for changes in code...";
constexpr std::string_view kAlertText = "Program file has been changed! Linecutter v1.00 .";

// A body of several read buffers' worth, so that the check meets every
// buffer boundary.
std::string LargeBody() {
  std::mt19937 random(20240521);
  std::string body(200 * 1024 + 17, '\0');
  for (char& byte : body) byte = static_cast<char>(random() & 0xFF);
  return body;
}

class IntegrityCheckTest : public RunTest {
 protected:
  IntegrityCheckTest() { state.console.StartConsole(); }
};

TEST_F(IntegrityCheckTest, ASealedFilePassesInsideTheFramedWindow) {
  SealProgram(LargeBody());
  EXPECT_FALSE(ExitOf([&] { CheckProgramIntegrity(state); }).has_value());
  EXPECT_EQ(Row(9, 21, 52), std::string(kChecking) + " ");
  EXPECT_EQ(Row(8, 20, 60).find("   VIRUS CHECK  "), 12u);
  EXPECT_EQ(state.console.At(18, 13).character, 0xB2);
  EXPECT_EQ(state.console.TextAttribute(), 0x4F);
  EXPECT_EQ(state.console.CurrentWindow(), (ScreenRect{20, 8, 60, 12}));
  EXPECT_TRUE(platform.sounds.empty());
}

TEST_F(IntegrityCheckTest, AnyDamageFailsWithTheAlertBoxAndExitCode1) {
  const std::string body = LargeBody();
  const std::string sealed = Sealed(body);
  std::string changedByte = sealed;
  changedByte[100000] = static_cast<char>(changedByte[100000] ^ 0x01);
  std::string changedLastByte = sealed;
  changedLastByte[body.size() - 1] = static_cast<char>(changedLastByte[body.size() - 1] ^ 0x80);
  std::string changedCrc = sealed;
  changedCrc.back() = static_cast<char>(changedCrc.back() ^ 0x10);
  std::string changedMagic = sealed;
  changedMagic[body.size()] = 'X';
  struct Case {
    std::string name;
    std::optional<std::string> file;  // none: the file does not exist
  };
  const std::vector<Case> cases{
      {"a changed byte", changedByte},
      {"the last byte before the seal changed", changedLastByte},
      {"a changed checksum", changedCrc},
      {"a changed magic word", changedMagic},
      {"no seal", body},
      {"seal cut short", sealed.substr(0, sealed.size() - 1)},
      {"shorter than a seal", std::string("LCUT")},
      {"empty", std::string()},
      {"missing", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunWorld fresh;  // a state of its own per case
    fresh.state.console.StartConsole();
    if (c.file) fresh.scratch.WriteFile(kExecutable, *c.file);
    const auto exit = ExitOf([&] { CheckProgramIntegrity(fresh.state); });
    ASSERT_TRUE(exit.has_value());
    EXPECT_EQ(exit->code, 1);
    EXPECT_EQ(exit->standardOutputLine, "");
    const int left = (80 - static_cast<int>(kAlertText.size())) / 2;
    EXPECT_EQ(fresh.Row(12, left + 1, left + static_cast<int>(kAlertText.size())), kAlertText);
    EXPECT_FALSE(fresh.ScreenHolds(kChecking));
    ASSERT_FALSE(fresh.platform.sounds.empty());
    EXPECT_EQ(fresh.platform.sounds.front(), (SoundEvent{SoundEvent::Kind::Tone, 900}));
  }
}

TEST_F(IntegrityCheckTest, ADirectoryInsteadOfTheFileFails) {
  scratch.MakeDirectory(kExecutable);
  const auto exit = ExitOf([&] { CheckProgramIntegrity(state); });
  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 1);
}

TEST(ProgramSeal, TheCheckValueOfTheStandardTestString) {
  // The CRC-32 of "123456789" is 0xCBF43926, stored little-endian.
  ScratchDirectory scratch;
  scratch.WriteFile("prog", std::string("123456789") + "LCUTSEAL" + "\x26\x39\xF4\xCB");
  scratch.WriteFile("wrong", std::string("123456788") + "LCUTSEAL" + "\x26\x39\xF4\xCB");
  test::NativeFileSystem files(scratch.Root().string());
  EXPECT_TRUE(ProgramSealIntact(files, "prog"));
  EXPECT_FALSE(ProgramSealIntact(files, "wrong"));
}

TEST(ProgramSeal, CrcRunsOverBlocksInAnyCut) {
  const std::string text = "123456789";
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  EXPECT_EQ(UpdateCrc32(0, bytes, text.size()), 0xCBF43926u);
  EXPECT_EQ(UpdateCrc32(UpdateCrc32(0, bytes, 4), bytes + 4, 5), 0xCBF43926u);
  EXPECT_EQ(UpdateCrc32(0, bytes, 0), 0u);
}

}  // namespace
}  // namespace lc::test
