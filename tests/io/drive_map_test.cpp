/*
 * Checks how a path with a DOS drive letter becomes a path on the host. A letter's root comes
 * either from an explicit mapping or from an inference, which matches the end of the BBS directory
 * against the start of a DOS directory. One parameterised test builds a new map for each case,
 * puts in the explicit mappings, then the inferences, and compares the single path it resolves.
 * Two plain tests cover what that table does not reach: mappings that are refused, and reading the
 * drive letter off a path.
 */
#include "io/drive_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lc::test {
namespace {

// A drive map built from explicit mappings and then inferences, and the
// path it resolves.
struct ResolveCase {
  // Shown by PrintTo when a case fails. The instantiation passes no name generator, so the test
  // names themselves carry only an index.
  std::string title;
  // Letters in either case with their host directories. The directory may end in a slash or not:
  // /srv/bbs/c and /srv/bbs/c/ both join the rest of the path with a single separator.
  std::vector<std::pair<char, std::string>> mapped;
  // Left empty in the cases that have no dosDirectories, since Infer is then not called at all.
  std::string bbsDirectory;                 // where RENEGADE.DAT was found
  // Each one is a separate call of Infer, in this order, so a case can put a shorter match before
  // a longer one.
  std::vector<std::string> dosDirectories;  // the record's directories
  std::string path;
  // The drive's root, a separator and the rest of the path as it was spelled, backslashes and case
  // included, with "." and ".." steps worked out. It is nullopt when the path names no drive or
  // its drive has no root.
  std::optional<std::string> resolved;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// ResolveCase. Without it a failure would show the struct as raw bytes instead of the title.
void PrintTo(const ResolveCase& c, std::ostream* out) {
  *out << c.title;
}

// Holds no state: the map is local to the test body, so no mapping passes from one case to the
// next.
class DriveMapTest : public ::testing::TestWithParam<ResolveCase> {};

TEST_P(DriveMapTest, ResolvesThePath) {
  const ResolveCase& c = GetParam();
  DriveMap drives;
  // Explicit mappings go in first, so that an inference meets a letter already taken: with C on
  // /mnt/c, the tree /srv/bbs/c/RENEGADE does not move it. A refused mapping ends the test here,
  // because the resolved path would then say nothing about the case.
  for (const auto& [letter, directory] : c.mapped) ASSERT_TRUE(drives.Map(letter, directory));
  for (const std::string& directory : c.dosDirectories) drives.Infer(c.bbsDirectory, directory);
  // Compares optionals, so a case that expects nullopt fails if any path comes back, even an empty
  // one.
  EXPECT_EQ(drives.Resolve(c.path), c.resolved);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveMapTest,
    ::testing::Values(ResolveCase{"an explicit upper-case letter",
                                  {{'C', "/srv/bbs/c"}},
                                  "",
                                  {},
                                  "C:\\RENEGADE\\LOGS\\SYSOP.LOG",
                                  "/srv/bbs/c/RENEGADE\\LOGS\\SYSOP.LOG"},
                      ResolveCase{"an explicit lower-case letter for an upper-case path",
                                  {{'c', "/srv/bbs/c/"}},
                                  "",
                                  {},
                                  "C:\\RENEGADE\\MISC\\LOGON5.ANS",
                                  "/srv/bbs/c/RENEGADE\\MISC\\LOGON5.ANS"},
                      ResolveCase{"an explicit letter for a lower-case path with slashes",
                                  {{'C', "/srv/bbs/c/"}},
                                  "",
                                  {},
                                  "c:/rg/logs/SYSOP.LOG",
                                  "/srv/bbs/c/rg/logs/SYSOP.LOG"},
                      ResolveCase{"a path without a separator after its drive",
                                  {{'C', "/srv/bbs/c"}},
                                  "",
                                  {},
                                  "C:SYSOP.LOG",
                                  "/srv/bbs/c/SYSOP.LOG"},
                      ResolveCase{"inferred from an upper-case tree",
                                  {},
                                  "/srv/bbs/c/RENEGADE",
                                  {"C:\\RENEGADE\\LOGS\\"},
                                  "C:\\RENEGADE\\LOGS\\SYSOP.LOG",
                                  "/srv/bbs/c/RENEGADE\\LOGS\\SYSOP.LOG"},
                      ResolveCase{"inferred from a lower-case tree",
                                  {},
                                  "/srv/bbs/c/renegade/",
                                  {"C:\\RENEGADE\\LOGS\\"},
                                  "C:\\RENEGADE\\LOGS\\SYSOP.LOG",
                                  "/srv/bbs/c/RENEGADE\\LOGS\\SYSOP.LOG"},
                      ResolveCase{"inferred from two leading directories",
                                  {},
                                  "/dos/c/BBS/RG",
                                  {"C:\\BBS\\RG\\LOGS\\"},
                                  "C:\\BBS\\RG\\LOGS\\SYSOP.LOG",
                                  "/dos/c/BBS\\RG\\LOGS\\SYSOP.LOG"},
                      ResolveCase{"the longest match wins over a shorter one",
                                  {},
                                  "/dos/RG/RG",
                                  {"C:\\RG\\RG\\LOGS\\"},
                                  "C:\\RG\\RG\\LOGS\\SYSOP.LOG",
                                  "/dos/RG\\RG\\LOGS\\SYSOP.LOG"},
                      ResolveCase{"the longest match of two directories on one drive",
                                  {},
                                  "/dos/RG/RG",
                                  {"C:\\RG\\TEXT\\", "C:\\RG\\RG\\LOGS\\"},
                                  "C:\\RG\\TEXT\\LOGON5.ANS",
                                  "/dos/RG\\TEXT\\LOGON5.ANS"},
                      ResolveCase{"one directory infers the drive for another that does not",
                                  {},
                                  "/srv/bbs/c/RENEGADE/",
                                  {"C:\\RENEGADE\\LOGS\\", "C:\\TEXT\\"},
                                  "C:\\TEXT\\LOGON5.MSG",
                                  "/srv/bbs/c/TEXT\\LOGON5.MSG"},
                      ResolveCase{"two letters mapped",
                                  {{'C', "/srv/c"}, {'D', "/srv/d"}},
                                  "",
                                  {},
                                  "D:\\MISC\\LOGON5.MSG",
                                  "/srv/d/MISC\\LOGON5.MSG"},
                      ResolveCase{"an explicit mapping is not replaced by an inference",
                                  {{'C', "/mnt/c"}},
                                  "/srv/bbs/c/RENEGADE",
                                  {"C:\\RENEGADE\\LOGS\\"},
                                  "C:\\RENEGADE\\LOGS\\SYSOP.LOG",
                                  "/mnt/c/RENEGADE\\LOGS\\SYSOP.LOG"},
                      // DOS resolves ".." itself and never climbs above the drive's root.
                      ResolveCase{"a parent step at the drive's root stays on the drive",
                                  {{'C', "/srv/bbs/c"}},
                                  "",
                                  {},
                                  "C:\\..\\ESC\\LOGON5.ANS",
                                  "/srv/bbs/c/ESC\\LOGON5.ANS"},
                      ResolveCase{"parent steps past the root stay at the root",
                                  {{'C', "/srv/bbs/c"}},
                                  "",
                                  {},
                                  "C:\\RG\\..\\..\\..\\.\\TEXT\\LOGON5.ANS",
                                  "/srv/bbs/c/TEXT\\LOGON5.ANS"},
                      ResolveCase{"a parent step inside the drive goes up one directory",
                                  {{'C', "/srv/bbs/c"}},
                                  "",
                                  {},
                                  "C:/RG/LOGS/../TEXT/./LOGON5.ANS",
                                  "/srv/bbs/c/RG/TEXT/LOGON5.ANS"},
                      ResolveCase{"a directory that climbs back to the root",
                                  {{'C', "/srv/bbs/c"}},
                                  "",
                                  {},
                                  "C:\\RG\\..\\",
                                  "/srv/bbs/c/"},
                      ResolveCase{"inferred from a record's directory with parent steps",
                                  {},
                                  "/srv/bbs/c/RENEGADE",
                                  {"C:\\..\\RENEGADE\\TEXT\\..\\LOGS\\"},
                                  "C:\\RENEGADE\\LOGS\\SYSOP.LOG",
                                  "/srv/bbs/c/RENEGADE\\LOGS\\SYSOP.LOG"},
                      ResolveCase{"a path with no drive",
                                  {{'C', "/srv/c"}},
                                  "/srv/c/RENEGADE",
                                  {"C:\\RENEGADE\\LOGS\\"},
                                  "BBS\\LOGS\\SYSOP.LOG",
                                  std::nullopt},
                      ResolveCase{"a drive that is neither mapped nor inferred",
                                  {{'D', "/srv/d"}},
                                  "/srv/bbs",
                                  {"C:\\RENEGADE\\LOGS\\"},
                                  "C:\\RENEGADE\\LOGS\\SYSOP.LOG",
                                  std::nullopt},
                      ResolveCase{"a BBS directory that is the drive's root infers nothing",
                                  {},
                                  "/srv/bbs/c",
                                  {"C:\\LOGS\\"},
                                  "C:\\LOGS\\SYSOP.LOG",
                                  std::nullopt},
                      ResolveCase{"only leading directories of the DOS path count",
                                  {},
                                  "/srv/bbs/c/LOGS",
                                  {"C:\\RENEGADE\\LOGS\\"},
                                  "C:\\RENEGADE\\LOGS\\SYSOP.LOG",
                                  std::nullopt},
                      ResolveCase{"a native Windows BBS directory keeps its own spelling",
                                  {},
                                  "E:\\dosemu\\c\\RENEGADE",
                                  {"C:\\RENEGADE\\LOGS\\"},
                                  "C:\\RENEGADE\\LOGS\\SYSOP.LOG",
                                  "E:\\dosemu\\c\\RENEGADE\\LOGS\\SYSOP.LOG"}));

TEST(DriveMapTest, ALetterIsMappedOnce) {
  DriveMap drives;
  EXPECT_TRUE(drives.Map('C', "/srv/c"));
  // The same drive as 'C', because letters are compared without regard to case.
  EXPECT_FALSE(drives.Map('c', "/srv/other"));
  EXPECT_FALSE(drives.Map('1', "/srv/1"));
  // Still under /srv/c, so the refused second mapping left the first one as it was.
  EXPECT_EQ(drives.Resolve("C:\\X"), "/srv/c/X");
}

// A drive is a letter and a colon as the first two characters, and it is given back in upper case
// whatever the path's spelling.
TEST(DriveMapTest, TellsTheDriveOfAPath) {
  EXPECT_EQ(DriveMap::DriveOf("c:\\rg"), 'C');
  // Nothing has to follow the colon.
  EXPECT_EQ(DriveMap::DriveOf("Z:"), 'Z');
  EXPECT_EQ(DriveMap::DriveOf("C"), std::nullopt);
  EXPECT_EQ(DriveMap::DriveOf("1:\\"), std::nullopt);
  // The letter and colon are there, but one place too late.
  EXPECT_EQ(DriveMap::DriveOf("\\C:"), std::nullopt);
  EXPECT_EQ(DriveMap::DriveOf(""), std::nullopt);
}

}  // namespace
}  // namespace lc::test
