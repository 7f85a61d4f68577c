/*
 * Checks how the binary RENEGADE.DAT is read for its text directory, log directory and older-log
 * count, and how a failure ends the run. Tests mostly write a made-up file, set the BBS directory,
 * call LoadBbsPaths and look at the program state, where the text directory has also been put in
 * front of the bulletin name. The file's size selects one of two field layouts. Failures clear the
 * screen, sound a siren, show one message and exit with code 1. Tests that replace a service build
 * their own ProgramState over the fixture's platform.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "config/bbs_config.h"
#include "config/program_config.h"
#include "config_test_support.h"
#include "shared/program_state.h"
#include "support/faulty_file_system.h"
#include "support/scratch_directory.h"
#include "support/test_platform.h"

namespace lc::test {
namespace {

constexpr std::string_view kMessage = "Cannot locate RENEGADE.DAT file. Check PATH in config file!";

// Where the BBS keeps the three fields: its older releases and 1.20 onwards.
struct Offsets {
  // `text` and `log` are the positions of the fields' length bytes, with the characters from the
  // next byte on; `count` is the position of a single byte.
  std::size_t text;
  std::size_t log;
  std::size_t count;
};
constexpr Offsets kOlder{41, 123, 1009};
constexpr Offsets kNewer{316, 357, 1611};

// Writes a length byte and then the characters, with no terminator. As many bytes are replaced as
// are put in, so the file keeps its size, which matters because the size selects the layout. The
// value must be at most 255 characters long and end inside the buffer.
void PutField(std::string& bytes, std::size_t offset, std::string_view value) {
  bytes[offset] = static_cast<char>(value.size());
  bytes.replace(offset + 1, value.size(), value);
}

// A RENEGADE.DAT of `size` bytes with the fields at `offsets`, zero elsewhere.
std::string BbsFile(std::size_t size, Offsets offsets, std::string_view text, std::string_view log,
                    std::uint8_t count) {
  std::string bytes(size, '\0');
  PutField(bytes, offsets.text, text);
  PutField(bytes, offsets.log, log);
  bytes[offsets.count] = static_cast<char>(count);
  return bytes;
}

class LoadBbsPathsTest : public ::testing::Test {
 protected:
  // The directory is made but RENEGADE.DAT is not, so a test that writes none gets the
  // missing-file case.
  LoadBbsPathsTest() {
    scratch.MakeDirectory("cwd/BBS");
    state.settings.bbsDirectory = "BBS\\";
    state.settings.bulletinName = "LOGON5";
  }

  // Gives the exit that ended the call, or nothing if LoadBbsPaths returned normally. Settings,
  // console and pending error carry over when a test runs it again on the same state.
  std::optional<ProcessExit> Run() {
    return ExitOf([&] { LoadBbsPaths(state); });
  }

  // The message ends the run with exit code 1 and no report line.
  void ExpectMessage(const std::optional<ProcessExit>& exit) {
    // Keeps the lines below from reading an empty optional. A failure here leaves only this
    // helper, not the test that called it.
    ASSERT_TRUE(exit);
    EXPECT_EQ(exit->code, 1);
    EXPECT_EQ(exit->standardOutputLine, "");
    EXPECT_EQ(TextAt(state.console.Cells(), 10, 11, kMessage.size()), kMessage);
  }

  // The order of these three members matters: they are built from top to bottom, the platform
  // takes its directories from `scratch`, and the state takes its services from `platform`.
  ScratchDirectory scratch;
  TestPlatform platform{scratch.PathOf("cwd"), scratch.PathOf("root")};
  ProgramState state{platform.services};
};

struct SizeCase {
  std::size_t size;
  bool newer;
  bool refused;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.size << " bytes";
}

// The parameter comes in through a second base, so that LoadBbsPathsTest itself stays a plain
// fixture for the TEST_F tests.
class RecordSizeTest : public LoadBbsPathsTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(RecordSizeTest, TheFileSizeChoosesTheLayout) {
  const SizeCase& c = GetParam();
  // Each layout's fields, with decoys at the other layout's offsets.
  std::string bytes(c.size, '\0');
  const Offsets& used = c.newer ? kNewer : kOlder;
  const Offsets& decoy = c.newer ? kOlder : kNewer;
  // `count` has the largest offset in both layouts, so this one comparison keeps all three decoys
  // inside the file.
  if (decoy.count < c.size) {
    PutField(bytes, decoy.text, "WRONG\\");
    PutField(bytes, decoy.log, "WRONGLOG\\");
    // Differs from the real count of 3, so that a count read at the other layout's offset shows
    // up.
    bytes[decoy.count] = 9;
  }
  PutField(bytes, used.text, "C:\\RBBS\\MISC\\");
  PutField(bytes, used.log, "C:\\RBBS\\LOGS\\");
  bytes[used.count] = 3;
  scratch.WriteFile("cwd/BBS/RENEGADE.DAT", bytes);

  const std::optional<ProcessExit> exit = Run();

  if (c.refused) {
    ExpectMessage(exit);
    return;
  }
  ASSERT_FALSE(exit) << c.size;
  EXPECT_EQ(state.bbsPaths.textDirectory, "C:\\RBBS\\MISC\\") << c.size;
  EXPECT_EQ(state.bbsPaths.logDirectory, "C:\\RBBS\\LOGS\\") << c.size;
  EXPECT_EQ(state.bbsPaths.olderLogCount, 3) << c.size;
  EXPECT_EQ(state.settings.bulletinName, "C:\\RBBS\\MISC\\LOGON5") << c.size;
  EXPECT_EQ(state.io.pendingIoError, 0);
}

// Both limits are tested from either side: 7030 bytes are refused and 7031 accepted, 11391 are
// still read with the older offsets and 11392 with the newer ones. The other sizes show that a
// layout covers a range and needs no exact match.
INSTANTIATE_TEST_SUITE_P(
    Sizes, RecordSizeTest,
    ::testing::Values(SizeCase{7030, false, true}, SizeCase{7031, false, false},
                      SizeCase{9473, false, false}, SizeCase{11391, false, false},
                      SizeCase{11392, true, false}, SizeCase{11422, true, false},
                      SizeCase{11471, true, false}, SizeCase{11473, true, false}));

struct RoomCase {
  std::size_t size;
  Offsets offsets;
  std::uint8_t textLength;
  std::uint8_t logLength;
};

void PrintTo(const RoomCase& c, std::ostream* out) {
  *out << c.size << " bytes";
}

class FieldRoomTest : public LoadBbsPathsTest, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(FieldRoomTest, LengthBytesBeyondTheFieldsRoomAreTakenAsTheySay) {
  const RoomCase& c = GetParam();
  std::string bytes(c.size, '\0');
  // A running alphabet, so that a field read one byte too early or too late differs from the
  // expected text.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('A' + i % 26);
  bytes[c.offsets.text] = static_cast<char>(c.textLength);
  bytes[c.offsets.log] = static_cast<char>(c.logLength);
  bytes[c.offsets.count] = 7;
  scratch.WriteFile("cwd/BBS/RENEGADE.DAT", bytes);

  ASSERT_FALSE(Run());

  // Cut from the finished buffer, because the expected text includes the log field's length byte:
  // in the older layout the text covers bytes 42 to 296, and byte 123 is among them.
  EXPECT_EQ(state.bbsPaths.textDirectory, bytes.substr(c.offsets.text + 1, c.textLength));
  EXPECT_EQ(state.bbsPaths.logDirectory, bytes.substr(c.offsets.log + 1, c.logLength));
  EXPECT_EQ(state.bbsPaths.olderLogCount, 7);
}

// The text field's 255 characters run over the log field in both layouts.
INSTANTIATE_TEST_SUITE_P(Layouts, FieldRoomTest,
                         ::testing::Values(RoomCase{7031, kOlder, 255, 255},
                                           RoomCase{11392, kNewer, 255, 200}));

TEST_F(LoadBbsPathsTest, AReadOnlyFileIsRead) {
  scratch.WriteFile("cwd/BBS/RENEGADE.DAT", BbsFile(7031, kOlder, "MISC\\", "LOGS\\", 2));
  ASSERT_EQ(chmod(scratch.PathOf("cwd/BBS/RENEGADE.DAT").c_str(), 0444), 0);
  // Run as root, a read-write open would succeed too; the counting file
  // services below show that no write access is asked for at all.
  ASSERT_FALSE(Run());
  EXPECT_EQ(state.bbsPaths.textDirectory, "MISC\\");
  EXPECT_EQ(state.bbsPaths.olderLogCount, 2);
}

// File services that refuse every open for writing, as a read-only file or
// medium does, and count the attempts.
class ReadOnlyFiles final : public FileSystem {
 public:
  // Keeps only a reference, so the wrapped services must outlive this object. Queries and OpenRead
  // are passed on to them.
  explicit ReadOnlyFiles(FileSystem& inner) : inner_(inner) {}
  bool IsExistingFile(std::string_view path) override { return inner_.IsExistingFile(path); }
  int OpenRead(std::string_view path, std::unique_ptr<FileHandle>& file) override {
    return inner_.OpenRead(path, file);
  }
  // Like the other refused calls, this one counts and returns an error without reaching the
  // wrapped services, and leaves the caller's handle untouched.
  int OpenReadWrite(std::string_view, std::unique_ptr<FileHandle>&) override {
    ++writeOpens;
    return 5;
  }
  int Create(std::string_view, std::unique_ptr<FileHandle>&) override {
    ++writeOpens;
    return 5;
  }
  int OpenInPlace(std::string_view, std::unique_ptr<FileHandle>&) override {
    ++writeOpens;
    return 5;
  }
  bool IsExistingDirectory(std::string_view path) override {
    return inner_.IsExistingDirectory(path);
  }
  std::string CanonicalPath(std::string_view path) override { return inner_.CanonicalPath(path); }
  std::optional<FileIdentity> IdentityOf(std::string_view path) override {
    return inner_.IdentityOf(path);
  }
  PathKind KindOf(std::string_view path) override { return inner_.KindOf(path); }
  int CreateBeside(std::string_view, std::string&, std::unique_ptr<FileHandle>&) override {
    ++writeOpens;
    return 5;
  }
  // Renaming, removing and setting aside are counted too, since they change the disk without
  // opening a file for writing.
  int Rename(std::string_view, std::string_view) override {
    ++writeOpens;
    return 5;
  }
  int Remove(std::string_view) override {
    ++writeOpens;
    return 5;
  }
  int SetAside(std::string_view, std::string&) override {
    ++writeOpens;
    return 5;
  }
  // SetAside never succeeds here, so there is nothing to release.
  void ReleaseAsides() override {}
  bool IsNativeDrive(char letter) override { return inner_.IsNativeDrive(letter); }
  int writeOpens = 0;

 private:
  FileSystem& inner_;
};

TEST_F(LoadBbsPathsTest, AsksForNoWriteAccess) {
  scratch.WriteFile("cwd/BBS/RENEGADE.DAT", BbsFile(11392, kNewer, "MISC\\", "LOGS\\", 4));
  ReadOnlyFiles readOnly(platform.disk);
  Platform services{readOnly, platform.terminal, platform.speaker, platform.clock,
                    platform.process};
  // The fixture's own state is already bound to the unwrapped services, so the test needs a second
  // one.
  ProgramState readOnlyState{services};
  readOnlyState.settings.bbsDirectory = "BBS\\";

  ASSERT_FALSE(ExitOf([&] { LoadBbsPaths(readOnlyState); }));
  EXPECT_EQ(readOnly.writeOpens, 0);
  EXPECT_EQ(readOnlyState.bbsPaths.logDirectory, "LOGS\\");
  EXPECT_EQ(readOnlyState.bbsPaths.olderLogCount, 4);
}

TEST_F(LoadBbsPathsTest, MissingFileOrDirectoryGivesTheMessage) {
  // Here the directory exists and only the file is absent; the second run has no directory either.
  // Both end the same way.
  ExpectMessage(Run());

  state.settings.bbsDirectory = "NOWHERE\\";
  ExpectMessage(Run());
}

TEST_F(LoadBbsPathsTest, DirectoryWithoutItsSeparatorIsJoinedAsItStands) {
  // The name is appended as it is, so "BBS" and "RENEGADE.DAT" give "BBSRENEGADE.DAT", a file next
  // to the directory. The good file inside BBS is not found, which is why the first run fails.
  state.settings.bbsDirectory = "BBS";
  scratch.WriteFile("cwd/BBS/RENEGADE.DAT", BbsFile(7031, kOlder, "MISC\\", "LOGS\\", 1));
  ExpectMessage(Run());

  scratch.WriteFile("cwd/BBSRENEGADE.DAT", BbsFile(7031, kOlder, "JOINED\\", "LOGS\\", 1));
  state.settings.bulletinName = "LOGON5";
  ASSERT_FALSE(Run());
  EXPECT_EQ(state.bbsPaths.textDirectory, "JOINED\\");
}

TEST_F(LoadBbsPathsTest, PathIsCutTo79Characters) {
  const std::string directory = std::string(67, 'D') + "\\";  // 68 characters
  state.settings.bbsDirectory = directory;
  scratch.WriteFile("cwd/" + std::string(67, 'D') + "/RENEGADE.DAT",
                    BbsFile(7031, kOlder, "FULL\\", "LOGS\\", 1));
  // 68 + 12 characters make 80, one too many, so the path loses its final T. Both files exist with
  // different text directories, and the value read back tells which one was opened.
  scratch.WriteFile("cwd/" + std::string(67, 'D') + "/RENEGADE.DA",
                    BbsFile(7031, kOlder, "CUT\\", "LOGS\\", 1));

  ASSERT_FALSE(Run());
  EXPECT_EQ(state.bbsPaths.textDirectory, "CUT\\");
}

TEST_F(LoadBbsPathsTest, BulletinPathIsTheTextDirectoryInFrontCutTo255) {
  scratch.WriteFile("cwd/BBS/RENEGADE.DAT", BbsFile(7031, kOlder, "", "LOGS\\", 1));
  ASSERT_FALSE(Run());
  EXPECT_EQ(state.settings.bulletinName, "LOGON5") << "an empty text directory adds nothing";

  const std::string text(60, 'T');
  scratch.WriteFile("cwd/BBS/RENEGADE.DAT", BbsFile(7031, kOlder, text, "LOGS\\", 1));
  // 60 + 250 make 310, so the last 55 characters of the name are lost and 195 remain; the
  // directory in front stays whole.
  state.settings.bulletinName = std::string(250, 'N');
  ASSERT_FALSE(Run());
  EXPECT_EQ(state.settings.bulletinName, text + std::string(195, 'N'));
}

TEST_F(LoadBbsPathsTest, AnErrorPendingFromBeforeGivesTheMessage) {
  scratch.WriteFile("cwd/BBS/RENEGADE.DAT", BbsFile(7031, kOlder, "MISC\\", "LOGS\\", 1));
  state.io.Fail(162);  // as a failed read of LCUT.CFG leaves it

  // The file itself is good, so the message can only come from the earlier error, which is no
  // longer pending afterwards.
  ExpectMessage(Run());
  EXPECT_EQ(state.io.pendingIoError, 0);
}

TEST_F(LoadBbsPathsTest, AFailedReadOfLcutCfgLeftPendingGivesTheMessage) {
  scratch.WriteFile("cwd/BBS/RENEGADE.DAT", BbsFile(7031, kOlder, "MISC\\", "LOGS\\", 1));
  scratch.WriteFile("cwd/LCUT.CFG", "BBS\\\r\nLOGON5\r\n");
  // Makes a read of LCUT.CFG fail with 162, while RENEGADE.DAT on the same disk stays readable.
  FaultyFileSystem files(platform.disk);
  files.Add({FaultOperation::Read, "LCUT.CFG", 1, 162});
  Platform services{files, platform.terminal, platform.speaker, platform.clock, platform.process};
  ProgramState run{services};

  ASSERT_FALSE(ExitOf([&] { ReadSettings(run); })) << "the reads are unguarded";
  EXPECT_EQ(run.settings.bbsDirectory, "");
  // Set by hand because the failed read left it empty. With the right directory in place, the
  // pending error is what remains to bring up the message.
  run.settings.bbsDirectory = "BBS\\";
  const std::optional<ProcessExit> exit = ExitOf([&] { LoadBbsPaths(run); });
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(TextAt(run.console.Cells(), 10, 11, kMessage.size()), kMessage);
}

// The screen of the message, on the red of a normal run or the blue left by
// the first-run dialog.
struct ScreenCase {
  std::uint8_t background;
  std::uint8_t screenAttribute;
  std::uint8_t messageAttribute;
};

void PrintTo(const ScreenCase& c, std::ostream* out) {
  *out << "background " << int{c.background};
}

class MessageScreenTest : public LoadBbsPathsTest,
                          public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(MessageScreenTest, ClearsSoundsTheSirenThenBlinksTheMessage) {
  const ScreenCase& c = GetParam();
  // Catches the terminal's picture at the first tone and passes the sounds on, so platform.sounds
  // still records them.
  ScreenAtFirstTone speaker(platform.speaker, platform.terminal);
  Platform services{platform.disk, platform.terminal, speaker, platform.clock, platform.process};
  ProgramState run{services};
  run.settings.bbsDirectory = "NOWHERE\\";
  // These colours are what the cleared cells must take: foreground 15 on background 4 is 4 * 16 +
  // 15 = 0x4F. The text written next gives the clearing something to remove.
  run.console.SetForeground(15);
  run.console.SetBackground(c.background);
  run.console.WriteText("left over");

  const std::optional<ProcessExit> exit = ExitOf([&] { LoadBbsPaths(run); });
  ASSERT_TRUE(exit);
  EXPECT_EQ(exit->code, 1);

  ASSERT_TRUE(speaker.screen);
  // By the first tone the cleared screen must already have reached the terminal, with no message
  // on it yet.
  for (const Cell& cell : *speaker.screen) ASSERT_EQ(cell, (Cell{' ', c.screenAttribute}));

  const ScreenCells& screen = run.console.Cells();
  for (int row = 1; row <= 25; ++row) {
    // Row 11 holds the 59 characters of the message in columns 10 to 68, and is checked in three
    // parts below.
    if (row == 11) continue;
    EXPECT_TRUE(BlankFrom(screen, 1, row, c.screenAttribute)) << row;
  }
  for (int column = 1; column < 10; ++column) {
    EXPECT_EQ(screen[CellIndex(column, 11)], (Cell{' ', c.screenAttribute}));
  }
  EXPECT_EQ(TextAt(screen, 10, 11, kMessage.size()), kMessage);
  for (std::size_t i = 0; i < kMessage.size(); ++i) {
    EXPECT_EQ(screen[CellIndex(10 + static_cast<int>(i), 11)].attribute, c.messageAttribute);
  }
  EXPECT_TRUE(BlankFrom(screen, 10 + static_cast<int>(kMessage.size()), 11, c.screenAttribute));
  EXPECT_EQ(run.console.Cursor(), (CursorPosition{1, 23}));

  // The siren: 320 to 600 Hz, each held f div 50 ms, then silence.
  ASSERT_EQ(platform.sounds.size(), 2u * 281 + 1);
  EXPECT_EQ(platform.sounds.front(), (SoundEvent{SoundEvent::Kind::Tone, 320}));
  // 320 div 50 is 6, the remainder being dropped.
  EXPECT_EQ(platform.sounds[1], (SoundEvent{SoundEvent::Kind::Pause, 6}));
  // Tones are at the even indexes, so 600 Hz, 280 steps after 320, is at 560.
  EXPECT_EQ(platform.sounds[2 * 280], (SoundEvent{SoundEvent::Kind::Tone, 600}));
  EXPECT_EQ(platform.sounds.back(), (SoundEvent{SoundEvent::Kind::Silence, 0}));
}

// In a text-mode attribute the top bit is blink, the next three the background and the low four
// the foreground. 0xCC is 0x80 + 4 * 16 + 12 and 0x9C is 0x80 + 1 * 16 + 12, so the message blinks
// in colour 12 on the background that was set before.
INSTANTIATE_TEST_SUITE_P(Backgrounds, MessageScreenTest,
                         ::testing::Values(ScreenCase{4, 0x4F, 0xCC}, ScreenCase{1, 0x1F, 0x9C}));

}  // namespace
}  // namespace lc::test
