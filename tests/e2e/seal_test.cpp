// The sealed program: the build's seal, the start-up check that passes a
// stripped copy and refuses a changed one, and the seal tool.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/elf_file.h"
#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

// The seal record starts with these eight bytes; the CRC follows in four bytes at offset 8, lowest
// byte first, and the flag in one byte at 12.
constexpr std::string_view kMagic = "LCUTSEAL";
constexpr std::size_t kCrcAt = 8;
constexpr std::size_t kFlagAt = 12;

// A file that cannot be opened gives an empty string, not an error.
std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Needs at least four bytes. The cast to unsigned char keeps a byte of 0x80 or more from being
// sign-extended over the higher bits. The bytes 78 56 34 12 give 0x12345678.
std::uint32_t LittleEndian(std::string_view bytes) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i])) << (8 * i);
  }
  return value;
}

// Each test changes a copy in the scratch directory and runs that, so the built program itself
// stays as it is.
class SealedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = ReadBytes(LINECUTTER_BINARY);
    // Catches a program that could not be read, before its bytes are searched.
    ASSERT_GT(program_.size(), 1024u);
    const std::vector<std::size_t> seals = ElfFile(program_).Find(kMagic);
    ASSERT_EQ(seals.size(), 1u) << "one seal record";
    seal_ = seals.front();
    // The BBS is complete and its log empty, so a copy that passes its check can run to the end
    // and exit with 0.
    bbs_.Complete(0);
    bbs_.WriteLog("SYSOP.LOG", "");
  }

  std::string CopyPath() const { return bbs_.Scratch().PathOf("LINECUT"); }

  void WriteCopy(const std::string& bytes) const {
    bbs_.Scratch().WriteFile("LINECUT", bytes);
    // The copy needs the execute right before it can be started as a program.
    std::filesystem::permissions(CopyPath(), std::filesystem::perms::owner_all);
  }

  // Runs the copy written last.
  int RunCopy(std::unique_ptr<PtySession>& run) {
    PtySession::Options options = bbs_.RunOptions();
    options.program = CopyPath();
    // The session is handed back through `run`, so that the caller can look at the screen after
    // the exit.
    run = std::make_unique<PtySession>(options);
    return run->WaitForExit();
  }

  int RunCopy(const std::string& bytes, std::unique_ptr<PtySession>& run) {
    WriteCopy(bytes);
    return RunCopy(run);
  }

  void ExpectAlertBox(const PtySession& run) {
    const VtermScreen& screen = run.Screen();
    // "Program file has been changed!" and the suffix: 49 characters, the box
    // in columns 15 to 65 of rows 11 to 13, white on red.
    const std::string text = "Program file has been changed! Linecutter v1.00 .";
    EXPECT_EQ(Cells(screen, 11, 15, 65), Glyphs("\xC9" + std::string(49, '\xCD') + "\xBB"))
        << run.ScreenDump();
    EXPECT_EQ(Cells(screen, 12, 15, 65), Glyphs("\xBA" + text + "\xBA"));
    EXPECT_EQ(Cells(screen, 13, 15, 65), Glyphs("\xC8" + std::string(49, '\xCD') + "\xBC"));
    for (const int row : {11, 12, 13}) {
      ExpectColours(screen, row, 15, 65, 15, 4);
      ExpectBackground(screen, row, 1, 14, 0);
      ExpectBackground(screen, row, 66, 80, 0);
    }
    for (int row = 1; row <= 25; ++row) {
      if (row >= 11 && row <= 13) continue;
      EXPECT_EQ(Cells(screen, row, 1, 80), Blanks(80)) << "row " << row;
      ExpectBackground(screen, row, 1, 80, 0);
    }
    // The last row is blank on black: the cursor waits at its start, below the box.
    EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 25}));
    // No tally file means that the program stopped before it counted anything into LCUT.DAT.
    EXPECT_FALSE(bbs_.Scratch().Exists("LCUT.DAT"));
  }

  // The exit code alone is not enough, because a bulletin that cannot be created also ends with 1;
  // the alert box tells the two apart.
  void ExpectRefused(const std::string& bytes) {
    std::unique_ptr<PtySession> run;
    ASSERT_EQ(RunCopy(bytes, run), 1) << run->ScreenDump() << run->StandardError();
    ExpectAlertBox(*run);
  }

  ScratchBbs bbs_;
  std::string program_;
  // Offset of the record's first byte in program_. It also holds for changed copies, as long as
  // each edit keeps the length.
  std::size_t seal_ = 0;
};

TEST_F(SealedProgram, TheBuiltProgramCarriesTheCrcOfItsReadOnlySegments) {
  EXPECT_EQ(program_[seal_ + kFlagAt], 0) << "marked sealed";
  // The stored CRC is compared with one that the test's own ELF reader works out from the same
  // bytes.
  EXPECT_EQ(LittleEndian(std::string_view(program_).substr(seal_ + kCrcAt, 4)),
            ElfFile(program_).CoveredCrc(seal_));
}

TEST_F(SealedProgram, AnIntactCopyPassesItsCheck) {
  std::unique_ptr<PtySession> run;
  EXPECT_EQ(RunCopy(program_, run), 0) << run->ScreenDump() << run->StandardError();
}

