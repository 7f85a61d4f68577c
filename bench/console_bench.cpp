// The console's cost on a terminal, in two measures.
//
//   console_bench [--mib N] [LINECUTTER]
//
// 1. Progress-panel lines through the console and the terminal view, in
//    this process, on the real clock (so at the display's pace): 100,000
//    lines "     =[> NAME hung up on the system!" in three colours into the
//    74 x 12 panel, headless, rendered into memory, and drawn on a
//    pseudo-terminal whose output is read and thrown away. Prints the time,
//    the sends and the bytes.
// 2. The whole program (the build's own unless LINECUTTER is given) over N MiB (default 256) of
//    generated logs in 32 files on a scratch BBS, run headless (no
//    controlling terminal) and on an 80 x 25 pseudo-terminal that a reader
//    thread drains, as a terminal emulator would. Prints the best of three
//    wall times of each, their ratio (goal: at most 1.25), the program's
//    write calls beyond those of the headless run (the terminal's), and the
//    bytes the terminal received. The scratch directory is removed at the end.

#include <fcntl.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "config/bbs_record_layout.h"
#include "console/console.h"
#include "fakes/scripted_terminal.h"
#include "platform/posix_terminal.h"
#include "platform/signal_state.h"
#include "support/panel_console.h"
#include "terminal/terminal_renderer.h"

namespace {

namespace fs = std::filesystem;
using Steady = std::chrono::steady_clock;

constexpr int kLines = 100000;
constexpr int kLogCount = 32;
constexpr int kRuns = 3;

double SecondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// ---------------------------------------------------------------------------
// The panel in this process.

// Counts the sends and their bytes, rendering each into memory or passing it
// on to a real terminal.
class CountingTerminal final : public lc::Terminal {
 public:
  explicit CountingTerminal(lc::Terminal* inner = nullptr) : inner_(inner) {}
  bool Attached() const override { return true; }
  void Present(const lc::ScreenCells& cells, std::span<const lc::ScreenRect> scrolls,
               std::uint32_t dirtyRows, bool wholeScreenCleared,
               lc::CursorPosition cursor) override {
    ++sends;
    if (inner_ != nullptr) {
      inner_->Present(cells, scrolls, dirtyRows, wholeScreenCleared, cursor);
      return;
    }
    bytes_.clear();
    renderer_.Render(cells, scrolls, dirtyRows, wholeScreenCleared, cursor, bytes_);
    total += bytes_.size();
  }
  lc::Key ReadKey() override { return lc::Key{lc::Key::Kind::Closed}; }
  bool TakeBreak() override { return false; }
  void DiscardTypeahead() override {}
  void Restore() override {
    if (inner_ != nullptr) inner_->Restore();
  }

  std::size_t total = 0;
  int sends = 0;

 private:
  lc::Terminal* inner_;
  lc::TerminalRenderer renderer_;
  std::string bytes_;
};

// Writes the panel lines; returns the seconds taken.
double WritePanelLines(lc::Terminal& terminal) {
  bench::PanelConsole panel(terminal);
  lc::Console& console = panel.console;
  const char* names[] = {"JOHN DOE", "THE NIGHT OWL", "A. CALLER", "SYSOP'S FRIEND"};
  const auto start = Steady::now();
  for (int line = 0; line < kLines; ++line) {
    console.SetForeground(14);
    console.WriteText("     =[> ");
    console.SetForeground(15);
    console.WriteText(names[line % 4]);
    console.SetForeground(11);
    console.WriteLine(" hung up on the system!");
  }
  const double taken = SecondsSince(start);
  console.CloseConsole();
  return taken;
}

// Reads a pseudo-terminal's master until the slave side is closed, counting the bytes.
class Drain {
 public:
  explicit Drain(int master)
      : thread_([this, master] {
          char buffer[65536];
          for (;;) {
            const ssize_t count = ::read(master, buffer, sizeof buffer);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) break;
            bytes_ += static_cast<std::size_t>(count);
          }
        }) {}
  std::size_t Join() {
    thread_.join();
    return bytes_;
  }

 private:
  std::size_t bytes_ = 0;
  std::thread thread_;
};

