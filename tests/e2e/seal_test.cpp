// The sealed program file: the build's seal, the start-up check that refuses
// a changed copy, and the seal tool.

#include <elf.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "e2e/scratch_bbs.h"
#include "e2e/screen_checks.h"

namespace lc::test {
namespace {

constexpr std::size_t kSealBytes = 12;

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t Crc32(std::string_view bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

std::string SealOf(std::string_view body) {
  std::string seal = "LCUTSEAL";
  const std::uint32_t crc = Crc32(body);
  for (int shift = 0; shift < 32; shift += 8) seal += static_cast<char>((crc >> shift) & 0xFF);
  return seal;
}

// The offset of a byte that the program never executes nor reads at run
// time: the middle of the ELF file's ".comment" section (the compiler's
// name), else of its section name table.
std::size_t UnusedByte(const std::string& file) {
  Elf64_Ehdr header;
  std::memcpy(&header, file.data(), sizeof header);
  const auto section = [&](std::size_t index) {
    Elf64_Shdr entry;
    std::memcpy(&entry, file.data() + header.e_shoff + index * header.e_shentsize, sizeof entry);
    return entry;
  };
  const Elf64_Shdr names = section(header.e_shstrndx);
  for (std::size_t index = 0; index < header.e_shnum; ++index) {
    const Elf64_Shdr entry = section(index);
    if (std::strcmp(file.data() + names.sh_offset + entry.sh_name, ".comment") == 0 &&
        entry.sh_size > 0) {
      return entry.sh_offset + entry.sh_size / 2;
    }
  }
  return names.sh_offset + names.sh_size / 2;
}

class SealedProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = ReadBytes(LINECUTTER_BINARY);
    ASSERT_GT(program_.size(), kSealBytes + sizeof(Elf64_Ehdr));
    bbs_.Complete(0);
    bbs_.WriteLog("SYSOP.LOG", "");
  }

  // Runs a copy of the program with the given bytes in the scratch BBS.
  int RunCopy(const std::string& bytes, std::unique_ptr<PtySession>& run) {
    const std::string path = bbs_.Scratch().PathOf("LINECUT");
    bbs_.Scratch().WriteFile("LINECUT", bytes);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    PtySession::Options options = bbs_.RunOptions();
    options.program = path;
    run = std::make_unique<PtySession>(options);
    return run->WaitForExit();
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
    EXPECT_EQ(screen.Cursor(), (CursorPosition{1, 1}));
    EXPECT_FALSE(bbs_.Scratch().Exists("LCUT.DAT"));
  }

  ScratchBbs bbs_;
  std::string program_;
};

TEST_F(SealedProgram, TheBuiltProgramCarriesItsSeal) {
  const std::string body = program_.substr(0, program_.size() - kSealBytes);
  EXPECT_EQ(program_.substr(body.size()), SealOf(body));
}

TEST_F(SealedProgram, AnIntactCopyPassesItsCheck) {
  std::unique_ptr<PtySession> run;
  EXPECT_EQ(RunCopy(program_, run), 0) << run->ScreenDump() << run->StandardError();
}

TEST_F(SealedProgram, AChangedByteFailsTheCheck) {
  std::string changed = program_;
  changed[UnusedByte(changed)] ^= 0x20;
  std::unique_ptr<PtySession> run;
  ASSERT_EQ(RunCopy(changed, run), 1) << run->ScreenDump() << run->StandardError();
  ExpectAlertBox(*run);
}

TEST_F(SealedProgram, AChangedSealFailsTheCheck) {
  std::string changed = program_;
  changed[changed.size() - 1] ^= 0x01;
  std::unique_ptr<PtySession> run;
  ASSERT_EQ(RunCopy(changed, run), 1) << run->ScreenDump();
  ExpectAlertBox(*run);
}

TEST_F(SealedProgram, ACopyWithoutItsSealFailsTheCheck) {
  std::unique_ptr<PtySession> run;
  ASSERT_EQ(RunCopy(program_.substr(0, program_.size() - kSealBytes), run), 1) << run->ScreenDump();
  ExpectAlertBox(*run);
}

// The seal tool, which the build runs after every link.
class SealTool : public ::testing::Test {
 protected:
  int Seal(const std::string& relative) {
    const std::filesystem::path tool =
        std::filesystem::path(LINECUTTER_BINARY).parent_path() / "linecutter_seal";
    const std::string command = "'" + tool.string() + "' '" + scratch_.PathOf(relative) + "'";
    return std::system(command.c_str());
  }

  ScratchDirectory scratch_;
};

TEST_F(SealTool, AppendsTheMagicWordAndTheCrcOfTheFile) {
  const std::string body("any bytes at all\x1a\x00\xff", 19);
  scratch_.WriteFile("FILE", body);
  ASSERT_EQ(Seal("FILE"), 0);
  EXPECT_EQ(scratch_.ReadFile("FILE"), body + SealOf(body));
}

TEST_F(SealTool, ReplacesTheSealOfAnAlreadySealedFile) {
  const std::string body(1000, '\x90');
  scratch_.WriteFile("FILE", body + SealOf(body));
  ASSERT_EQ(Seal("FILE"), 0);
  EXPECT_EQ(scratch_.ReadFile("FILE"), body + SealOf(body));
  // A seal that no longer matches (the file was changed after sealing) is
  // replaced as well: sealing always seals the bytes as they are.
  std::string changed = body;
  changed[500] = 'x';
  scratch_.WriteFile("FILE", changed + SealOf(body));
  ASSERT_EQ(Seal("FILE"), 0);
  EXPECT_EQ(scratch_.ReadFile("FILE"), changed + SealOf(changed));
}

TEST_F(SealTool, SealsAnEmptyFileAndRefusesAMissingOne) {
  scratch_.WriteFile("EMPTY", "");
  ASSERT_EQ(Seal("EMPTY"), 0);
  EXPECT_EQ(scratch_.ReadFile("EMPTY"), SealOf(""));
  EXPECT_NE(Seal("MISSING"), 0);
  EXPECT_FALSE(scratch_.Exists("MISSING"));
}

}  // namespace
}  // namespace lc::test