TEST_F(SealedProgram, StrippedCopiesPassTheirCheck) {
  if (std::system("strip --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no strip";
  for (const char* how : {"", "--strip-unneeded", "--strip-debug", "--strip-all"}) {
    SCOPED_TRACE(how);
    // Each round starts again from the full program, so the strip modes do not add up.
    WriteCopy(program_);
    const std::string command = std::string("strip ") + how + " '" + CopyPath() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    // A build without debug information may have nothing for --strip-debug to remove, so a smaller
    // file is not demanded there.
    if (std::string(how) != "--strip-debug") {
      EXPECT_LT(ReadBytes(CopyPath()).size(), program_.size()) << "nothing was stripped";
    }
    std::unique_ptr<PtySession> run;
    // The overload without bytes is needed here: the other one would write the copy anew and undo
    // the strip.
    EXPECT_EQ(RunCopy(run), 0) << run->ScreenDump() << run->StandardError();
    ExpectCompletionLines(run->Screen());
  }
}

TEST_F(SealedProgram, AChangedTextFailsTheCheck) {
  const std::vector<std::size_t> texts =
      ElfFile(program_).Find("Unable to create Bulletin file. Check PATH in config!");
  ASSERT_FALSE(texts.empty());
  // One byte is overwritten and none added, so every offset stays valid and only the CRC can give
  // the change away.
  std::string changed = program_;
  changed[texts.front() + 7] = 'k';  // "Unable to" becomes "Unablk to"
  ExpectRefused(changed);
}

TEST_F(SealedProgram, AChangedByteOfCodeFailsTheCheck) {
  // The function is looked up by name, so the built program must still have its symbol table; 0
  // means not found.
  const std::size_t code = ElfFile(program_).FunctionMiddle("ShowCompletion");
  ASSERT_NE(code, 0u) << "no symbol table";
  std::string changed = program_;
  // Flipping a bit changes the byte whatever its value, which writing a fixed value would not
  // ensure.
  changed[code] = static_cast<char>(changed[code] ^ 0x01);
  ExpectRefused(changed);
}

TEST_F(SealedProgram, AChangedSealFailsTheCheck) {
  std::string changed = program_;
  // Here the covered bytes are intact and the stored CRC is wrong, which must be refused just the
  // same.
  changed[seal_ + kCrcAt] = static_cast<char>(changed[seal_ + kCrcAt] ^ 0x01);
  ExpectRefused(changed);
}

TEST_F(SealedProgram, AnUnsealedCopyFailsTheCheck) {
  // As the compiler leaves the record: no CRC, marked unsealed.
  std::string unsealed = program_;
  // Five bytes cover the CRC at 8 to 11 and the flag at 12. The length 5 must be given: the
  // literal starts with a zero byte, and without it the string would be empty and the replacement
  // would delete the record's bytes.
  unsealed.replace(seal_ + kCrcAt, 5, std::string("\0\0\0\0\x01", 5));
  ExpectRefused(unsealed);
}

// The seal tool, which the build runs after every link.
class SealTool : public SealedProgram {
 protected:
  // Returns the status from std::system, which is not the plain exit code, so callers only compare
  // it with 0. The tool is expected beside the built program.
  int Seal(const std::string& path) {
    const std::filesystem::path tool =
        std::filesystem::path(LINECUTTER_BINARY).parent_path() / "linecutter_seal";
    const std::string command = "'" + tool.string() + "' '" + path + "' 2> /dev/null";
    return std::system(command.c_str());
  }
};

TEST_F(SealTool, SealsAnUnsealedProgramAsTheBuildDoesAndSealingAgainChangesNothing) {
  std::string unsealed = program_;
  unsealed.replace(seal_ + kCrcAt, 5, std::string("\0\0\0\0\x01", 5));
  WriteCopy(unsealed);
  ASSERT_EQ(Seal(CopyPath()), 0);
  // The result must equal the build's own output byte for byte, and the second sealing must leave
  // it so.
  EXPECT_EQ(ReadBytes(CopyPath()), program_);
  ASSERT_EQ(Seal(CopyPath()), 0);
  EXPECT_EQ(ReadBytes(CopyPath()), program_);
}

TEST_F(SealTool, RefusesAFileWithoutOneSealRecord) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  std::string twoSeals = program_;
  const std::size_t text =
      ElfFile(program_).Find("Unable to create Bulletin file. Check PATH in config!").front();
  // A second record of 16 bytes, the magic and eight zeros, is laid over the start of a longer
  // message. The length stays the same, so the file is still a well-formed ELF program and only
  // the number of seals is wrong.
  twoSeals.replace(text, kMagic.size() + 8, std::string(kMagic) + std::string(8, '\0'));
  const std::vector<Case> cases{
      {"an ELF program without a seal record", ReadBytes("/bin/true")},
      {"two seal records", twoSeals},
      {"not a program file", "any bytes at all"},
      {"empty", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteCopy(c.bytes);
    EXPECT_NE(Seal(CopyPath()), 0);
    // A refusal must also leave the file as it was, not half written.
    EXPECT_EQ(ReadBytes(CopyPath()), c.bytes) << "changed";
  }
  EXPECT_NE(Seal(bbs_.Scratch().PathOf("MISSING")), 0);
  // A path that does not exist must not be created by the attempt.
  EXPECT_FALSE(bbs_.Scratch().Exists("MISSING"));
}

}  // namespace
}  // namespace lc::test
