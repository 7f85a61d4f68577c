/*
 * Checks the search for a file by name, first in the current directory and then through a
 * semicolon-separated directory list in its order. SearchFile gives the first candidate that is a
 * file, with the list entry's own text in front of the name, or an empty string. The one
 * parameterised test builds a case's files and directories in a scratch tree, lays a file system
 * with separate current and root directories over it, and compares the returned path.
 */
#include "config/file_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/native_file_system.h"
#include "support/scratch_directory.h"

namespace lc::test {
namespace {

// Paths of files and directories are relative to the scratch directory, whose
// "cwd" is the current directory and whose "root" is the root directory.
struct SearchCase {
  const char* what;
  std::vector<std::string> files;
  std::vector<std::string> directories;
  std::string directoryList;
  std::string expected;
};

// gtest finds this function through the argument's namespace and prints the description in place
// of the struct's raw bytes.
void PrintTo(const SearchCase& c, std::ostream* out) {
  *out << c.what;
}

class SearchFileTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SearchFileTest, FindsTheFirstCandidateThatIsAFile) {
  const SearchCase& c = GetParam();
#ifdef _WIN32
  // Only the "C:" case has a list that ends with a colon. Its file is literally named
  // "C:SYSOP.LOG", so the host must accept a colon as an ordinary character.
  if (c.directoryList.ends_with(':')) GTEST_SKIP() << "on Windows \"C:\" names a drive";
#endif
  ScratchDirectory scratch;
  // Both are made up front, since a case may put nothing under one of them.
  scratch.MakeDirectory("cwd");
  scratch.MakeDirectory("root");
  for (const std::string& file : c.files) scratch.WriteFile(file, "x");
  for (const std::string& directory : c.directories) scratch.MakeDirectory(directory);
  test::NativeFileSystem files(scratch.PathOf("cwd"), scratch.PathOf("root"));

  EXPECT_EQ(SearchFile(files, "SYSOP.LOG", c.directoryList), c.expected) << c.what;
}

// An empty entry means the root when it leads the list or stands between two semicolons, but a
// final semicolon adds nothing: ";LOGS" tries the root and "LOGS;" does not. The result keeps the
// spelling of the list and of the name searched for, so cwd/logs/sysop.log is reported in
// capitals.
INSTANTIATE_TEST_SUITE_P(
    Rules, SearchFileTest,
    ::testing::Values(
        SearchCase{"current directory before the list",
                   {"cwd/SYSOP.LOG", "cwd/LOGS/SYSOP.LOG"},
                   {},
                   "LOGS\\",
                   "SYSOP.LOG"},
        SearchCase{
            "entry with its backslash", {"cwd/LOGS/SYSOP.LOG"}, {}, "LOGS\\", "LOGS\\SYSOP.LOG"},
        SearchCase{"entry without a separator gets a backslash",
                   {"cwd/LOGS/SYSOP.LOG"},
                   {},
                   "LOGS",
                   "LOGS\\SYSOP.LOG"},
        SearchCase{
            "entry ending with a slash", {"cwd/LOGS/SYSOP.LOG"}, {}, "LOGS/", "LOGS/SYSOP.LOG"},
        SearchCase{
            "entry ending with a colon gets nothing", {"cwd/C:SYSOP.LOG"}, {}, "C:", "C:SYSOP.LOG"},
        SearchCase{"later entry after a miss",
                   {"cwd/LOGS/SYSOP.LOG"},
                   {"cwd/EMPTY"},
                   "EMPTY\\;NONE;LOGS",
                   "LOGS\\SYSOP.LOG"},
        SearchCase{"leading ; is the root",
                   {"root/SYSOP.LOG", "cwd/LOGS/SYSOP.LOG"},
                   {},
                   ";LOGS",
                   "\\SYSOP.LOG"},
        SearchCase{
            "two ; in a row are the root", {"root/SYSOP.LOG"}, {}, "LOGS;;NONE", "\\SYSOP.LOG"},
        SearchCase{"a lone backslash is the root", {"root/SYSOP.LOG"}, {}, "\\", "\\SYSOP.LOG"},
        SearchCase{"trailing ; adds no root entry", {"root/SYSOP.LOG"}, {"cwd/LOGS"}, "LOGS;", ""},
        SearchCase{
            "empty list searches the current directory only", {"root/SYSOP.LOG"}, {}, "", ""},
        SearchCase{"directory named like the file is no hit",
                   {"cwd/LOGS/SYSOP.LOG"},
                   {"cwd/SYSOP.LOG"},
                   "LOGS",
                   "LOGS\\SYSOP.LOG"},
        SearchCase{"only a directory of that name: not found",
                   {},
                   {"cwd/SYSOP.LOG", "cwd/LOGS/SYSOP.LOG"},
                   "LOGS",
                   ""},
        SearchCase{"name found only in another case",
                   {"cwd/logs/sysop.log"},
                   {},
                   "LOGS",
                   "LOGS\\SYSOP.LOG"},
        SearchCase{"rejected candidate (a file as directory) is no hit",
                   {"cwd/PLAIN", "cwd/LOGS/SYSOP.LOG"},
                   {},
                   "PLAIN;LOGS",
                   "LOGS\\SYSOP.LOG"},
        SearchCase{"nowhere", {}, {"cwd/LOGS"}, "LOGS;\\", ""}));

}  // namespace
}  // namespace lc::test
