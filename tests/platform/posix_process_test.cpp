#include "platform/posix_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "platform/posix_file_handle.h"
#include "platform/posix_terminal.h"
#include "platform/signal_state.h"

namespace lc::test {
namespace {

constexpr const char* kDivideReport = "Runtime error 200 at 0000:0000.\r\n";

std::string ReadAll(int descriptor) {
  std::string bytes;
  pollfd wait{descriptor, POLLIN, 0};
  while (::poll(&wait, 1, 50) > 0) {
    char buffer[4096];
    const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    if (count <= 0) break;
    bytes.append(buffer, static_cast<std::size_t>(count));
  }
  return bytes;
}

struct Outcome {
  int status = 0;
  std::string standardOutput;
  std::string standardError;
  std::string terminalOutput;
  bool terminalCanonical = false;  // line mode back on the terminal afterwards
};

// Runs, in a child process with the handlers installed and a pseudo-terminal
// in raw mode, `action`; reports how the child ended. `beforeStart` runs in
// the child before the handlers are installed (what the caller set up).
template <typename Action, typename BeforeStart = void (*)()>
Outcome RunChild(
    Action action, BeforeStart beforeStart = [] {}) {
  int master = -1;
  int slave = -1;
  char name[128];
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  EXPECT_EQ(::openpty(&master, &slave, name, nullptr, &size), 0);
  int output[2];
  EXPECT_EQ(::pipe(output), 0);
  int error[2];
  EXPECT_EQ(::pipe(error), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    ::dup2(output[1], STDOUT_FILENO);
    ::dup2(error[1], STDERR_FILENO);
    // Whatever the test runner ignores, the child starts as a shell's
    // command does; `beforeStart` may ignore some again.
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXCPU, SIGALRM, SIGVTALRM,
                             SIGPROF, SIGUSR1, SIGUSR2}) {
      std::signal(signal, SIG_DFL);
    }
    beforeStart();
    SignalState signals;
    PosixTerminal terminal(signals, name);
    PosixProcess process(signals, kDivideReport);
    process.InstallHandlers();
    ScreenCells cells{};
    terminal.Present(cells, {}, ~0u, true, CursorPosition{1, 1});
    action(process);
    ::_exit(99);
  }
  ::close(output[1]);
  ::close(error[1]);
  Outcome outcome;
  ::waitpid(child, &outcome.status, 0);
  outcome.standardOutput = ReadAll(output[0]);
  outcome.standardError = ReadAll(error[0]);
  ::close(error[0]);
  outcome.terminalOutput = ReadAll(master);
  termios modes{};
  ::tcgetattr(slave, &modes);
  outcome.terminalCanonical = (modes.c_lflag & ICANON) != 0;
  ::close(output[0]);
  ::close(master);
  ::close(slave);
  return outcome;
}

struct SignalCase {
  int signal;
  bool exits;  // else killed by the signal itself
  int code;
  const char* standardOutput;
  // How the line on standard error begins ("" for none).
  std::string standardError;
};

// A run ended by a signal that ends Unix tools ends as that signal would: the
// caller sees the signal itself (a shell shows 128 + its number), never an
// exit status that reads as a run-time error's number.
TEST(PosixProcess, EveryWayOutRestoresTheTerminal) {
  const std::string ended = "linecutter: run ended by signal: ";
  const SignalCase cases[] = {
      {SIGTERM, false, SIGTERM, "", ended + "SIGTERM: "},
      {SIGHUP, false, SIGHUP, "", ended + "SIGHUP: "},
      {SIGQUIT, false, SIGQUIT, "", ended + "SIGQUIT: "},
      {SIGXCPU, false, SIGXCPU, "", ended + "SIGXCPU: "},
      {SIGALRM, false, SIGALRM, "", ended + "SIGALRM: "},
      {SIGVTALRM, false, SIGVTALRM, "", ended + "SIGVTALRM: "},
      {SIGPROF, false, SIGPROF, "", ended + "SIGPROF: "},
      {SIGUSR1, false, SIGUSR1, "", ended + "SIGUSR1: "},
      {SIGUSR2, false, SIGUSR2, "", ended + "SIGUSR2: "},
      {SIGFPE, true, 200, kDivideReport, ""},
      {SIGSEGV, false, SIGSEGV, "", ""},
      {SIGABRT, false, SIGABRT, "", ""},
      {SIGBUS, false, SIGBUS, "", ""},
  };
  for (const SignalCase& c : cases) {
    const Outcome outcome = RunChild([&c](PosixProcess&) { ::raise(c.signal); });
    if (c.exits) {
      ASSERT_TRUE(WIFEXITED(outcome.status)) << c.signal;
      EXPECT_EQ(WEXITSTATUS(outcome.status), c.code) << c.signal;
    } else {
      ASSERT_TRUE(WIFSIGNALED(outcome.status)) << c.signal;
      EXPECT_EQ(WTERMSIG(outcome.status), c.code) << c.signal;
      EXPECT_FALSE(WCOREDUMP(outcome.status)) << c.signal;
    }
    EXPECT_EQ(outcome.standardOutput, c.standardOutput) << c.signal;
    if (c.standardError.empty()) {
      EXPECT_EQ(outcome.standardError, "") << c.signal;
    } else {
      EXPECT_TRUE(outcome.standardError.starts_with(c.standardError)) << outcome.standardError;
      EXPECT_TRUE(outcome.standardError.ends_with("\n")) << outcome.standardError;
      EXPECT_EQ(outcome.standardError.find('\n'), outcome.standardError.size() - 1);
    }
    EXPECT_TRUE(outcome.terminalCanonical) << c.signal;
    EXPECT_TRUE(outcome.terminalOutput.ends_with("\x1b[0m\x1b[?25h\x1b[?7h")) << c.signal;
  }
}

