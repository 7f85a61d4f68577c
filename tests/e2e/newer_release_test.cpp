// Whole runs over a BBS of the newer releases: a RENEGADE.DAT of their
// layout (the directories at 316 and 357, the older-log count at 1611, the
// file 11392 bytes or longer) and logs in the style of release 1.25.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/bulletin_lines.h"
#include "e2e/newer_release_log.h"
#include "e2e/scratch_bbs.h"
#include "support/expected_bulletin.h"

namespace lc::test {
namespace {

// The newer layout, written here from the BBS's record declarations rather
// than from the program's own table. The bytes where the older layout keeps
// its fields hold directories that exist but hold no logs, so that reading
// the wrong offsets shows.
std::string NewerRecord(std::size_t size, std::uint8_t olderLogCount) {
  std::string record = ScratchBbs::RenegadeRecord("BBS\\WRONG\\", "BBS\\WRONG\\", 0, size);
  ScratchBbs::PutString(record, 316, ScratchBbs::kTextDirectory);
  ScratchBbs::PutString(record, 357, ScratchBbs::kLogDirectory);
  record[1611] = static_cast<char>(olderLogCount);
  return record;
}

constexpr std::string_view kTodaysLog = kNewerReleaseTodaysLog;
constexpr std::string_view kYesterdaysLog =
    "^1Logon node 1^1 [9:10 PM  Sun Dec 20, 2026]^2 (Telnet/115200)^0\r\n"
    "^1118^2 -- ^1JOHN SMITH^2 -- ^1Today 1^0\r\n"
    "^8-= Hung Up =-^0\r\n"
    "^1Logon node 1^1 [9:40 PM  Sun Dec 20, 2026]^2 (Telnet/115200)^0\r\n"
    "^1301^2 -- ^1NEW KID^2 -- ^1Today 1^0\r\n"
    "^1 *** NewUser ***^0\r\n"
    "^8-= Hung Up =-^0\r\n"
    "^1Logoff node 1^1 [9:52 PM  Sun Dec 20, 2026]^0\r\n";

class NewerRelease : public ::testing::TestWithParam<std::size_t> {};

TEST_P(NewerRelease, RunsToTheBulletinWithTheNamesAndTheirCounts) {
  ScratchBbs bbs;
  bbs.WriteSettings();
  bbs.Scratch().MakeDirectory("BBS/WRONG");
  bbs.Scratch().WriteFile("BBS/RENEGADE.DAT", NewerRecord(GetParam(), 1));
  bbs.WriteLog("SYSOP.LOG", kTodaysLog);
  bbs.WriteLog("SYSOP1.LOG", kYesterdaysLog);

  PtySession::Options options = bbs.RunOptions();
  options.controllingTerminal = false;
  PtySession run(options);
  ASSERT_EQ(run.WaitForExit(), 0) << run.StandardOutput() << run.StandardError();

  EXPECT_EQ(bbs.Scratch().ReadFile("LCUT.DAT"), "DJ -- ECHO \r\n1\r\nJOHN SMITH \r\n2\r\n");
  const std::vector<std::string> plain = SplitLines(bbs.Bulletin(".MSG"));
  ASSERT_EQ(plain.size(), 14u + 2 + 5);
  EXPECT_EQ(plain[14], expected::MsgEntry({"DJ -- ECHO ", "1"}));
  EXPECT_EQ(plain[15], expected::MsgEntry({"JOHN SMITH ", "2"}));
  EXPECT_FALSE(bbs.Scratch().Exists("BBS/WRONG/LOGON5.MSG"));
}

// 11392 bytes: releases 1.20 and the first 1.25; 11473: the latest.
INSTANTIATE_TEST_SUITE_P(RecordSizes, NewerRelease, ::testing::Values(11392, 11473));

}  // namespace
}  // namespace lc::test