void PanelInProcess() {
  lc::ScriptedTerminal headless;
  headless.SetHeadless();
  std::printf("panel, headless:         %.3f s for %d lines (goal under 0.1 s)\n",
              WritePanelLines(headless), kLines);

  CountingTerminal counting;
  const double rendered = WritePanelLines(counting);
  std::printf("panel, rendered:         %.3f s, %d sends, %zu bytes in all\n", rendered,
              counting.sends, counting.total);

  int master = -1;
  int slave = -1;
  char name[128];
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&master, &slave, name, nullptr, &size) != 0) {
    std::printf("panel, pseudo-terminal:  none available\n");
    return;
  }
  lc::SignalState signals;
  auto terminal = std::make_unique<lc::PosixTerminal>(signals, name);
  // From here the terminal alone holds the slave open; when it closes it, the
  // master's reads fail, which ends the drain as it ends a terminal emulator's.
  ::close(slave);
  Drain drain(master);
  CountingTerminal sends(terminal.get());
  const double onTerminal = WritePanelLines(sends);
  terminal.reset();
  const std::size_t drained = drain.Join();
  std::printf("panel, pseudo-terminal:  %.3f s, %d writes, %zu bytes read back (goal under 1 s)\n",
              onTerminal, sends.sends, drained);
  ::close(master);
}

// ---------------------------------------------------------------------------
// The whole program.

// Calls of the 2000-era style, about one in three ending in a hang-up.
std::string MakeLogs(const fs::path& directory, std::uint64_t bytes, std::uint64_t& hangups) {
  const char* users[] = {"JOHN SMITH",  "MARY LOU",   "ZEKE THE GEEK", "CAPTAIN CRUNCH",
                         "DARK KNIGHT", "LADY JAYNE", "PIXEL PETE",    "BAUD RATE BOB"};
  std::string chunk;
  std::uint64_t chunkHangups = 0;
  for (int call = 0; chunk.size() < (1u << 20); ++call) {
    const std::string user = users[call % 8];
    chunk += "^3Logon node 1^5 [9:0" + std::to_string(call % 10) +
             " PM  Wed Mar 16, 2022]^4 (28800 baud/Reliable)\r\n";
    chunk += "^3" + std::to_string(100 + call % 8) + "^4 -- ^0" + user + "^4 -- ^3Today 1\r\n";
    for (int activity = 0; activity < 1 + call % 5; ++activity) {
      chunk += activity % 2 == 0 ? "   Newscan of message bases\r\n" : "   Read private mail\r\n";
    }
    if (call % 3 == 0) {
      chunk += "^7-= Hung Up =-\r\n";
      ++chunkHangups;
    }
    chunk += "^4Read: ^39^4 / Time on: ^317\r\n^3Logoff^5 [9:17 PM  Wed Mar 16, 2022]\r\n";
  }
  const std::uint64_t chunksPerLog = std::max<std::uint64_t>(1, bytes / kLogCount / chunk.size());
  for (int index = 0; index < kLogCount; ++index) {
    const std::string name = index == 0 ? "SYSOP.LOG" : "SYSOP" + std::to_string(index) + ".LOG";
    std::ofstream out(directory / name, std::ios::binary);
    for (std::uint64_t k = 0; k < chunksPerLog; ++k) out << chunk;
    if (!out) return "cannot write " + name;
  }
  hangups = chunkHangups * chunksPerLog * kLogCount;
  return {};
}

void WriteBbsRecord(const fs::path& path, const std::string& text, const std::string& log) {
  const lc::BbsRecordLayout& layout = lc::kOlderBbsRecord;
  std::string record(layout.recordSize, '\0');
  record[layout.textDirectoryOffset] = static_cast<char>(text.size());
  record.replace(layout.textDirectoryOffset + 1, text.size(), text);
  record[layout.logDirectoryOffset] = static_cast<char>(log.size());
  record.replace(layout.logDirectoryOffset + 1, log.size(), log);
  record[layout.olderLogCountOffset] = static_cast<char>(kLogCount - 1);
  std::ofstream(path, std::ios::binary).write(record.data(), std::streamsize(record.size()));
}

struct ProgramRun {
  double seconds = 0;
  int exitCode = -1;
  std::uint64_t writeCalls = 0;
  std::size_t terminalBytes = 0;
};

// The write calls a finished child made, read while it is a zombie.
std::uint64_t WriteCallsOf(pid_t child) {
  std::ifstream io("/proc/" + std::to_string(child) + "/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "syscw:") return value;
  }
  return 0;
}

