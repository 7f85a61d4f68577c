/*
 * Runs the RENEGADE.DAT maker as a separate process and checks the bytes it writes and the
 * arguments it refuses. Each test has its own scratch directory, passes the output path in single
 * quotes through RunTool, and reads the file back to look at fixed offsets.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "support/scratch_directory.h"

namespace lc::test {
namespace {

// The command goes through the shell, so backslashes and paths in the arguments need single
// quotes. A tool that dies from a signal gives -1, which matches no expected exit code.
int RunTool(const std::string& arguments) {
  const std::string command =
      std::string(LINECUTTER_MAKE_RENEGADE_DAT) + " " + arguments + " 2>/dev/null";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A field is a length byte followed by its characters; the cast keeps lengths above 127 from
// turning negative.
std::string Field(const std::string& bytes, std::size_t offset) {
  return bytes.substr(offset + 1, static_cast<unsigned char>(bytes[offset]));
}

TEST(MakeRenegadeDat, WritesTheOlderLayoutByDefault) {
  ScratchDirectory scratch;
  const std::string out = scratch.PathOf("RENEGADE.DAT");
  ASSERT_EQ(RunTool("'" + out + "' --text 'MISC\\' --log 'LOGS\\' --older 3"), 0);

  const std::string bytes = scratch.ReadFile("RENEGADE.DAT");
  ASSERT_EQ(bytes.size(), 7031u);
  EXPECT_EQ(Field(bytes, 41), "MISC\\");
  EXPECT_EQ(Field(bytes, 123), "LOGS\\");
  EXPECT_EQ(bytes[1009], 3);
  std::string rest = bytes;
  // Six bytes are the length byte and the five characters of "MISC\"; the blanked copy must then
  // be all zero.
  rest.replace(41, 6, 6, '\0');
  rest.replace(123, 6, 6, '\0');
  rest[1009] = '\0';
  EXPECT_EQ(rest, std::string(7031, '\0')) << "zero elsewhere";
}

TEST(MakeRenegadeDat, WritesTheNewerLayoutFrom11392Bytes) {
  ScratchDirectory scratch;
  const std::string out = scratch.PathOf("RENEGADE.DAT");
  ASSERT_EQ(RunTool("'" + out + "' --text 'MISC\\' --log 'LOGS\\' --older 255 --size 11473"), 0);

  const std::string bytes = scratch.ReadFile("RENEGADE.DAT");
  ASSERT_EQ(bytes.size(), 11473u);
  EXPECT_EQ(Field(bytes, 316), "MISC\\");
  EXPECT_EQ(Field(bytes, 357), "LOGS\\");
  EXPECT_EQ(static_cast<unsigned char>(bytes[1611]), 255);
  EXPECT_EQ(bytes[41], '\0');
}

TEST(MakeRenegadeDat, RefusesBadArgumentsWithExitCode2) {
  ScratchDirectory scratch;
  const std::string out = "'" + scratch.PathOf("RENEGADE.DAT") + "'";
  // 256 does not fit the single byte that holds the older value.
  for (const std::string& arguments : {
           std::string{},
           out + " --text A --log B",
           out + " --text A --log B --older 256",
           out + " --text A --log B --older x",
           out + " --text A --log B --older 1 --size",
           out + " --text A --log B --older 1 --size 1000",
           out + " --text A --log B --older 1 --colour red",
           out + " --text " + std::string(41, 'T') + " --log B --older 1 --size 11392",
       }) {
    EXPECT_EQ(RunTool(arguments), 2) << arguments;
  }
  EXPECT_FALSE(scratch.Exists("RENEGADE.DAT"));
}

}  // namespace
}  // namespace lc::test
