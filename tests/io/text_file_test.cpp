/*
 * Checks TextFile's reading, writing, opening and closing against an in-memory file system, a
 * wrapper that injects faults, and a real scratch directory. A TextFile is built on a file system
 * and an IoState, and failures of its text operations stay pending in that IoState until Take
 * returns and clears them. The IoCheck passed with each call selects what happens next: Unguarded
 * leaves the error pending, Tested returns it to the caller, and a guarded check throws
 * ProcessExit with the runtime error line. While an error is pending, reads and writes are skipped
 * but opening and closing still happen, so tests take the error before they go on reading.
 */
#include "io/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/memory_file_system.h"
#include "io/process_exit.h"
#include "platform/dos_error.h"
#include "support/faulty_file_system.h"
#include "support/file_handle_checks.h"
#include "support/native_file_system.h"
#include "support/scratch_directory.h"

namespace lc::test {
namespace {

using Lines = std::vector<std::string>;

// Shared by the tests that expect a stop; the address in their expected messages has to match the
// one this place reports.
constexpr IoCheck kGuarded = Guarded(FaultPlace::LogRead);  // reported at 0B7C:01A8

// Every line of the file, read while AtEnd says more is to come.
Lines ReadAll(TextFile& file, IoState& io) {
  // The Pending test in the loop is needed to stop after a failure: while an error is pending
  // AtEnd answers false and ReadLine gives "" without consuming anything, so AtEnd alone would
  // keep the loop running.
  Lines lines;
  while (!file.AtEnd(Unguarded) && !io.Pending()) lines.push_back(file.ReadLine(Unguarded));
  return lines;
}

struct ReadCase {
  const char* name;
  // A std::string rather than a C string, so that a case can hold a NUL byte; such cases use the s
  // suffix to keep the bytes after it.
  std::string bytes;
  Lines lines;
};

std::string Repeat(char c, std::size_t count) {
  return std::string(count, c);
}

std::vector<ReadCase> ReadCases() {
  using namespace std::string_literals;
  // Literals are split after \x1A where a hex digit follows, because a hex escape takes in as many
  // digits as it can: "\x1Adef" would be one escape. In "abc\r\x1A\nx" the CR ends "abc", the byte
  // after it is the end mark and not an LF, and so the LF and x are never seen.
  return {
      {"empty file", "", {}},
      {"CR LF ends a line", "abc\r\ndef\r\n", {"abc", "def"}},
      {"lone CR ends a line", "abc\rdef\r", {"abc", "def"}},
      {"last line without line end", "abc\r\ndef", {"abc", "def"}},
      {"lone LF is a character", "a\nb\r\n\n", {"a\nb", "\n"}},
      {"LF before CR is a character", "abc\n\rdef", {"abc\n", "def"}},
      {"only the first LF after CR belongs to the line end", "a\r\n\nb\r\n", {"a", "\nb"}},
      {"CR CR LF gives an empty line", "abc\r\r\n", {"abc", ""}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"0x1A ends the file",
       "abc\x1A"s
       "def\r\n",
       {"abc"}},
      {"0x1A at the start",
       "\x1A"s
       "abc\r\n",
       {}},
      {"0x1A after the last line end",
       "abc\r\n\x1A"s
       "def",
       {"abc"}},
      {"0x1A right after CR",
       "abc\r\x1A"s
       "\nx",
       {"abc"}},
      {"NUL is a character", "a\0b\r\n"s, {"a\0b"s}},
      {"255 characters are kept", Repeat('x', 255) + "\r\nnext", {Repeat('x', 255), "next"}},
      {"the rest of a longer line is skipped",
       Repeat('x', 255) + "yyyy\r\nnext\r\n",
       {Repeat('x', 255), "next"}},
      {"a long line without line end", Repeat('x', 1000), {Repeat('x', 255)}},
      {"0x1A inside the skipped rest", Repeat('x', 300) + "\x1A" + "next", {Repeat('x', 255)}},
      {"bytes 0x80 to 0xFF are characters", "\xC9\xCD\xBB\xFE\r\n", {"\xC9\xCD\xBB\xFE"}},
  };
}

// The parameter is the number of bytes the in-memory file system hands over per read.
class TextFileReadTest : public ::testing::TestWithParam<std::size_t> {};

// Short reads of 1, 2 and 3 bytes put a buffer boundary between every pair
// of bytes, CR and LF included.
TEST_P(TextFileReadTest, FollowsTheLineRules) {
  for (const ReadCase& test : ReadCases()) {
    // All cases run inside one test, so this trace is what tells a failure's case.
    SCOPED_TRACE(test.name);
    MemoryFileSystem files(GetParam());
    files.Put("LOG", test.bytes);
    IoState io;
    TextFile file(files, io);
    file.OpenRead("LOG", Unguarded);
    EXPECT_EQ(ReadAll(file, io), test.lines);
    EXPECT_EQ(io.Take(), 0);
    // Reading past the end gives an empty line and, by the last check on io, no error.
    EXPECT_EQ(file.ReadLine(Unguarded), "") << "a read at the end";
    EXPECT_TRUE(file.AtEnd(Unguarded));
    file.Close(Unguarded);
    EXPECT_EQ(io.Take(), 0);
  }
}

// The table's longest input is 1000 bytes, so with kBufferSize each case arrives in a single read,
// as a contrast to the split ones.
INSTANTIATE_TEST_SUITE_P(ReadChunks, TextFileReadTest,
                         ::testing::Values(1, 2, 3, TextFile::kBufferSize));

// Lines of every length from 0 to 300 in turn, so that line ends fall at
// every place of the reader's blocks and buffers, CR LF and lone CR mixed.
TEST_P(TextFileReadTest, ViewsGiveTheLinesOfALongFile) {
  std::string bytes;
  Lines expected;
  // Runs until three buffers are filled, which takes more than four rounds of the 301 lengths. As
  // 301 leaves 1 when divided by 3, a length's line end shifts from round to round: length 0 ends
  // in a lone CR at i = 0 and in CR LF at i = 301. A lone CR is never followed by an LF here,
  // since the next line starts with a letter or its own CR.
  for (std::size_t i = 0; bytes.size() < 3 * TextFile::kBufferSize; ++i) {
    const std::string line = Repeat(static_cast<char>('a' + i % 26), i % 301);
    bytes += line + (i % 3 == 0 ? "\r" : "\r\n");
    // Lines above the limit are expected cut, with the rest skipped up to their line end.
    expected.push_back(line.substr(0, kStringLimit));
  }
  MemoryFileSystem files(GetParam());
  files.Put("LOG", bytes);
  IoState io;
  TextFile file(files, io);
  file.OpenRead("LOG", Unguarded);
  // Each view becomes a string of its own before the next read, so nothing here relies on a view
  // outliving a later call.
  Lines lines;
  while (!file.AtEnd(Unguarded)) lines.emplace_back(file.ReadLineView(Unguarded));
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(file.ReadLineView(Unguarded), "") << "a read at the end";
  EXPECT_EQ(io.Take(), 0);
}

// The raw reads give their failures back instead of recording them, so the
// file's IoState stays clear for the thread that owns it; the end mark ends
// the bytes, and a closed file is refused.
TEST(TextFileTest, ByteReadsGiveTheirFailureBackAndLeaveTheIoStateAlone) {
  // With 4 bytes per read LOG arrives as "abcd", "efgh" and then the end mark with "ij", so the
  // mark is the first byte of a read.
  MemoryFileSystem disk(4);
  disk.Put("LOG", "abcdefgh\x1Aij");
  disk.Put("BAD", "abcdefgh");
  FaultyFileSystem files(disk);
  // Makes the second read of BAD fail, after the first has delivered "abcd".
  files.Add({FaultOperation::Read, "BAD", 2, dos_error::kGeneralFailure});
  IoState io;
  TextFile file(files, io);
  char bytes[16];
  // Starts at a value no read can give, to show that a refused read sets the count to 0 as well.
  std::size_t got = 99;
  EXPECT_EQ(file.ReadBytes(bytes, sizeof bytes, got), dos_error::kFileNotOpen);
  EXPECT_EQ(got, 0u);

  file.OpenRead("LOG", Unguarded);
  std::string read;
  // A result of 0 with no bytes means the end, so the loop needs both tests to tell the end from a
  // failure.
  for (int error = 0; (error = file.ReadBytes(bytes, sizeof bytes, got)) == 0 && got != 0;) {
    read.append(bytes, got);
  }
  EXPECT_EQ(read, "abcdefgh");
  EXPECT_EQ(file.ReadBytes(bytes, sizeof bytes, got), 0) << "no read follows the end mark";
  EXPECT_EQ(got, 0u);

  // Opens over the still open LOG; the end reached there must not carry over to the new file.
  file.OpenRead("BAD", Unguarded);
  EXPECT_EQ(file.ReadBytes(bytes, sizeof bytes, got), 0);
  EXPECT_EQ(std::string(bytes, got), "abcd");
  EXPECT_EQ(file.ReadBytes(bytes, sizeof bytes, got), dos_error::kGeneralFailure);
  EXPECT_EQ(got, 0u);
  EXPECT_FALSE(io.Pending());
  file.Close(Unguarded);
}

// Reads at offsets cut the bytes at the end mark as the plain reads do and
// say so, give their failure back with the IoState left alone, and leave the
// plain reads, and where they have reached, as they were; the size is the
// file's at its opening.
TEST(TextFileTest, ByteReadsAtOffsetsCutAtTheEndMarkAndLeaveThePlainReadsAlone) {
  MemoryFileSystem disk(4);
  disk.Put("LOG", "abcdefgh\x1Aijklmn");
  FaultyFileSystem files(disk);
  // The 13 is the offset of the failing case in the table below; reads elsewhere in LOG are
  // expected to succeed.
  files.Add({FaultOperation::Read, "LOG", 1, dos_error::kGeneralFailure, false, 0, 13});
  IoState io;
  TextFile file(files, io);
  char bytes[16];
  std::size_t got = 99;
  bool endMarked = true;
  EXPECT_EQ(file.ReadBytesAt(0, bytes, sizeof bytes, got, endMarked), dos_error::kFileNotOpen);
  EXPECT_EQ(got, 0u);

  file.OpenRead("LOG", Unguarded);
  // Eight bytes, the mark and six more: the size counts what lies behind the mark.
  EXPECT_EQ(file.SizeAtOpen(), 15u);
  EXPECT_EQ(file.ReadBytes(bytes, sizeof bytes, got), 0);
  EXPECT_EQ(std::string(bytes, got), "abcd");
  EXPECT_EQ(file.ReadOffset(), 4u);
  struct Case {
    std::uint64_t offset;
    int error;
    std::string bytes;
    bool endMarked;
  };
  // A read covers at most 4 bytes from its offset and looks for the mark only within them. Offset
  // 6 covers "gh", the mark and "i", so it gives "gh" and reports the mark; offset 8 starts on the
  // mark and gives nothing; offset 9 starts behind it and gives "ijkl" as ordinary bytes. Offset
  // 15 is the size and 99 lies beyond it: both give no bytes and no error.
  const Case cases[] = {{2, 0, "cdef", false},
                        {6, 0, "gh", true},
                        {8, 0, "", true},
                        {9, 0, "ijkl", false},
                        {13, dos_error::kGeneralFailure, "", false},
                        {14, 0, "n", false},
                        {15, 0, "", false},
                        {99, 0, "", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(file.ReadBytesAt(c.offset, bytes, sizeof bytes, got, endMarked), c.error) << c.offset;
    EXPECT_EQ(std::string(bytes, got), c.bytes) << c.offset;
    EXPECT_EQ(endMarked, c.endMarked) << c.offset;
  }
  EXPECT_FALSE(io.Pending());
  // Had the offset reads moved the plain position, this would no longer be the 4 reached before
  // the table.
  EXPECT_EQ(file.ReadOffset(), 4u);
  EXPECT_EQ(file.ReadBytes(bytes, sizeof bytes, got), 0);
  EXPECT_EQ(std::string(bytes, got), "efgh") << "the plain reads go on where they were";
  file.Close(Unguarded);
}

// Exercises the in-memory file system by itself, with no TextFile involved.
TEST(TextFileTest, MemoryFileHandlesReadAtOffsetsFromSeveralThreads) {
  MemoryFileSystem files;
  CheckReadAt(files);
}

TEST(TextFileTest, ViewReadsWhileAnErrorIsPendingGiveNothing) {
  MemoryFileSystem files;
  files.Put("LOG", "first\r\nsecond\r\n");
  IoState io;
  TextFile file(files, io);
  file.OpenRead("LOG", Unguarded);
  io.Fail(dos_error::kGeneralFailure);
  EXPECT_EQ(file.ReadLineView(Unguarded), "");
  EXPECT_EQ(io.Take(), dos_error::kGeneralFailure);
  EXPECT_EQ(file.ReadLineView(Unguarded), "first") << "the skipped read consumed nothing";
  file.Close(Unguarded);
  // No error is pending at this point, so the read is not skipped and the closed file is reported.
  EXPECT_EQ(file.ReadLineView(Unguarded), "");
  EXPECT_EQ(io.Take(), dos_error::kFileNotOpen);
}

// The last line needs no line end, and later reads give "" without an error. A caller that does
// not ask AtEnd therefore can't tell an empty line from the end.
TEST(TextFileTest, ReadsWithoutAtEnd) {
  MemoryFileSystem files;
  files.Put("LOG", "one\r\ntwo");
  IoState io;
  TextFile file(files, io);
  file.OpenRead("LOG", Unguarded);
  EXPECT_EQ(file.ReadLine(Unguarded), "one");
  EXPECT_EQ(file.ReadLine(Unguarded), "two");
  EXPECT_EQ(file.ReadLine(Unguarded), "");
  EXPECT_EQ(file.ReadLine(Unguarded), "");
  EXPECT_EQ(io.Take(), 0);
}

// Member order matters: disk is built from the scratch directory's path, and file from disk and
// io. Destruction runs the other way, so the file goes before what it uses.
class TextFileOnDiskTest : public ::testing::Test {
 protected:
  ScratchDirectory scratch;
  test::NativeFileSystem disk{scratch.Root().string(), scratch.Root().string()};
  IoState io;
  TextFile file{disk, io};

  // Leaves an error pending in io, so the caller can check it after the lines are returned.
  Lines ReadFile(const std::string& name) {
    file.OpenRead(name, Unguarded);
    Lines lines = ReadAll(file, io);
    file.Close(Unguarded);
    return lines;
  }
};

// The real buffer boundary: 255 lines of 256 bytes fill 65280 bytes, so a
// line of 255 characters puts its CR on the buffer's last byte and its LF on
// the next buffer's first.
TEST_F(TextFileOnDiskTest, LineEndSplitAcrossTheBufferBoundary) {
  // The counts of lines and bytes below only reach the boundary with this buffer size.
  static_assert(TextFile::kBufferSize == 65536);
  const std::string filler = Repeat('f', 254) + "\r\n";
  std::string bytes;
  for (int i = 0; i < 255; ++i) bytes += filler;
  bytes += Repeat('y', 255) + "\r\nnext\r\n";
  // Proves the layout before it is used: 65280 filler bytes and 255 characters fill indexes 0 to
  // 65534, which leaves 65535 for the CR.
  ASSERT_EQ(bytes[TextFile::kBufferSize - 1], '\r');
  scratch.WriteFile("SYSOP.LOG", bytes);

  const Lines lines = ReadFile("SYSOP.LOG");
  ASSERT_EQ(lines.size(), 257u);
  EXPECT_EQ(lines[254], Repeat('f', 254));
  EXPECT_EQ(lines[255], Repeat('y', 255));
  EXPECT_EQ(lines[256], "next");
  EXPECT_EQ(io.Take(), 0);
}

// The line of 400 starts at byte 65280. Its 255 kept characters end at 65534, so the skipped 145
// begin on the first buffer's last byte and run on into the second.
TEST_F(TextFileOnDiskTest, LongLineAndEndMarkAcrossTheBufferBoundary) {
  std::string bytes;
  for (int i = 0; i < 255; ++i) bytes += Repeat('f', 254) + "\r\n";
  bytes += Repeat('b', 400) + "\r\nafter\r\n";  // crosses the boundary at 65536
  // Pads to exactly two buffers: 65689 bytes are there so far, so 65381 characters and a CR LF
  // bring the size to 131072.
  bytes += Repeat('c', TextFile::kBufferSize * 2 - bytes.size() - 2) + "\r\n";
  ASSERT_EQ(bytes.size(), 2 * TextFile::kBufferSize);
  bytes +=
      "\x1A"
      "gone\r\n";  // the first byte of the third buffer
  scratch.WriteFile("SYSOP.LOG", bytes);

  const Lines lines = ReadFile("SYSOP.LOG");
  // 255 filler lines, then the long line, "after" and the padding line; "gone" lies behind the
  // mark and adds none.
  ASSERT_EQ(lines.size(), 258u);
  EXPECT_EQ(lines[255], Repeat('b', 255));
  EXPECT_EQ(lines[256], "after");
  EXPECT_EQ(lines[257], Repeat('c', 255));
  EXPECT_EQ(io.Take(), 0);
}

TEST_F(TextFileOnDiskTest, WritesLinesWithCrLf) {
  file.Create("LCUT.DAT", Unguarded);
  file.WriteLine("SYSOP", Unguarded);
  file.Write("1", Unguarded);
  file.Write("2", Unguarded);
  // An empty WriteLine ends the line that the two Write calls began, giving "12"; the next one
  // makes an empty line.
  file.WriteLine("", Unguarded);
  file.WriteLine("", Unguarded);
  file.Close(Unguarded);
  EXPECT_EQ(io.Take(), 0);
  EXPECT_EQ(scratch.ReadFile("LCUT.DAT"), "SYSOP\r\n12\r\n\r\n");
}

TEST_F(TextFileOnDiskTest, WritesMoreThanOneBuffer) {
  std::string expected;
  file.Create("BIG.MSG", Unguarded);
  // The lines come to 228890 bytes, so three full buffers are stored along the way and the close
  // stores the rest.
  for (int i = 0; i < 20000; ++i) {
    const std::string line = "line " + std::to_string(i);
    file.WriteLine(line, Unguarded);
    expected += line + "\r\n";
  }
  file.Close(Unguarded);
  EXPECT_EQ(io.Take(), 0);
  EXPECT_EQ(scratch.ReadFile("BIG.MSG"), expected);
}

TEST_F(TextFileOnDiskTest, CreateEmptiesAnExistingFile) {
  scratch.WriteFile("LCUT.DAT", "old contents\r\n");
  file.Create("LCUT.DAT", Unguarded);
  file.Close(Unguarded);
  EXPECT_EQ(io.Take(), 0);
  EXPECT_EQ(scratch.ReadFile("LCUT.DAT"), "");
}

// Output still buffered when the file object goes is not stored, as with a
// file that the run leaves open.
TEST_F(TextFileOnDiskTest, DestroyingAnOpenFileStoresNothingBuffered) {
  {
    // The inner scope destroys the file before the checks. LEFT.DAT itself exists by then, as
    // Create makes it at once; only its text is missing.
    TextFile unclosed(disk, io);
    unclosed.Create("LEFT.DAT", Unguarded);
    unclosed.WriteLine("never stored", Unguarded);
  }
  EXPECT_EQ(io.Take(), 0);
  EXPECT_EQ(scratch.ReadFile("LEFT.DAT"), "");
}

TEST_F(TextFileOnDiskTest, PathIsCutTo79Characters) {
  const std::string name79 = Repeat('N', 79);
  // The name has 86 characters; the last seven are dropped without an error.
  file.Create(name79 + "IGNORED", Unguarded);
  file.WriteLine("x", Unguarded);
  file.Close(Unguarded);
  EXPECT_EQ(io.Take(), 0);
  EXPECT_EQ(scratch.ReadFile(name79), "x\r\n");
}

TEST_F(TextFileOnDiskTest, OpenFailureSetsTheError) {
  file.OpenRead("MISSING.LOG", Unguarded);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(io.Take(), dos_error::kFileNotFound);
  // Here the directory is missing rather than the file, which gives a different error.
  file.Create("NODIR\\LCUT.DAT", Unguarded);
  EXPECT_EQ(io.Take(), dos_error::kPathNotFound);
}

// A tested opening hands its caller the error and leaves none pending; an
// error pending before it is handed on too, once the file is open all the same.
TEST_F(TextFileOnDiskTest, TestedOpeningReturnsTheErrorItTakes) {
  scratch.WriteFile("A.TXT", "a\r\n");
  EXPECT_EQ(file.OpenRead("MISSING.LOG", Tested), dos_error::kFileNotFound);
  EXPECT_FALSE(io.Pending());
  EXPECT_EQ(file.Create("NODIR\\LCUT.DAT", Tested), dos_error::kPathNotFound);
  EXPECT_FALSE(io.Pending());
  EXPECT_EQ(file.Create("B.TXT", Tested), 0);
  EXPECT_TRUE(file.IsOpen());

  io.Fail(dos_error::kDiskFull);
  // B.TXT is still open here and is closed by this opening. The ReadLine below gives "a" only
  // because Tested has taken the error; with it pending the read would be skipped.
  EXPECT_EQ(file.OpenRead("A.TXT", Tested), dos_error::kDiskFull);
  EXPECT_FALSE(io.Pending());
  EXPECT_EQ(file.ReadLine(Unguarded), "a");
}

TEST_F(TextFileOnDiskTest, OpeningAnOpenFileClosesItFirst) {
  scratch.WriteFile("A.TXT", "a\r\n");
  file.Create("B.TXT", Unguarded);
  file.WriteLine("b", Unguarded);
  // The implied close must store the buffered "b", which is checked on disk below while A.TXT is
  // the open file.
  file.OpenRead("A.TXT", Unguarded);
  EXPECT_EQ(file.ReadLine(Unguarded), "a");
  EXPECT_EQ(io.Take(), 0);
  EXPECT_EQ(scratch.ReadFile("B.TXT"), "b\r\n");
}

enum class Operation { ReadLine, AtEnd, Write, WriteLine, Close };
enum class State { Closed, Input, Output };

// The name becomes part of the test's name, so it has to be unique and made of letters, digits or
// underscores.
struct ModeCase {
  const char* name;
  State state;
  Operation operation;
  int error;
};

// A file put in the case's state: closed, open for reading or for writing.
class TextFileModeTest : public ::testing::TestWithParam<ModeCase> {
 protected:
  // Runs once the members below are built. The openings must succeed, since an error left pending
  // would make the tested operation be skipped instead of failing with its mode error.
  TextFileModeTest() {
    files.Put("IN", "line\r\n");
    if (GetParam().state == State::Input) file.OpenRead("IN", Unguarded);
    if (GetParam().state == State::Output) file.Create("OUT", Unguarded);
  }

  MemoryFileSystem files;
  IoState io;
  TextFile file{files, io};
};

// The expected results are those of a failed call: an empty line, and false from AtEnd. With a
// guarded check the call throws first, so they are not compared.
void Perform(TextFile& file, Operation operation, const IoCheck& check) {
  switch (operation) {
    case Operation::ReadLine:
      EXPECT_EQ(file.ReadLine(check), "");
      break;
    case Operation::AtEnd:
      EXPECT_FALSE(file.AtEnd(check));
      break;
    case Operation::Write:
      file.Write("x", check);
      break;
    case Operation::WriteLine:
      file.WriteLine("x", check);
      break;
    case Operation::Close:
      file.Close(check);
      break;
  }
}

TEST_P(TextFileModeTest, FailsWithTheModeError) {
  const ModeCase& test = GetParam();
  Perform(file, test.operation, Unguarded);
  EXPECT_EQ(io.Take(), test.error);
}

TEST_P(TextFileModeTest, GuardedFailureEndsTheRun) {
  const ModeCase& test = GetParam();
  try {
    Perform(file, test.operation, kGuarded);
    FAIL() << "no ProcessExit";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, test.error);
    // The message takes 33 characters and a terminating NUL, so 40 are enough for a three-digit
    // code.
    char expected[40];
    std::snprintf(expected, sizeof expected, "Runtime error %03d at 0B7C:01A8.\r\n", test.error);
    EXPECT_EQ(exit.standardOutputLine, expected);
  }
  EXPECT_EQ(io.pendingIoError, 0) << "the stop takes the error";
}

// On a closed file each operation gives 103; reading a file open for output gives 104 and writing
// one open for input 105. Close is listed only for a closed file, as it is valid in the other two
// states.
INSTANTIATE_TEST_SUITE_P(
    Modes, TextFileModeTest,
    ::testing::Values(ModeCase{"ReadLineClosed", State::Closed, Operation::ReadLine, 103},
                      ModeCase{"AtEndClosed", State::Closed, Operation::AtEnd, 103},
                      ModeCase{"WriteClosed", State::Closed, Operation::Write, 103},
                      ModeCase{"WriteLineClosed", State::Closed, Operation::WriteLine, 103},
                      ModeCase{"CloseClosed", State::Closed, Operation::Close, 103},
                      ModeCase{"ReadLineOutput", State::Output, Operation::ReadLine, 104},
                      ModeCase{"AtEndOutput", State::Output, Operation::AtEnd, 104},
                      ModeCase{"WriteInput", State::Input, Operation::Write, 105},
                      ModeCase{"WriteLineInput", State::Input, Operation::WriteLine, 105}),
    [](const auto& info) { return std::string(info.param.name); });

// Both files share one IoState, so a single error holds back the operations of each.
TEST(TextFilePendingTest, TextOperationsAreSkippedWhileAnErrorIsPending) {
  MemoryFileSystem files;
  files.Put("IN", "first\r\n");
  IoState io;
  TextFile input(files, io);
  TextFile output(files, io);
  input.OpenRead("IN", Unguarded);
  output.Create("OUT", Unguarded);

  io.Fail(162);
  EXPECT_EQ(input.ReadLine(Unguarded), "");
  EXPECT_FALSE(input.AtEnd(Unguarded));
  output.WriteLine("lost", Unguarded);
  output.Write("lost", Unguarded);
  EXPECT_EQ(io.Take(), 162) << "the skipped operations neither clear nor change it";

  EXPECT_EQ(input.ReadLine(Unguarded), "first") << "the skipped read consumed nothing";
  EXPECT_TRUE(input.AtEnd(Unguarded));
  io.Fail(162);
  EXPECT_FALSE(input.AtEnd(Unguarded)) << "more to come, even at the end";
  output.Close(Unguarded);
  EXPECT_EQ(io.Take(), 162);
  // The close was carried out in spite of the error, and the empty contents show that the skipped
  // writes never reached the buffer.
  EXPECT_EQ(*files.Find("OUT"), "");
}

TEST(TextFilePendingTest, OpenCreateAndCloseAreCarriedOut) {
  MemoryFileSystem files;
  files.Put("IN", "first\r\n");
  IoState io;
  TextFile file(files, io);

  io.Fail(5);
  file.Create("OUT", Unguarded);
  EXPECT_TRUE(file.IsOpen());
  EXPECT_NE(files.Find("OUT"), nullptr);
  file.Close(Unguarded);
  EXPECT_FALSE(file.IsOpen());
  file.OpenRead("IN", Unguarded);
  EXPECT_TRUE(file.IsOpen());
  // Reads the field directly, because Take would clear the error that the failing opening below
  // has to replace.
  EXPECT_EQ(io.pendingIoError, 5) << "success never clears the error";

  file.OpenRead("MISSING", Unguarded);
  EXPECT_EQ(io.Take(), dos_error::kFileNotFound) << "a failure of its own sets it";
}

TEST(TextFilePendingTest, GuardedOperationStopsOnAnEarlierError) {
  MemoryFileSystem files;
  files.Put("IN", "first\r\n");
  IoState io;
  TextFile file(files, io);
  file.OpenRead("IN", Unguarded);
  io.Fail(162);
  try {
    // The read has no failure of its own; the guard finds the earlier 162 and reports it at this
    // operation's place.
    file.ReadLine(kGuarded);
    FAIL() << "no ProcessExit";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, 162);
    EXPECT_EQ(exit.standardOutputLine, "Runtime error 162 at 0B7C:01A8.\r\n");
  }
}

TEST(TextFilePendingTest, GuardedSuccessReturns) {
  MemoryFileSystem files;
  files.Put("IN", "first\r\n");
  IoState io;
  TextFile file(files, io);
  file.OpenRead("IN", kGuarded);
  EXPECT_FALSE(file.AtEnd(kGuarded));
  EXPECT_EQ(file.ReadLine(kGuarded), "first");
  EXPECT_TRUE(file.AtEnd(kGuarded));
  file.Close(kGuarded);
  EXPECT_EQ(io.pendingIoError, 0);
}

// Tests put contents into memory and add faults to files, through which the TextFile works. One
// read delivers a whole buffer, so the number in a read fault counts buffers.
class TextFileFaultTest : public ::testing::Test {
 protected:
  MemoryFileSystem memory{TextFile::kBufferSize};
  FaultyFileSystem files{memory};
  IoState io;
  TextFile file{files, io};
};

TEST_F(TextFileFaultTest, ReadFailureInTheMiddleOfALog) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += Repeat('f', 254) + "\r\n";  // one buffer exactly
  bytes += "second buffer\r\n";
  memory.Put("SYSOP.LOG", bytes);
  // The fault's name is in lower case and still applies to SYSOP.LOG, as the count of injected
  // faults confirms.
  files.Add({FaultOperation::Read, "sysop.log", 2, dos_error::kGeneralFailure});

