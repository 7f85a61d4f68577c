// Whole runs in-process over a BBS laid out as a DOS emulator keeps it: the
// BBS's drive C: is a directory, and RENEGADE.DAT names its directories on
// that drive. Each case gives the tree, LCUT.CFG's BBS directory, the
// record's directories and the command line, and what the run comes to.

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>
#include <vector>

#include "run/command_line.h"
#include "run/run_fixture.h"

namespace lc::test {
namespace {

// The older layout: the text directory at 41, the log directory at 123,
// the older-log count at 1009.
std::string Record(std::string_view textDirectory, std::string_view logDirectory) {
  std::string record(7031, '\0');
  record[41] = static_cast<char>(textDirectory.size());
  record.replace(42, textDirectory.size(), textDirectory);
  record[123] = static_cast<char>(logDirectory.size());
  record.replace(124, logDirectory.size(), logDirectory);
  return record;
}

constexpr std::string_view kLog =
    "^1Logon node 1^1 [9:12 PM  Thu Mar 14, 2024]^2 (Telnet/115200)^0\r\n"
    "^1101^2 -- ^1ALICE^2 -- ^1Today 1^0\r\n"
    "^8-= Hung Up =-^0\r\n";

struct DriveCase {
  std::string title;
  std::string bbsAt;          // under the current directory: RENEGADE.DAT's directory
  std::string logsAt;         // SYSOP.LOG's
  std::string textAt;         // the bulletins'
  std::string bbsDirectory;   // LCUT.CFG's first line; "@" stands for the current directory
  std::string textDirectory;  // the record's
  std::string logDirectory;
  std::vector<std::string> options;  // "@" stands for the current directory
  int exitCode;
  std::string standardError;  // "@" stands for the current directory
  std::string screenText = "[ SYSOP.LOG ] NOT found in path!";  // shown after a stop
};

void PrintTo(const DriveCase& c, std::ostream* out) {
  *out << c.title;
}

std::string WithCurrent(std::string text, const std::string& current) {
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, current);
  return text;
}

class DriveResolutionTest : public ::testing::TestWithParam<DriveCase>, public RunWorld {
 protected:
  DriveResolutionTest() : RunWorld(Root::Real) { SealProgram(); }
};

#ifdef _WIN32
// The drive letter that an option of the command line maps, or 0.
char MappedLetter(const std::vector<std::string>& options, std::size_t index) {
  constexpr std::string_view kJoined = "--drive=";
  std::string_view value = options[index];
  if (value.starts_with(kJoined)) {
    value.remove_prefix(kJoined.size());
  } else if (index == 0 || options[index - 1] != "--drive") {
    return 0;
  }
  if (value.size() < 2 || (value[1] != ':' && value[1] != '=')) return 0;
  return static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
}
#endif

TEST_P(DriveResolutionTest, RunsOrStopsAsTheMapSays) {
  const DriveCase& c = GetParam();
  const std::string current = scratch.PathOf("run");
#ifdef _WIN32
  // Drive letters are native here: mapping the drive that the scratch
  // directory itself lies on moves the test's own files too.
  for (std::size_t i = 0; i < c.options.size(); ++i) {
    if (MappedLetter(c.options, i) == std::toupper(static_cast<unsigned char>(current[0]))) {
      GTEST_SKIP() << "the case maps drive " << current[0] << ":, where the scratch directory is";
    }
  }
#endif
  scratch.WriteFile("run/LCUT.CFG", WithCurrent(c.bbsDirectory, current) + "\r\nLOGON5\r\n");
  scratch.WriteFile("run/" + c.bbsAt + "RENEGADE.DAT", Record(c.textDirectory, c.logDirectory));
  scratch.WriteFile("run/" + c.logsAt + "SYSOP.LOG", kLog);
  scratch.MakeDirectory("run/" + c.textAt);

  std::vector<std::string> arguments{"linecutter"};
  for (const std::string& option : c.options) arguments.push_back(WithCurrent(option, current));
  EXPECT_EQ(RunCommandLine(arguments, state), c.exitCode);

  // Where drive letters are native, a drive that the system has needs no
  // map, and no note asks for one.
  std::string standardError = WithCurrent(c.standardError, current);
  constexpr std::string_view kNotMapped = ", which is not mapped";
  if (const std::size_t note = standardError.find(kNotMapped);
      note != std::string::npos && platform.disk.IsNativeDrive(standardError[note - 2])) {
    standardError.clear();
  }
  // A wrong command line says so in its one line; a run that stops says why
  // first, and the notes follow.
  EXPECT_EQ(c.exitCode == 64 ? platform.process.standardError : NotesAfterStopLine(c.exitCode),
            standardError);
  EXPECT_EQ(platform.process.standardOutput, "");
  const bool complete = c.exitCode == 0;
  EXPECT_EQ(scratch.Exists("run/" + c.textAt + "LOGON5.ANS"), complete);
  EXPECT_EQ(scratch.Exists("run/" + c.textAt + "LOGON5.MSG"), complete);
  if (complete) {
    EXPECT_EQ(scratch.ReadFile("run/LCUT.DAT"), "ALICE \r\n1\r\n");
  } else if (c.exitCode == 1) {
    EXPECT_TRUE(ScreenHolds(c.screenText)) << c.screenText;
  } else {
    EXPECT_EQ(platform.terminal.Presents(), 0);
    EXPECT_FALSE(scratch.Exists("run/LCUT.DAT"));
  }
}

const std::string kUnmappedC =
    "linecutter: C:\\RENEGADE\\LOGS\\ is on drive C:, which is not mapped; run with --drive "
    "C:=DIR\n";

// The emulator's drive C: in c/, the BBS in c/RENEGADE/ with LOGS/ and MISC/,
// and a record that names them C:\RENEGADE\LOGS\ and C:\RENEGADE\MISC\.
DriveCase OnDriveC(std::string title, std::string bbsDirectory, std::vector<std::string> options,
                   int exitCode = 0, std::string standardError = "") {
  return DriveCase{std::move(title),        "c/RENEGADE/",           "c/RENEGADE/LOGS/",
                   "c/RENEGADE/MISC/",      std::move(bbsDirectory), "C:\\RENEGADE\\MISC\\",
                   "C:\\RENEGADE\\LOGS\\",  std::move(options),      exitCode,
                   std::move(standardError)};
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveResolutionTest,
    ::testing::Values(
        OnDriveC("an explicit upper-case letter", "@/c/RENEGADE/", {"--drive", "C:=@/c"}),
        DriveCase{"an explicit lower-case letter without its colon",
                  "dos/RENEGADE/",
                  "dos/RENEGADE/LOGS/",
                  "dos/RENEGADE/MISC/",
                  "dos/RENEGADE/",
                  "c:/renegade/misc/",
                  "c:/renegade/logs/",
                  {"--drive=c=@/dos"},
                  0,
                  ""},
        OnDriveC("inferred from an upper-case tree", "c/RENEGADE/", {}),
        DriveCase{"inferred from a lower-case tree",
                  "c/renegade/",
                  "c/renegade/logs/",
                  "c/renegade/misc/",
                  "@/c/renegade/",
                  "C:\\RENEGADE\\MISC\\",
                  "C:\\RENEGADE\\LOGS\\",
                  {},
                  0,
                  ""},
        DriveCase{"inferred from the longest match",
                  "c/RG/RG/",
                  "c/RG/RG/LOGS/",
                  "c/RG/RG/MISC/",
                  "c\\RG\\RG\\",
                  "C:\\RG\\RG\\MISC\\",
                  "C:\\RG\\RG\\LOGS\\",
                  {},
                  0,
                  ""},
        DriveCase{"two letters mapped",
                  "c/RENEGADE/",
                  "c/RENEGADE/LOGS/",
                  "d/MISC/",
                  "c/RENEGADE/",
                  "D:\\MISC\\",
                  "C:\\RENEGADE\\LOGS\\",
                  {"--drive", "C:=@/c", "--drive", "d:=@/d"},
                  0,
                  ""},
        OnDriveC("a BBS directory on a mapped drive", "C:\\RENEGADE\\", {"--drive", "C=@/c"}),
        // Each entry of the list is mapped for the search, so SYSOP.LOG is
        // found; the scan joins the whole list to the log's name, as it does
        // with any list, and stops.
        DriveCase{"the entries of a search list",
                  "c/RENEGADE/",
                  "c/RENEGADE/LOGS/",
                  "c/RENEGADE/MISC/",
                  "c/RENEGADE/",
                  "C:\\RENEGADE\\MISC\\",
                  "X:\\OLD\\;C:\\RENEGADE\\LOGS\\",
                  {},
                  1,
                  "linecutter: X:\\OLD\\;C:\\RENEGADE\\LOGS\\ is on drive X:, which is not mapped; "
                  "run with --drive X:=DIR\n",
                  "[ X:\\OLD\\;C:\\RENEGADE\\LOGS\\SYSOP.LOG ] is missing!"},
        DriveCase{"paths with no drive",
                  "BBS/",
                  "BBS/LOGS/",
                  "BBS/TEXT/",
                  "BBS\\",
                  "BBS\\TEXT\\",
                  "BBS\\LOGS\\",
                  {},
                  0,
                  ""},
        DriveCase{"a drive that neither maps nor infers",
                  "bbs/",
                  "c/RENEGADE/LOGS/",
                  "c/RENEGADE/MISC/",
                  "bbs/",
                  "C:\\RENEGADE\\MISC\\",
                  "C:\\RENEGADE\\LOGS\\",
                  {},
                  1,
                  kUnmappedC},
        OnDriveC("a --drive to a missing directory", "c/RENEGADE/", {"--drive", "C:=@/none"}, 64,
                 "linecutter: --drive C:=@/none: '@/none' is not an existing directory (see "
                 "linecutter --help)\n")));

}  // namespace
}  // namespace lc::test