// Under nohup, or as a background job, the caller has set some signals to
// be ignored: they stay ignored, and the run goes on.
TEST(PosixProcess, ASignalIgnoredAtStartStaysIgnored) {
  for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    const Outcome outcome = RunChild(
        [signal](PosixProcess&) {
          ::raise(signal);
          ::_exit(7);
        },
        [signal] { std::signal(signal, SIG_IGN); });
    ASSERT_TRUE(WIFEXITED(outcome.status)) << signal;
    EXPECT_EQ(WEXITSTATUS(outcome.status), 7) << signal;
  }
}

// A write past the file-size limit (ulimit -f) fails with EFBIG, 101, instead
// of killing the run, and the run ends as on a full disk.
TEST(PosixProcess, AWritePastTheFileSizeLimitFailsWith101) {
  char directory[] = "/tmp/lcfsize.XXXXXX";
  ASSERT_NE(::mkdtemp(directory), nullptr);
  const std::string path = std::string(directory) + "/big";
  const Outcome outcome = RunChild([&path](PosixProcess&) {
    const rlimit small{4096, RLIM_INFINITY};
    ::setrlimit(RLIMIT_FSIZE, &small);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    PosixFileHandle file(descriptor);
    const std::string bytes(8192, 'x');
    ::_exit(file.Write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  });
  ::unlink(path.c_str());
  ::rmdir(directory);
  ASSERT_TRUE(WIFEXITED(outcome.status));
  EXPECT_EQ(WEXITSTATUS(outcome.status), 101);
}

TEST(PosixProcess, InterruptSetsTheBreakAndHandlersGoBack) {
  SignalState signals;
  PosixProcess process(signals, kDivideReport);
  struct sigaction before = {};
  ::sigaction(SIGINT, nullptr, &before);
  process.InstallHandlers();
  ::raise(SIGINT);
  EXPECT_TRUE(signals.breakPending.load());
  process.RestoreHandlers();
  struct sigaction after = {};
  ::sigaction(SIGINT, nullptr, &after);
  EXPECT_EQ(after.sa_handler, before.sa_handler);
}

TEST(PosixProcess, WritesTheStandardOutputLine) {
  const Outcome outcome = RunChild([](PosixProcess& process) {
    process.WriteStandardOutputLine("Runtime error 002 at 0001:0002.\r\n");
    ::_exit(2);
  });
  ASSERT_TRUE(WIFEXITED(outcome.status));
  EXPECT_EQ(outcome.standardOutput, "Runtime error 002 at 0001:0002.\r\n");
}

TEST(PosixProcess, WritesTheStandardErrorLineToStandardErrorAlone) {
  const Outcome outcome = RunChild([](PosixProcess& process) {
    // Standard error becomes the pipe that the test reads, standard output
    // goes nowhere.
    ::dup2(STDOUT_FILENO, STDERR_FILENO);
    const int nowhere = ::open("/dev/null", O_WRONLY);
    ::dup2(nowhere, STDOUT_FILENO);
    process.WriteStandardErrorLine("linecutter: a note\n");
    process.WriteStandardOutputLine("not here\r\n");
    ::_exit(0);
  });
  ASSERT_TRUE(WIFEXITED(outcome.status));
  EXPECT_EQ(outcome.standardOutput, "linecutter: a note\n");
}

// The image is walked in memory; leaving bytes out changes the CRC, and the
// same walk gives the same CRC.
TEST(PosixProcess, LoadedImageCrcCoversTheImageWithoutTheExcludedBytes) {
  SignalState signals;
  PosixProcess process(signals, kDivideReport);
  static const char kConstant[] = "a constant in the image's read-only data";
  const std::optional<std::uint32_t> whole = process.LoadedImageCrc(nullptr, 0);
  ASSERT_TRUE(whole.has_value());
  EXPECT_EQ(process.LoadedImageCrc(nullptr, 0), whole);
  EXPECT_NE(process.LoadedImageCrc(kConstant, sizeof kConstant), whole);
}

}  // namespace
}  // namespace lc::test