  file.OpenRead("SYSOP.LOG", Unguarded);
  // These 256 lines end on the buffer's last byte, an LF, so none of them needs the failing second
  // read.
  for (int i = 0; i < 256; ++i) ASSERT_EQ(file.ReadLine(kGuarded), Repeat('f', 254));
  try {
    file.ReadLine(kGuarded);
    FAIL() << "no ProcessExit";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, dos_error::kGeneralFailure);
  }
  EXPECT_EQ(files.Injected(), 1);
  // The stop has taken the error and the fault applies to one read only, so the same line can be
  // read again.
  EXPECT_EQ(file.ReadLine(Unguarded), "second buffer") << "the failed read consumed nothing";
}

TEST_F(TextFileFaultTest, FailedReadGivesAnEmptyLine) {
  memory.Put("LOG", "partial");
  // The first read brings all of "partial", but with no line end in sight the reader asks for
  // more. That second read fails, and the text gathered so far is not returned.
  files.Add({FaultOperation::Read, "LOG", 2, dos_error::kGeneralFailure});
  file.OpenRead("LOG", Unguarded);
  EXPECT_EQ(file.ReadLine(Unguarded), "");
  EXPECT_EQ(io.Take(), dos_error::kGeneralFailure);
}

TEST_F(TextFileFaultTest, FullDiskIsReportedByTheCloseThatStoresTheBuffer) {
  files.Add({FaultOperation::Write, "LCUT.DAT", 1, dos_error::kDiskFull, true});
  file.Create("LCUT.DAT", Unguarded);
  file.WriteLine("SYSOP", Unguarded);
  EXPECT_EQ(io.pendingIoError, 0) << "still in the buffer";
  try {
    file.Close(kGuarded);
    FAIL() << "no ProcessExit";
  } catch (const ProcessExit& exit) {
    EXPECT_EQ(exit.code, dos_error::kDiskFull);
  }
  // The file counts as closed even though its buffer could not be stored.
  EXPECT_FALSE(file.IsOpen());
}

