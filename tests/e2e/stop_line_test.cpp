// Every run that does not complete says why in one line on standard error,
// as a nightly job from cron runs it: headless, the whole program. Each case
// lays out a usual mistake and gives the exit code, standard output (which
// keeps only the run-time error report) and that line.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "e2e/elf_file.h"
#include "e2e/scratch_bbs.h"
#include "e2e/tmpfs_mount.h"

namespace lc::test {
namespace {

namespace fs = std::filesystem;

// Runs the built program once for each row of a table of StopCase values and compares its exit
// code, standard output and standard error with the row's, byte for byte. The one parameterised
// test body does the work in a fixed order: it makes a fresh scratch tree, lets the row's arrange
// function fill it, applies the row's Means (a mount over BBS/TEXT, another user, or an altered
// program file) and only then starts the program. The order matters because the mount needs its
// directory in place, and the change of owner works on files that already exist. Expected messages
// carry a placeholder for the scratch root, which is known only once the tree has been made.
constexpr std::string_view kOneHangupLog = ScratchBbs::kOneHangupLog;

// How a case runs beyond the BBS it lays out.
enum class Means {
  Plain,
  AsNobody,            // as the user nobody, the scratch tree nobody's unless a case says
  ReadOnlyText,        // BBS/TEXT a read-only file system
  FullText,            // BBS/TEXT a full file system
  ChangedProgramSeal,  // a copy of the program whose seal does not match it
};

struct StopCase {
  std::string name;
  // A plain function pointer, so the table's lambdas can capture nothing. For AsNobody it is
  // called twice on the same tree, so it must be repeatable.
  void (*arrange)(const ScratchBbs&);
  Means means;
  // Equals the run-time error's number where the run reports one (103, 5 or 101), and is 1 in the
  // other rows.
  int exitCode;
  std::string standardOutput;
  std::string standardError;  // "@" stands for the scratch root
};

// GoogleTest finds this by its name and uses it to print the parameter, so a failure shows the
// case's name instead of a dump of the struct's bytes.
void PrintTo(const StopCase& c, std::ostream* out) {
  *out << c.name;
}

std::string WithRoot(std::string text, const std::string& root) {
  // Each search starts again at the front of the text, so the root itself must contain no "@".
  // With root /tmp/x, "@/LCUT.CFG" becomes "/tmp/x/LCUT.CFG"; a text without "@" comes back as it
  // was.
  for (std::size_t at; (at = text.find('@')) != std::string::npos;) text.replace(at, 1, root);
  return text;
}

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A program file that runs `program` as the user nobody.
std::string AsNobody(const ScratchBbs& bbs, std::string_view program) {
  const std::string script = bbs.Scratch().PathOf("as-nobody");
  // The exec calls replace the shell and then setpriv with the program, so the exit code the test
  // waits for is the program's own. The path stands in single quotes and so must not contain one.
  // The temporary stream closes at the end of this statement, which puts the script on disk before
  // its mode is set.
  std::ofstream(script) << "#!/bin/sh\nexec setpriv --reuid=nobody --regid=nogroup --clear-groups '"
                        << program << "'\n";
  // The script is written by root after the tree was given to nobody, so others need read and
  // execute permission to run it.
  fs::permissions(script, fs::perms(0755));
  return script;
}

// A copy of the program with one bit of its seal's CRC turned over.
std::string ChangedProgram(const ScratchBbs& bbs) {
  std::string program = ReadBytes(LINECUTTER_BINARY);
  // The marker has to occur exactly once, or it would be unclear which bytes to change; any other
  // count fails the case and leaves the copy unaltered.
  const std::vector<std::size_t> seals = ElfFile(program).Find("LCUTSEAL");
  EXPECT_EQ(seals.size(), 1u);
  // The marker LCUTSEAL is 8 characters long, so offset 8 is the first byte after it. Flipping its
  // lowest bit guarantees a different value, whatever the byte was.
  if (seals.size() == 1) program[seals.front() + 8] ^= 0x01;
  bbs.Scratch().WriteFile("LINECUT", program);
  fs::permissions(bbs.Scratch().PathOf("LINECUT"), fs::perms::owner_all);
  return bbs.Scratch().PathOf("LINECUT");
}

class StopLineTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopLineTest, SaysWhatWhereWhyAndWhatToDo) {
  const StopCase& c = GetParam();
  if (ScratchBbs::RootHoldsSettings()) GTEST_SKIP() << "/LCUT.CFG exists";
  ScratchBbs bbs;
  PtySession::Options options = bbs.RunOptions();
  // Without a controlling terminal the program has no keyboard to ask on, which is what the case
  // without settings depends on.
  options.controllingTerminal = false;
  c.arrange(bbs);