// Runs the program in `work`: on a fresh 80 x 25 pseudo-terminal as its
// controlling terminal, or with none.
ProgramRun RunProgram(const std::string& program, const fs::path& work, bool onTerminal) {
  int master = -1;
  int slave = -1;
  char name[128] = "";
  if (onTerminal) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master, &slave, name, nullptr, &size) != 0) {
      std::perror("openpty");
      std::exit(1);
    }
  }
  ProgramRun run;
  const auto start = Steady::now();
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    // The slave stays open, so that the drain does not see the terminal go
    // before the program has opened it.
    if (onTerminal) {
      ::close(master);
      ::ioctl(slave, TIOCSCTTY, 0);
    }
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || ::chdir(work.c_str()) != 0) ::_exit(126);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::unique_ptr<Drain> drain;
  if (onTerminal) {
    ::close(slave);
    drain = std::make_unique<Drain>(master);
  }
  siginfo_t info{};
  if (child < 0 || ::waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT) != 0) {
    std::perror("waitid");
    std::exit(1);
  }
  run.seconds = SecondsSince(start);
  run.writeCalls = WriteCallsOf(child);
  int status = 0;
  ::waitpid(child, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  if (drain) {
    run.terminalBytes = drain->Join();
    ::close(master);
  }
  return run;
}

ProgramRun BestRun(const std::string& program, const fs::path& work, bool onTerminal) {
  ProgramRun best;
  best.seconds = 1e30;
  for (int k = 0; k < kRuns; ++k) {
    const ProgramRun run = RunProgram(program, work, onTerminal);
    if (run.exitCode != 0) {
      std::fprintf(stderr, "the program ended with exit code %d\n", run.exitCode);
      std::exit(1);
    }
    if (run.seconds < best.seconds) best = run;
  }
  return best;
}

void WholeProgram(const std::string& program, std::uint64_t mib) {
  std::string pattern = (fs::temp_directory_path() / "linecutter-console-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  const fs::path root = pattern;
  const fs::path bbs = root / "BBS";
  const fs::path work = root / "RUN";
  for (const fs::path& directory : {bbs / "LOGS", bbs / "MISC", work}) {
    fs::create_directories(directory);
  }
  std::uint64_t hangups = 0;
  if (const std::string failure = MakeLogs(bbs / "LOGS", mib << 20, hangups); !failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::exit(1);
  }
  WriteBbsRecord(bbs / "RENEGADE.DAT", (bbs / "MISC").string() + "/",
                 (bbs / "LOGS").string() + "/");
  std::ofstream(work / "LCUT.CFG", std::ios::binary) << bbs.string() << "/\r\nLCUTBULL\r\n";

  const ProgramRun headless = BestRun(program, work, false);
  const ProgramRun terminal = BestRun(program, work, true);
  const double ratio = terminal.seconds / headless.seconds;
  std::printf("whole program, %llu MiB in %d logs, %llu hang-ups reported:\n",
              static_cast<unsigned long long>(mib), kLogCount,
              static_cast<unsigned long long>(hangups));
  std::printf("  headless:              %.3f s (%llu write calls)\n", headless.seconds,
              static_cast<unsigned long long>(headless.writeCalls));
  std::printf("  80 x 25 pseudo-terminal: %.3f s, %llu write calls to the terminal, %.1f KiB\n",
              terminal.seconds,
              static_cast<unsigned long long>(terminal.writeCalls - headless.writeCalls),
              static_cast<double>(terminal.terminalBytes) / 1024.0);
  std::printf("  terminal / headless:   %.2f (goal at most 1.25, %s)\n", ratio,
              ratio <= 1.25 ? "met" : "NOT met");

  std::error_code ignored;
  fs::remove_all(root, ignored);
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t mib = 256;
  std::vector<std::string> positional;
  for (int k = 1; k < argc; ++k) {
    if (std::strcmp(argv[k], "--mib") == 0 && k + 1 < argc) {
      mib = std::strtoull(argv[++k], nullptr, 10);
    } else {
      positional.emplace_back(argv[k]);
    }
  }
  if (mib == 0 || positional.size() > 1) {
    std::fprintf(stderr, "usage: console_bench [--mib N] [LINECUTTER]\n");
    return 2;
  }
  PanelInProcess();
  WholeProgram(positional.empty() ? LINECUTTER_BINARY : fs::absolute(positional[0]).string(), mib);
  return 0;
}