TEST_F(TextFileFaultTest, FullDiskIsReportedByTheWriteThatFillsTheBuffer) {
  // The final true keeps the fault in force after the first write, so both the full buffer's store
  // and the later close fail.
  files.Add({FaultOperation::Write, "BULL", 1, dos_error::kDiskFull, true});
  file.Create("BULL.ANS", Unguarded);
  const std::string line = Repeat('x', 98);
  int written = 0;
  // The bound ends the loop should no error ever come up.
  while (!io.Pending() && written < 10000) {
    file.WriteLine(line, Unguarded);
    ++written;
  }
  EXPECT_EQ(io.Take(), dos_error::kDiskFull);
  // A line takes 100 bytes with its CR LF. 655 lines make 65500 and still fit; the 656th would
  // reach 65600 and forces the store.
  EXPECT_EQ(written, static_cast<int>(TextFile::kBufferSize / 100) + 1);
  // After the failed store the buffer takes text again, so this write succeeds and the error
  // returns only when the close tries to store it.
  file.WriteLine("buffered again", Unguarded);
  EXPECT_EQ(io.Take(), 0);
  file.Close(Unguarded);
  EXPECT_EQ(io.Take(), dos_error::kDiskFull);
}

TEST_F(TextFileFaultTest, FailingCloseSetsTheError) {
  memory.Put("LCUT.CFG", "C:\\BBS\\\r\n");
  // The fault hits only the close, so the read before it works normally and the error can come
  // from nowhere else.
  files.Add({FaultOperation::Close, "LCUT.CFG", 1, dos_error::kAccessDenied});
  file.OpenRead("LCUT.CFG", Unguarded);
  EXPECT_EQ(file.ReadLine(Unguarded), "C:\\BBS\\");
  file.Close(Unguarded);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(io.Take(), dos_error::kAccessDenied);
}

}  // namespace
}  // namespace lc::test
