// Two bulletins that would land in one file, or on a file the run reads or
// writes itself, are a bulletin that cannot be created: the stop comes before
// anything is created or written.

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>

#include "bulletin_fixture.h"
#include "support/screen_text.h"

namespace lc::test {
namespace {

constexpr std::string_view kMessage = "Unable to create Bulletin file. Check PATH in config!";

// `directory` padded with ".\" steps up to a base path of exactly 79
// characters ending in `name`: both bulletin paths are then cut back to it.
std::string CutToName(std::string directory, std::string_view name) {
  while (directory.size() + name.size() + 2 <= 79) directory += ".\\";
  if (directory.size() + name.size() < 79) directory += "\\";  // an empty step
  return directory + std::string(name);
}

TEST(CutToName, GivesBasePathsOfExactly79Characters) {
  EXPECT_EQ(CutToName("\\", "LCUT.DAT").size(), 79u);
  EXPECT_EQ(CutToName("", "lcut.cfg").size(), 79u);
}

struct Collision {
  const char* name;
  std::string bulletinBase;
};

void PrintTo(const Collision& collision, std::ostream* out) {
  *out << collision.name;
}

class BulletinCollisionTest : public BulletinFixture,
                              public ::testing::WithParamInterface<Collision> {};

TEST_P(BulletinCollisionTest, StopsBeforeAnythingIsWritten) {
  scratch.MakeDirectory("BBS/LOGS");
  const std::set<std::string> files{"LCUT.CFG", "BBS/RENEGADE.DAT", "BBS/LOGS/SYSOP.LOG",
                                    "BBS/LOGS/SYSOP2.LOG", "BBS/TEXT/OTHER.TXT"};
  for (const std::string& file : files) scratch.WriteFile(file, "old " + file);
  WriteTally("Ann\r\n2\r\n");
  state.settings.bbsDirectory = "\\BBS\\";
  state.bbsPaths.logDirectory = "\\BBS\\LOGS\\";
  state.bbsPaths.olderLogCount = 2;
  state.settings.bulletinName = GetParam().bulletinBase;

  const std::optional<ProcessExit> exit = RunWriter();

  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(exit->standardOutputLine, "");
  EXPECT_FALSE(platform.sounds.empty()) << "the siren";
  EXPECT_EQ(TextAt(state.console.Cells(), 1, 1, kMessage.size()), kMessage);
  for (const std::string& file : files) EXPECT_EQ(scratch.ReadFile(file), "old " + file) << file;
  EXPECT_EQ(scratch.ReadFile("LCUT.DAT"), "Ann\r\n2\r\n");
  EXPECT_EQ(TextDirectoryNames(), (std::set<std::string>{"OTHER.TXT"}));
}

INSTANTIATE_TEST_SUITE_P(
    EachCollision, BulletinCollisionTest,
    ::testing::Values(
        // 78 characters and more: ".ANS" and ".MSG" are both cut away.
        Collision{"BothCutToOnePath", "\\BBS\\TEXT\\" + std::string(68, 'H')},
        Collision{"BothCutLongerStill", "\\BBS\\TEXT\\" + std::string(200, 'H')},
        // The system ends a name at a NUL byte.
        Collision{"NulInTheName", std::string("\\BBS\\TEXT\\HANG\0UPS", 18)},
        Collision{"TheTallyFile", CutToName("\\", "LCUT.DAT")},
        Collision{"TheSettingsFileInAnotherCase", CutToName("", "lcut.cfg")},
        Collision{"RenegadeDat", CutToName("\\bbs\\", "RENEGADE.DAT")},
        Collision{"TheNewestLog", CutToName("\\BBS\\LOGS\\", "SYSOP.LOG")},
        Collision{"AnOlderLog", CutToName("\\BBS\\TEXT\\..\\LOGS\\", "SYSOP2.LOG")}),
    [](const ::testing::TestParamInfo<Collision>& info) { return info.param.name; });

// A link at a bulletin path reaches the file it leads to: one that leads to a
// file of the run, or to the other bulletin, is a bulletin that cannot be
// created, whether it would have been replaced or written through.
struct LinkedBulletin {
  const char* name;
  bool symbolic;        // else a hard link
  const char* at;       // the bulletin path, in the scratch directory
  const char* leadsTo;  // what it links to, in the scratch directory
};

void PrintTo(const LinkedBulletin& link, std::ostream* out) {
  *out << link.name;
}

class LinkedBulletinTest : public BulletinFixture,
                           public ::testing::WithParamInterface<LinkedBulletin> {};

TEST_P(LinkedBulletinTest, StopsBeforeAnythingIsWritten) {
  const LinkedBulletin& link = GetParam();
  scratch.MakeDirectory("BBS/LOGS");
  const std::set<std::string> files{"LCUT.CFG", "BBS/RENEGADE.DAT", "BBS/LOGS/SYSOP.LOG",
                                    "BBS/TEXT/HANGUPS.ANS"};
  for (const std::string& file : files) scratch.WriteFile(file, "old " + file);
  WriteTally("Ann\r\n2\r\n");
  state.settings.bbsDirectory = "\\BBS\\";
  state.bbsPaths.logDirectory = "\\BBS\\LOGS\\";
  try {
    if (link.symbolic) {
      std::filesystem::create_symlink(scratch.PathOf(link.leadsTo), scratch.PathOf(link.at));
    } else {
      std::filesystem::create_hard_link(scratch.PathOf(link.leadsTo), scratch.PathOf(link.at));
    }
  } catch (const std::filesystem::filesystem_error& error) {
    GTEST_SKIP() << "no links here: " << error.what();
  }

  const std::optional<ProcessExit> exit = RunWriter();

  ASSERT_TRUE(exit.has_value());
  EXPECT_EQ(exit->code, 1);
  EXPECT_EQ(TextAt(state.console.Cells(), 1, 1, kMessage.size()), kMessage);
  for (const std::string& file : files) EXPECT_EQ(scratch.ReadFile(file), "old " + file) << file;
  EXPECT_EQ(scratch.ReadFile("LCUT.DAT"), "Ann\r\n2\r\n");
  EXPECT_EQ(TextDirectoryNames(), (std::set<std::string>{"HANGUPS.ANS", "HANGUPS.MSG"}));
}

INSTANTIATE_TEST_SUITE_P(
    EachLink, LinkedBulletinTest,
    ::testing::Values(
        LinkedBulletin{"MsgLinkedToRenegadeDat", true, "BBS/TEXT/HANGUPS.MSG", "BBS/RENEGADE.DAT"},
        LinkedBulletin{"MsgLinkedToTheLog", true, "BBS/TEXT/HANGUPS.MSG", "BBS/LOGS/SYSOP.LOG"},
        LinkedBulletin{"MsgLinkedToTheSettings", true, "BBS/TEXT/HANGUPS.MSG", "LCUT.CFG"},
        LinkedBulletin{"MsgLinkedToTheTally", true, "BBS/TEXT/HANGUPS.MSG", "LCUT.DAT"},
        LinkedBulletin{"MsgLinkedToTheAns", true, "BBS/TEXT/HANGUPS.MSG", "BBS/TEXT/HANGUPS.ANS"},
        LinkedBulletin{"MsgAHardLinkOfTheLog", false, "BBS/TEXT/HANGUPS.MSG", "BBS/LOGS/SYSOP.LOG"},
        LinkedBulletin{"MsgAHardLinkOfTheAns", false, "BBS/TEXT/HANGUPS.MSG",
                       "BBS/TEXT/HANGUPS.ANS"}),
    [](const ::testing::TestParamInfo<LinkedBulletin>& info) { return info.param.name; });

}  // namespace
}  // namespace lc::test
