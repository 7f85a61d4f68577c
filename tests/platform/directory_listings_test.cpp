#include "platform/directory_listings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/scratch_directory.h"

namespace lc::test {
namespace {

TEST(DirectoryListingsTest, FindsTheFirstMatchInByteOrder) {
  ScratchDirectory scratch;
  for (const char* name : {"sysop.log", "SysOp.Log", "SYSOP1.LOG", "Sysop.log", "other"}) {
    scratch.WriteFile(name, "");
  }
  DirectoryListings listings;
  const std::string directory = scratch.Root().string();
  EXPECT_EQ(listings.Find(directory, "SYSOP.LOG"), "SysOp.Log");
  EXPECT_EQ(listings.Find(directory + "/", "sYSOP.lOG"), "SysOp.Log");
  EXPECT_EQ(listings.Find(directory, "sysop1.log"), "SYSOP1.LOG");
  EXPECT_EQ(listings.Find(directory, "OTHER"), "other");
  EXPECT_EQ(listings.Find(directory, "SYSOP.LO"), std::nullopt);
  EXPECT_EQ(listings.Find(directory, "SYSOP.LOGS"), std::nullopt);
}

// The listing is read once: later changes by others are not seen, the
// program's own creations are, and a directory not listed yet is read
// afresh when first needed.
TEST(DirectoryListingsTest, KeepsTheListingAndLearnsWhatTheProgramCreates) {
  ScratchDirectory scratch;
  scratch.WriteFile("Logs/SysOp.log", "");
  DirectoryListings listings;
  const std::string logs = scratch.PathOf("Logs");
  ASSERT_EQ(listings.Find(logs, "SYSOP.LOG"), "SysOp.log");

  scratch.WriteFile("Logs/Bull.Ans", "");
  EXPECT_EQ(listings.Find(logs, "BULL.ANS"), std::nullopt) << "made by another since the listing";
  listings.Added(logs, "Bull.Ans");
  listings.Added(logs, "Bull.Ans");
  EXPECT_EQ(listings.Find(logs, "BULL.ANS"), "Bull.Ans");
  listings.Added(logs, "BULL.Ans");  // sorts before: now the first match
  EXPECT_EQ(listings.Find(logs, "bull.ans"), "BULL.Ans");
  listings.Added(logs, "bull.ans");
  EXPECT_EQ(listings.Find(logs, "Bull.ANS"), "BULL.Ans");

  listings.Added(scratch.PathOf("Misc"), "Lcut.Dat");  // not listed yet: nothing kept
  EXPECT_EQ(listings.Find(scratch.PathOf("Misc"), "LCUT.DAT"), std::nullopt) << "no directory";
  scratch.WriteFile("Misc/Lcut.Dat", "");
  EXPECT_EQ(listings.Find(scratch.PathOf("Misc"), "LCUT.DAT"), "Lcut.Dat")
      << "a directory that could not be listed is listed when it can be";
}

}  // namespace
}  // namespace lc::test