  // Declared after bbs and before run, so destruction goes the other way round: first the session,
  // then the mount, then the tree that holds the mount point.
  std::unique_ptr<TmpfsMount> disk;
  if (c.means == Means::ReadOnlyText || c.means == Means::FullText) {
    // The mount covers whatever arrange put in BBS/TEXT, while RENEGADE.DAT and the logs lie
    // outside it and stay readable. The small size, 64 KiB, leaves little to fill for the FullText
    // case.
    disk = std::make_unique<TmpfsMount>(bbs.Scratch().PathOf("BBS/TEXT"), 64 * 1024);
    if (!disk->Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
    ASSERT_TRUE(c.means == Means::ReadOnlyText ? disk->MakeReadOnly() : disk->Fill());
  }
  if (c.means == Means::AsNobody) {
    // Both the chown below and the switch of user in the script need root.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
    if (std::system("setpriv --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv";
    const std::string own = "chown -R nobody:nogroup '" + bbs.Root() + "'";
    ASSERT_EQ(std::system(own.c_str()), 0);
    // Lets nobody enter the scratch root and reach the files below it.
    fs::permissions(bbs.Root(), fs::perms(0755));
    // The recursive chown has just handed everything to nobody, including a BBS/TEXT that the case
    // had given to root, so the arrangement has to be made once more.
    c.arrange(bbs);  // again, for what the case takes from nobody
    options.program = AsNobody(bbs, LINECUTTER_BINARY);
  }
  if (c.means == Means::ChangedProgramSeal) options.program = ChangedProgram(bbs);

  PtySession run(options);
  EXPECT_EQ(run.WaitForExit(), c.exitCode) << run.StandardError();
  EXPECT_EQ(run.StandardOutput(), c.standardOutput);
  EXPECT_EQ(run.StandardError(), WithRoot(c.standardError, bbs.Root()));
}

// "BBS\TEXT\" and a base name that the 79-character cut brings to `name`
// in the BBS's directory, whatever the extension: ".\" steps, and one empty
// step where the count is odd.
std::string BaseCutTo(std::string_view name) {
  std::string base = "..\\";
  // The 9 is the length of "BBS\TEXT\". For RENEGADE.DAT (12 characters) fill is 79 - 9 - 3 - 12 =
  // 55: 27 steps of two characters and one extra backslash. The whole path is then exactly 79
  // long, and the extension falls beyond the cut.
  const std::size_t fill = 79 - 9 - base.size() - name.size();
  for (std::size_t step = 0; step < fill / 2; ++step) base += ".\\";
  if (fill % 2 != 0) base += "\\";
  return base + std::string(name);
}

void Settings(const ScratchBbs& bbs, std::string_view bulletinName) {
  // Call this after Complete, since it replaces the LCUT.CFG that Complete leaves.
  bbs.Scratch().WriteFile("LCUT.CFG", std::string(ScratchBbs::kBbsDirectory) + "\r\n" +
                                          std::string(bulletinName) + "\r\n");
}

constexpr std::string_view kCheckLineOne =
    "; check line 1 of @/LCUT.CFG: the BBS directory, ending in a backslash\n";
constexpr std::string_view kBulletinNamed =
    "; line 2 of LCUT.CFG names the bulletin, and RENEGADE.DAT its directory\n";

// Each row's name becomes part of the test's name, so names must be unique and made of letters,
// digits or underscores only.
INSTANTIATE_TEST_SUITE_P(
    EveryStop, StopLineTest,
    ::testing::Values(
        StopCase{"NoSettingsAndNoKeyboard", [](const ScratchBbs& bbs) { bbs.WithoutSettings(); },
                 Means::Plain, 103, "Runtime error 103 at 0A21:0157.\r\n",
                 "linecutter: cannot ask for the settings (Runtime error 103 at 0A21:0157): "
                 "LCUT.CFG (tried as @/LCUT.CFG): not found, and no terminal to type them on; "
                 "run linecutter once on a terminal in @/, or write LCUT.CFG there with two "
                 "lines: the BBS directory, ending in a backslash (C:\\RENEGADE\\), and the "
                 "bulletin's name without extension (LOGON5)\n"},
        StopCase{"SettingsUnreadable",
                 [](const ScratchBbs& bbs) {
                   bbs.Complete(0);
                   // With no permission bits even the file's owner is refused, but root would not
                   // be, hence AsNobody.
                   fs::permissions(bbs.Scratch().PathOf("LCUT.CFG"), fs::perms::none);
                 },
                 Means::AsNobody, 1, "",
                 "linecutter: cannot open the settings file: LCUT.CFG (tried as @/LCUT.CFG): "
                 "Permission denied; run linecutter in the directory that holds its LCUT.CFG\n"},
        StopCase{"NoRenegadeDat", [](const ScratchBbs& bbs) { bbs.WriteSettings(); }, Means::Plain,
                 1, "",
                 "linecutter: cannot read the BBS's configuration: BBS\\RENEGADE.DAT (tried as "
                 "@/BBS/RENEGADE.DAT): No such file or directory" +
                     std::string(kCheckLineOne)},
        StopCase{"RenegadeDatTooShort",
                 [](const ScratchBbs& bbs) {
                   bbs.WriteSettings();
                   // One byte short of the 7031 that the first record needs, the nearest length
                   // that must be refused.
                   bbs.Scratch().WriteFile(
                       "BBS/RENEGADE.DAT",
                       ScratchBbs::RenegadeRecord("BBS\\TEXT\\", "BBS\\LOGS\\", 0, 7030));
                 },
                 Means::Plain, 1, "",
                 "linecutter: cannot read the BBS's configuration: BBS\\RENEGADE.DAT (tried as "
                 "@/BBS/RENEGADE.DAT): it has 7030 bytes, fewer than the 7031 of its first "
                 "record" +
                     std::string(kCheckLineOne)},
        StopCase{"NoSysopLog", [](const ScratchBbs& bbs) { bbs.Complete(0); }, Means::Plain, 1, "",
                 "linecutter: SYSOP.LOG not found: SYSOP.LOG (tried as @/SYSOP.LOG), "
                 "BBS\\LOGS\\SYSOP.LOG (tried as @/BBS/LOGS/SYSOP.LOG): no such file; check the "
                 "log directory in the BBS's configuration\n"},
        StopCase{"AnOlderLogMissing",
                 [](const ScratchBbs& bbs) {
                   bbs.Complete(2);
                   bbs.WriteLog("SYSOP.LOG", kOneHangupLog);
                   // Log 1 is present, so the run gets past it and must name log 2, the first one
                   // missing.
                   bbs.WriteLog("SYSOP1.LOG", kOneHangupLog);
                 },
                 Means::Plain, 1, "",
                 "linecutter: SysOp log 2 is missing: BBS\\LOGS\\SYSOP2.LOG (tried as "
                 "@/BBS/LOGS/SYSOP2.LOG): No such file or directory; RENEGADE.DAT counts 2 older "
                 "logs, so a board younger than 2 days stops here\n"},
        StopCase{"ADirectoryWhereTheBulletinGoes",
                 [](const ScratchBbs& bbs) {
                   bbs.Complete(0);
                   bbs.WriteLog("SYSOP.LOG", kOneHangupLog);
                   bbs.Scratch().MakeDirectory("BBS/TEXT/LOGON5.ANS");
                 },
                 Means::Plain, 1, "",
                 "linecutter: cannot create the bulletin: BBS\\TEXT\\LOGON5.ANS (tried as "
                 "@/BBS/TEXT/LOGON5.ANS): not a regular file (a directory or device is there)" +
                     std::string(kBulletinNamed)},
        StopCase{"BothBulletinsOneFile",
                 [](const ScratchBbs& bbs) {
                   bbs.Complete(0);
                   bbs.WriteLog("SYSOP.LOG", kOneHangupLog);
                   // 9 characters of directory, 69 of name and the dot make 79, so the cut removes
                   // both extensions and the two bulletins end up with the same name.
                   Settings(bbs, std::string(69, 'B'));
                 },
                 Means::Plain, 1, "",
                 "linecutter: cannot create the bulletin: BBS\\TEXT\\" + std::string(69, 'B') +
                     ". (tried as @/BBS/TEXT/" + std::string(69, 'B') +
                     ".): both bulletins are this one file" + std::string(kBulletinNamed)},
        StopCase{"ABulletinOnTheBbsFile",
                 [](const ScratchBbs& bbs) {
                   bbs.Complete(0);
                   bbs.WriteLog("SYSOP.LOG", kOneHangupLog);
                   Settings(bbs, BaseCutTo("RENEGADE.DAT"));
                 },
                 Means::Plain, 1, "",
                 "linecutter: cannot create the bulletin: BBS\\TEXT\\" + BaseCutTo("RENEGADE.DAT") +
                     " (tried as @/BBS/RENEGADE.DAT): it is BBS\\RENEGADE.DAT, a file the run "
                     "reads" +
                     std::string(kBulletinNamed)},
        StopCase{"ATextDirectoryOfAnotherUser",
                 [](const ScratchBbs& bbs) {
                   bbs.Complete(0);
                   bbs.WriteLog("SYSOP.LOG", kOneHangupLog);
                   // The arrangement also runs before the test checks for root, so without root
                   // the chown is left out and the case is skipped afterwards.
                   if (::geteuid() == 0) {
                     [[maybe_unused]] const int owned =
                         ::chown(bbs.Scratch().PathOf("BBS/TEXT").c_str(), 0, 0);
                   }
                 },
                 Means::AsNobody, 1, "",
                 "linecutter: cannot create the bulletin: BBS\\TEXT\\LOGON5.ANS (tried as "
                 "@/BBS/TEXT/LOGON5.ANS): Permission denied; let the user who runs linecutter "
                 "write in that directory\n"},
        StopCase{"AReadOnlyTextDirectory",
                 [](const ScratchBbs& bbs) {
                   bbs.Complete(0);
                   bbs.WriteLog("SYSOP.LOG", kOneHangupLog);
                 },
                 Means::ReadOnlyText, 1, "",
                 "linecutter: cannot create the bulletin: BBS\\TEXT\\LOGON5.ANS (tried as "
                 "@/BBS/TEXT/LOGON5.ANS): Read-only file system\n"},
        StopCase{"ATallyFileThatIsADirectory",
                 [](const ScratchBbs& bbs) {
                   bbs.Complete(0);
                   bbs.WriteLog("SYSOP.LOG", kOneHangupLog);
                   // A directory under the tally file's name makes its creation fail, after the
                   // earlier steps have found all they need.
                   bbs.Scratch().MakeDirectory("LCUT.DAT");
                 },
                 Means::Plain, 5, "Runtime error 005 at 0B7C:0043.\r\n",
                 "linecutter: create failed (Runtime error 005 at 0B7C:0043): LCUT.DAT (tried as "
                 "@/LCUT.DAT): Is a directory\n"},
        StopCase{"AFullTextDirectory",
                 [](const ScratchBbs& bbs) {
                   bbs.Complete(0);
                   // On the full file system the bulletins can still be created, so the run stops
                   // at a write, with error 101, and not at the creation.
                   bbs.WriteLog("SYSOP.LOG", kOneHangupLog);
                 },
                 Means::FullText, 101, "Runtime error 101 at 0C02:0C4B.\r\n",
                 "linecutter: write failed (Runtime error 101 at 0C02:0C4B): BBS\\TEXT\\LOGON5.MSG "
                 "(tried as @/BBS/TEXT/LOGON5.MSG): No space left on device\n"},
        StopCase{"AChangedProgram",
                 [](const ScratchBbs& bbs) {
                   bbs.Complete(0);
                   // The tree is the same as in the two mount cases, so the altered seal is the
                   // only reason to stop.
                   bbs.WriteLog("SYSOP.LOG", kOneHangupLog);
                 },
                 Means::ChangedProgramSeal, 1, "",
                 "linecutter: the start-up check failed: the program's code as loaded: it does not "
                 "match the seal that its build recorded; install linecutter again from its "
                 "package or build\n"}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return info.param.name; });

}  // namespace
}  // namespace lc::test
