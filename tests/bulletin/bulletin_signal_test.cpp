// A terminating signal at any step of the bulletins' replacement ends the run
// as that signal does, from its handler and without unwinding: the pair is
// either both old, byte for byte, or both new and whole, and no new file or
// second name is left behind.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <set>
#include <string>

#include "bulletin/bulletin_writer.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_process.h"
#include "fakes/scripted_speaker.h"
#include "fakes/scripted_terminal.h"
#include "fakes/sound_log.h"
#include "platform/posix_file_system.h"
#include "platform/posix_process.h"
#include "platform/signal_state.h"
#include "shared/program_state.h"
#include "support/expected_bulletin.h"
#include "support/faulty_file_system.h"
#include "support/scratch_directory.h"
#endif

namespace lc::test {
namespace {

#ifndef _WIN32

constexpr std::string_view kOldAns = "the old .ANS bulletin\r\n";
constexpr std::string_view kOldMsg = "the old .MSG bulletin\r\n";

struct SignalStep {
  const char* name;
  FaultOperation operation;  // SIGTERM arrives as this operation begins
  const char* pathPart;
  bool newPair;  // else the old pair stays
};

void PrintTo(const SignalStep& step, std::ostream* out) {
  *out << step.name;
}

class BulletinSignalTest : public ::testing::TestWithParam<SignalStep> {
 protected:
  void SetUp() override {
    scratch.MakeDirectory("BBS/TEXT");
    scratch.WriteFile("BBS/TEXT/HANGUPS.ANS", kOldAns);
    scratch.WriteFile("BBS/TEXT/HANGUPS.MSG", kOldMsg);
    scratch.WriteFile("LCUT.DAT", "Ann\r\n2\r\n");
  }

  // Runs the writer in a child with the real handlers; how the child ended.
  int RunWriterInChild(const SignalStep& step) const {
    const pid_t child = ::fork();
    if (child == 0) {
      std::signal(SIGTERM, SIG_DFL);
      SignalState signals;
      PosixProcess handlers(signals, "");
      handlers.InstallHandlers();
      PosixFileSystem disk(scratch.Root().string(), scratch.Root().string(),
                           &signals.temporaryFiles);
      FaultyFileSystem files(disk);
      bool raised = false;
      files.OnEvery(
          step.operation,
          [&] {
            if (!raised) {
              raised = true;
              ::raise(SIGTERM);
            }
          },
          step.pathPart);
      SoundLog sounds;
      ScriptedTerminal terminal;
      ScriptedSpeaker speaker{sounds};
      FakeClock clock{sounds};
      ScriptedProcess process;
      Platform services{files, terminal, speaker, clock, process};
      ProgramState state{services};
      state.settings.bulletinName = "\\BBS\\TEXT\\HANGUPS";
      state.console.StartConsole();
      try {
        BulletinWriter(state);
      } catch (...) {
        ::_exit(2);
      }
      ::_exit(raised ? 3 : 4);
    }
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return status;
  }

  std::set<std::string> TextDirectoryNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.PathOf("BBS/TEXT"))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  ScratchDirectory scratch;
};

TEST_P(BulletinSignalTest, LeavesOnePairWholeAndNoOtherFile) {
  const SignalStep& step = GetParam();
  const int status = RunWriterInChild(step);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
  if (step.newPair) {
    EXPECT_EQ(scratch.ReadFile("BBS/TEXT/HANGUPS.ANS"), ExpectedAns({{"Ann", "2"}}));
    EXPECT_EQ(scratch.ReadFile("BBS/TEXT/HANGUPS.MSG"), ExpectedMsg({{"Ann", "2"}}));
  } else {
    EXPECT_EQ(scratch.ReadFile("BBS/TEXT/HANGUPS.ANS"), kOldAns);
    EXPECT_EQ(scratch.ReadFile("BBS/TEXT/HANGUPS.MSG"), kOldMsg);
  }
  EXPECT_EQ(TextDirectoryNames(), (std::set<std::string>{"HANGUPS.ANS", "HANGUPS.MSG"}));
  EXPECT_EQ(scratch.ReadFile("LCUT.DAT"), "Ann\r\n2\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    EachStep, BulletinSignalTest,
    ::testing::Values(
        SignalStep{"MakingTheNewAns", FaultOperation::CreateBeside, "HANGUPS.ANS", false},
        SignalStep{"MakingTheNewMsg", FaultOperation::CreateBeside, "HANGUPS.MSG", false},
        SignalStep{"WritingTheAns", FaultOperation::Write, "HANGUPS.ANS", false},
        SignalStep{"SyncingTheMsg", FaultOperation::Sync, "HANGUPS.MSG", false},
        SignalStep{"ClosingTheAns", FaultOperation::Close, "HANGUPS.ANS", false},
        SignalStep{"SettingAsideTheAns", FaultOperation::SetAside, "HANGUPS.ANS", false},
        SignalStep{"SettingAsideTheMsg", FaultOperation::SetAside, "HANGUPS.MSG", false},
        SignalStep{"RenamingTheAns", FaultOperation::Rename, "HANGUPS.ANS", false},
        // The new .ANS is in place: the handler puts the old one back.
        SignalStep{"BetweenTheRenames", FaultOperation::Rename, "HANGUPS.MSG", false},
        // Both new ones stand: the handler only removes the second names.
        SignalStep{"RemovingTheSecondNames", FaultOperation::Remove, "HANGUPS", true}),
    [](const ::testing::TestParamInfo<SignalStep>& info) { return info.param.name; });

#else

TEST(BulletinSignalTest, IsForPosix) {
  GTEST_SKIP() << "POSIX signals; Windows ends a run by its console events";
}

#endif

}  // namespace
}  // namespace lc::test
