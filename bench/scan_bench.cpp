// The log scan's speed and memory on SysOp logs of three kinds.
//
//   scan_bench [LINECUTTER [MAKE_RENEGADE_DAT]] [--mib N] [--first-cpu K] [--style NAME]...
//              [--keep]
//
// Writes, each into a directory of its own under a fresh temporary one, the
// logs of every style (or of those named by --style):
//  - "releases": N MiB (default 1024) in 8 logs in the BBS's styles (the
//    2000-era style, the older "-- NAME #n" style with new users, and the
//    1.20 and 1.25 styles), about a third of the calls ending in a hang-up;
//  - "coloured": the same calls, with their colour codes moved into the
//    words, one code every 8 to 12 bytes in every kind of line, as a SysOp's
//    colour-edited strings make them (N MiB in 8 logs);
//  - "daily": a board that keeps 256 daily logs of 1 MiB each, the calls of
//    the "releases" style.
// For each style it times, in this process, the log scan with its tally
// (ScanLogs over the real file services, the console headless) on each
// instruction-set path the processor has, alone and with workers. Given the
// program's path, it runs the whole program on a scratch BBS over the same
// logs, for 1, 2, 4 and 8 processors as far as the machine has them (each
// run bound to its processors, as `taskset` does, from the K-th processor it
// may run on (counted from 0; 0 unless --first-cpu says otherwise), for a
// machine shared with other work): headless, and on an 80x25
// pseudo-terminal that is drained as an emulator does; and `wc -l` and `cat`
// over the same files, bound the same way. It prints the times, the ratios
// with their goals, the program's write calls and its peak resident memory,
// and at the end one table of the ratios to `wc -l`, a row a style.
// RENEGADE.DAT is written by MAKE_RENEGADE_DAT when given, else directly in
// the older layout. Every time is the best of five runs; the whole runs and
// `wc -l` and `cat` take turns, so that all meet the same moments of a shared
// machine. The temporary directory is removed at the end, unless --keep is
// given (for profiling the program over the same BBS).

#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "console/title_screen.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_process.h"
#include "fakes/scripted_speaker.h"
#include "io/process_exit.h"
#include "platform/posix_file_system.h"
#include "platform/processor_count.h"
#include "scan/colour_codes.h"
#include "scan/hangup_counting.h"
#include "scan/log_scanner.h"
#include "scan/tally_file.h"
#include "shared/program_state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 5;
constexpr double kMiB = 1024.0 * 1024.0;

// ---------------------------------------------------------------------------
// The logs.

class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return state_;
  }
  std::size_t Below(std::size_t bound) { return static_cast<std::size_t>(Next() % bound); }

 private:
  std::uint64_t state_;
};

// The BBS release a log's calls are written by.
enum class Release { Era2000, Numbered, Release120, Release125 };

// Twelve callers: with the numbered style's trailing space each has two
// names, 24 in all, so the tally never drops one and its sum checks the scan.
constexpr std::string_view kUsers[] = {"JOHN SMITH",     "MARY LOU",       "ZEKE THE GEEK",
                                       "CAPTAIN CRUNCH", "DARK KNIGHT",    "LADY JAYNE",
                                       "PIXEL PETE",     "OLD MAN RIVERS", "DJ -- ECHO",
                                       "THE WANDERER",   "SILICON SALLY",  "BAUD RATE BOB"};

constexpr std::string_view kActivities[] = {
    "Newscan of message bases",  "Read private mail",
    "Posted in General Chatter", "Downloaded DOOM2UPD.ZIP",
    "Uploaded ANSIPACK.ZIP",     "Opened door Legend of the Red Dragon",
    "Read the bulletins",        "Sent private mail to MARY LOU"};

struct Call {
  std::string text;
  bool counted;  // ends in a hang-up that the scan counts
};

std::string Stamp(Random& random) {
  return std::to_string(1 + random.Below(12)) + ":" + std::to_string(10 + random.Below(50)) +
         (random.Below(2) == 0 ? " AM" : " PM") + "  Wed Mar 16, 2022";
}

Call MakeCall(Random& random, Release style) {
  const std::size_t user = random.Below(std::size(kUsers));
  const std::string name(kUsers[user]);
  const std::string number = std::to_string(100 + user);
  const bool hangup = random.Below(3) == 0;
  const bool newUser = style == Release::Numbered && random.Below(10) == 0;
  const std::string end = style == Release::Release120   ? "^1"
                          : style == Release::Release125 ? "^0"
                                                         : "";
  std::vector<std::string> lines;
  switch (style) {
    case Release::Era2000:
    case Release::Release120:
      lines.push_back("^3Logon node 1^5 [" + Stamp(random) + "]^4 (28800 baud/Reliable)");
      lines.push_back("^3" + number + "^4 -- ^0" + name + "^4 -- ^3Today 1");
      break;
    case Release::Numbered:
      lines.push_back("Logon node 1 [" + Stamp(random) + "] (2400 baud)");
      lines.push_back("-- " + name + " #" + number + " on Node 1");
      if (newUser) lines.push_back(" *** NewUser ***");
      break;
    case Release::Release125:
      lines.push_back("^1Logon node 1^1 [" + Stamp(random) + "]^2 (Telnet/115200)");
      lines.push_back("^1" + number + "^2 -- ^1" + name + "^2 -- ^1Today 1");
      break;
  }
  const std::size_t activities = 1 + random.Below(4);
  for (std::size_t i = 0; i < activities; ++i) {
    lines.push_back("   " + std::string(kActivities[random.Below(std::size(kActivities))]));
  }
  if (hangup) lines.push_back(style == Release::Release125 ? "^8-= Hung Up =-" : "^7-= Hung Up =-");
  lines.push_back("^4Read: ^3" + std::to_string(random.Below(20)) + "^4 / Time on: ^3" +
                  std::to_string(1 + random.Below(60)));
  switch (style) {
    case Release::Era2000:
      lines.push_back("^3Logoff^5 [" + Stamp(random) + "]");
      break;
    case Release::Numbered:
      lines.push_back("Logoff [" + Stamp(random) + "]");
      break;
    case Release::Release120:
      lines.push_back("^3Logoff node 1 ^5[" + Stamp(random) + "]");
      break;
    case Release::Release125:
      lines.push_back("^1Logoff node 1^1 [" + Stamp(random) + "]");
      break;
  }
  Call call{{}, hangup && !newUser};
  for (const std::string& line : lines) call.text += line + end + "\r\n";
  return call;
}

// What the bench measures on: the logs' number and size, and where their
// colour codes stand.
struct LogStyle {
  std::string_view name;
  int logs;                // SYSOP.LOG and SYSOP1.LOG on
  std::uint64_t logBytes;  // 0: the --mib total shared among the logs
  bool codesInWords;
};

constexpr LogStyle kStyles[] = {
    {"releases", 8, 0, false}, {"coloured", 8, 0, true}, {"daily", 256, 1 << 20, false}};

// `text` (one line, no line end) with its own colour codes removed and a
// code put in every 8 to 12 bytes instead, wherever that falls: inside
// words, the user mark and the tested characters alike. A code of two
// characters put between two characters with no code character among them
// is removed whole, so the line means what it meant.
std::string CodesInWords(std::string_view text, Random& random) {
  const std::string plain = lc::StripColourCodes(text);
  std::string coloured;
  std::size_t next = random.Below(5);
  for (std::size_t i = 0; i < plain.size(); ++i) {
    if (i == next) {
      coloured += random.Below(4) == 0 ? '\x03' : '^';
      coloured += static_cast<char>('0' + random.Below(10));
      next += 8 + random.Below(5);
    }
    coloured += plain[i];
  }
  return coloured;
}

struct LogSet {
  std::vector<std::string> paths;
  std::uint64_t bytes = 0;
  std::uint64_t calls = 0;
  std::uint64_t hangups = 0;  // the counted ones
};

// Writes the style's logs, `bytes` in all unless the style gives each log's
// size, into `directory`, one release a log in turn, from a pool of
// prepared calls.
LogSet WriteLogs(const fs::path& directory, const LogStyle& style, std::uint64_t bytes) {
  constexpr Release kReleases[] = {Release::Release125, Release::Release120, Release::Era2000,
                                   Release::Numbered};
  constexpr std::size_t kPool = 4096;
  Random random(0x5EED5CA9);
  LogSet set;
  std::vector<char> buffer;
  buffer.reserve(1 << 20);
  const std::uint64_t target =
      style.logBytes != 0 ? style.logBytes : bytes / std::uint64_t(style.logs);
  for (int index = 0; index < style.logs; ++index) {
    const Release release = kReleases[index % std::size(kReleases)];
    std::vector<Call> pool;
    for (std::size_t i = 0; i < kPool; ++i) {
      Call call = MakeCall(random, release);
      if (style.codesInWords) {
        std::string coloured;
        for (std::size_t at = 0; at < call.text.size();) {
          const std::size_t end = call.text.find("\r\n", at);
          coloured +=
              CodesInWords(std::string_view(call.text).substr(at, end - at), random) + "\r\n";
          at = end + 2;
        }
        call.text = std::move(coloured);
      }
      pool.push_back(std::move(call));
    }
    const std::string path = (directory / lc::LogFileName(index)).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      std::perror(path.c_str());
      std::exit(1);
    }
    std::uint64_t written = 0;
    while (written < target) {
      buffer.clear();
      while (buffer.size() < (1 << 20) - 2048 && written + buffer.size() < target) {
        const Call& call = pool[random.Below(kPool)];
        buffer.insert(buffer.end(), call.text.begin(), call.text.end());
        ++set.calls;
        if (call.counted) ++set.hangups;
      }
      if (std::fwrite(buffer.data(), 1, buffer.size(), file) != buffer.size()) {
        std::perror(path.c_str());
        std::exit(1);
      }
      written += buffer.size();
    }
    std::fclose(file);
    set.paths.push_back(path);
    set.bytes += written;
  }
  return set;
}

// ---------------------------------------------------------------------------
// The scan in this process.

// The headless terminal: the model is kept, nothing is drawn.
class NullTerminal final : public lc::Terminal {
 public:
  bool Attached() const override { return false; }
  void Present(const lc::ScreenCells&, std::span<const lc::ScreenRect>, std::uint32_t, bool,
               lc::CursorPosition) override {}
  lc::Key ReadKey() override { return lc::Key{lc::Key::Kind::Closed}; }
  bool TakeBreak() override { return false; }
  void DiscardTypeahead() override {}
  void Restore() override {}
};

double Seconds(Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

double BestOf(const std::function<void()>& run) {
  double best = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const auto start = Clock::now();
    run();
    best = std::min(best, Seconds(Clock::now() - start));
  }
  return best;
}

// Runs the scan phase's tally and scan pieces; returns the sum of the counts.
std::uint64_t ScanInProcess(const fs::path& logs, int logCount, const fs::path& work,
                            const lc::ScanShape& shape) {
  lc::PosixFileSystem files(work.string(), "/");
  NullTerminal terminal;
  lc::SoundLog sounds;
  lc::ScriptedSpeaker speaker(sounds);
  lc::FakeClock clock;
  lc::ScriptedProcess process;
  lc::Platform platform{files, terminal, speaker, clock, process};
  lc::ProgramState state(platform);
  state.bbsPaths.logDirectory = logs.string() + "/";
  state.bbsPaths.olderLogCount = static_cast<std::uint8_t>(logCount - 1);
  try {
    state.console.StartConsole();
    lc::ResetTally(state);
    lc::ShowTitleScreen(state.console);
    lc::CreateTallyFile(state);
    lc::ScanLogs(state, shape);
    lc::WriteTallyFile(state);
  } catch (const lc::ProcessExit& exit) {
    std::fprintf(stderr, "the scan stopped with exit code %d %s\n", exit.code,
                 exit.standardOutputLine.c_str());
    std::exit(1);
  }
  std::uint64_t sum = 0;
  for (int slot = 0; slot < state.tally.NameCount(); ++slot) {
    sum += static_cast<std::uint64_t>(state.tally.Slots()[static_cast<std::size_t>(slot)].count);
  }
  return sum;
}

// ---------------------------------------------------------------------------
// Other processes.

struct ChildRun {
  double seconds = 0;
  int exitCode = -1;
  long peakKib = 0;
  unsigned long long writeCalls = 0;
};

enum class Screen { None, PseudoTerminal };

// The processors a child runs on: `count` of those this process may run on
// (fewer than the machine's under an outer `taskset`), from the `first`-th of
// them on, counted from 0.
struct Cpus {
  int first;
  int count;
};

// In the child, before it runs the program: no allocation after the fork.
void BindTo(const Cpus& cpus) {
  cpu_set_t allowed;
  cpu_set_t set;
  CPU_ZERO(&allowed);
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) _exit(125);
  int index = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
    if (!CPU_ISSET(cpu, &allowed)) continue;
    if (index >= cpus.first && index < cpus.first + cpus.count) CPU_SET(cpu, &set);
    ++index;
  }
  if (CPU_COUNT(&set) != cpus.count || sched_setaffinity(0, sizeof set, &set) != 0) _exit(125);
}

// The write calls of an exited child that is not reaped yet.
unsigned long long WriteCallsOf(pid_t child) {
  std::ifstream io("/proc/" + std::to_string(child) + "/io");
  std::string line;
  while (std::getline(io, line)) {
    if (line.rfind("syscw: ", 0) == 0) return std::strtoull(line.c_str() + 7, nullptr, 10);
  }
  return 0;
}

// Runs `argv` in `directory` bound to `cores` processors, standard input from
// /dev/null and standard output to `output`. With Screen::None it has no
// controlling terminal (so the program runs headless); with
// Screen::PseudoTerminal an 80x25 pseudo-terminal is its controlling
// terminal, read by this process as fast as it writes.
ChildRun RunChild(const std::vector<std::string>& argv, const fs::path& directory, const Cpus& cpus,
                  Screen screen = Screen::None, const std::string& output = "/dev/null") {
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  int master = -1;
  int slave = -1;
  if (screen == Screen::PseudoTerminal) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
      std::perror("openpty");
      std::exit(1);
    }
  }
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    BindTo(cpus);
    if (slave >= 0) {
      close(master);
      if (ioctl(slave, TIOCSCTTY, 0) != 0) _exit(126);
    }
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (slave > 2) close(slave);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  // The slave stays open here until the child has ended, so that the master
  // is not hung up while the child has not opened its terminal yet.
  std::thread drain;
  if (slave >= 0) {
    drain = std::thread([master] {
      char buffer[1 << 16];
      while (read(master, buffer, sizeof buffer) > 0) {
      }
    });
  }
  ChildRun run;
  siginfo_t exited{};
  if (child < 0 || waitid(P_PID, static_cast<id_t>(child), &exited, WEXITED | WNOWAIT) != 0) {
    std::perror("fork");
    std::exit(1);
  }
  run.seconds = Seconds(Clock::now() - start);
  run.writeCalls = WriteCallsOf(child);
  if (slave >= 0) close(slave);
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peakKib = usage.ru_maxrss;
  if (drain.joinable()) {
    drain.join();  // the last reader of the master sees EIO once the child is gone
    close(master);
  }
  return run;
}

// One command of a round, and the best of its runs so far (its peak memory
// the largest of them).
struct Contender {
  std::vector<std::string> argv;
  Screen screen = Screen::None;
  std::string output = "/dev/null";
  ChildRun best{};
};

// Runs the contenders in turn, kRuns rounds of one run each, so that all of
// them meet the same moments of a shared machine, and keeps each one's
// best. False, with that run kept, when a run fails.
bool BestRuns(std::vector<Contender>& contenders, const fs::path& directory, const Cpus& cpus) {
  for (Contender& contender : contenders) contender.best.seconds = 1e30;
  for (int round = 0; round < kRuns; ++round) {
    for (Contender& contender : contenders) {
      const ChildRun run =
          RunChild(contender.argv, directory, cpus, contender.screen, contender.output);
      if (run.exitCode != 0) {
        contender.best = run;
        return false;
      }
      const long peak = std::max(contender.best.peakKib, run.peakKib);
      if (run.seconds < contender.best.seconds) contender.best = run;
      contender.best.peakKib = peak;
    }
  }
  return true;
}

void WriteRecordDirectly(const fs::path& path, const std::string& text, const std::string& log,
                         int older) {
  // The older layout: 7031 bytes, the text directory at 41 and the log
  // directory at 123 (each a length byte and its characters), the number of
  // older logs at 1009.
  std::string record(7031, '\0');
  record[41] = static_cast<char>(text.size());
  record.replace(42, text.size(), text);
  record[123] = static_cast<char>(log.size());
  record.replace(124, log.size(), log);
  record[1009] = static_cast<char>(older);
  std::ofstream(path, std::ios::binary).write(record.data(), std::streamsize(record.size()));
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* Verdict(bool met) {
  return met ? "met" : "NOT met";
}

// The goal for the program's time over `wc -l`'s on `cores` processors.
double GoalToWc(int cores) {
  return cores == 1 ? 3.5 : cores == 2 ? 2.0 : cores == 4 ? 1.25 : 1.0;
}
constexpr double kTerminalGoal = 1.1;

// What one style's whole runs on some processors came to.
struct CoreFigures {
  int cores;
  double toWc;
  double terminalToHeadless;
  double peakMib;
};

// The whole program against wc -l and cat on `cores` processors; nothing
// when a run failed.
std::optional<CoreFigures> MeasureOnCores(const std::string& program, const fs::path& work,
                                          const LogSet& set, const Cpus& cpus,
                                          const fs::path& report) {
  const int cores = cpus.count;
  std::vector<std::string> wc = {"wc", "-l"};
  std::vector<std::string> cat = {"cat"};
  wc.insert(wc.end(), set.paths.begin(), set.paths.end());
  cat.insert(cat.end(), set.paths.begin(), set.paths.end());
  std::vector<Contender> contenders = {{{program}, Screen::None, report.string()},
                                       {{program}, Screen::PseudoTerminal, report.string()},
                                       {wc},
                                       {cat}};
  if (!BestRuns(contenders, work, cpus)) {
    for (const Contender& contender : contenders) {
      if (contender.best.exitCode == 0) continue;
      std::fprintf(stderr, "%s ended with exit code %d: %s\n", contender.argv.front().c_str(),
                   contender.best.exitCode, ReadWhole(report).c_str());
    }
    return std::nullopt;
  }
  const ChildRun& headless = contenders[0].best;
  const ChildRun& onTerminal = contenders[1].best;
  const ChildRun& wcRun = contenders[2].best;
  const ChildRun& catRun = contenders[3].best;
  const double gigabytes = double(set.bytes) / 1e9;
  const double goal = GoalToWc(cores);
  const double toWc = headless.seconds / wcRun.seconds;
  const double terminalToHeadless = onTerminal.seconds / headless.seconds;
  const double peakMib = double(std::max(headless.peakKib, onTerminal.peakKib)) / 1024.0;
  std::printf("\n%d core%s:\n", cores, cores == 1 ? "" : "s");
  std::printf("  program, headless:   %7.3f s  %6.2f GB/s  %llu write calls, peak RSS %.1f MiB\n",
              headless.seconds, gigabytes / headless.seconds, headless.writeCalls,
              double(headless.peakKib) / 1024.0);
  std::printf("  program, 80x25 pty:  %7.3f s  %6.2f GB/s  %llu write calls, peak RSS %.1f MiB%s\n",
              onTerminal.seconds, gigabytes / onTerminal.seconds, onTerminal.writeCalls,
              double(onTerminal.peakKib) / 1024.0,
              onTerminal.exitCode == 0 ? "" : "  (DID NOT END WITH 0)");
  std::printf("  wc -l:               %7.3f s  %6.2f GB/s\n", wcRun.seconds,
              gigabytes / wcRun.seconds);
  std::printf("  cat:                 %7.3f s  %6.2f GB/s\n", catRun.seconds,
              gigabytes / catRun.seconds);
  std::printf("  program / wc -l:     %.2f (goal <= %.2f, %s)\n", toWc, goal,
              Verdict(toWc <= goal));
  std::printf("  program / cat:       %.2f\n", headless.seconds / catRun.seconds);
  std::printf("  pty / headless:      %.2f (goal <= %.2f, %s)\n", terminalToHeadless, kTerminalGoal,
              Verdict(terminalToHeadless <= kTerminalGoal));
  std::printf("  peak RSS:            %.1f MiB (goal < 16, %s)\n", peakMib,
              Verdict(peakMib < 16.0));
  return CoreFigures{cores, toWc, terminalToHeadless, peakMib};
}

struct StyleFigures {
  std::string_view style;
  std::vector<CoreFigures> cores;
};

// One style: its logs, its scans in this process and, given the program,
// its whole runs. False when a run failed.
bool MeasureStyle(const LogStyle& style, const fs::path& root, std::uint64_t mib,
                  const std::vector<std::string>& positional, int firstCpu, bool keep,
                  std::vector<StyleFigures>& table) {
  const fs::path bbs = root / std::string(style.name) / "BBS";
  const fs::path logs = bbs / "LOGS";
  const fs::path text = bbs / "MISC";
  const fs::path work = root / std::string(style.name) / "RUN";
  for (const fs::path& directory : {logs, text, work}) fs::create_directories(directory);

  std::printf("\n=== style \"%.*s\": writing its logs in %s\n", int(style.name.size()),
              style.name.data(), logs.c_str());
  const LogSet set = WriteLogs(logs, style, mib * 1024 * 1024);
  const double gigabytes = double(set.bytes) / 1e9;
  const unsigned usable = lc::UsableProcessorCount();
  std::printf("logs: %d files, %.1f MiB, %llu calls, %llu counted hang-ups; %u usable processors\n",
              style.logs, double(set.bytes) / kMiB, static_cast<unsigned long long>(set.calls),
              static_cast<unsigned long long>(set.hangups), usable);

  const lc::ScanShape machine = lc::MachineScanShape();
  const lc::ProcessorFeatures features = lc::ReadProcessorFeatures();
  for (const lc::ScanPath path : lc::kScanPaths) {
    if (!lc::ScanPathRuns(path, features)) continue;
    for (const unsigned workers : {0u, machine.workers}) {
      lc::ScanShape shape = machine;
      shape.kernels = lc::KernelsFor(path, features);
      shape.workers = workers;
      std::uint64_t counted = 0;
      const double seconds =
          BestOf([&] { counted = ScanInProcess(logs, style.logs, work, shape); });
      std::printf("scan with tally, %-5s %u worker%s: %7.3f s  %6.2f GB/s  (%llu hang-ups%s)\n",
                  std::string(lc::ScanPathName(path)).c_str(), workers, workers == 1 ? " " : "s",
                  seconds, gigabytes / seconds, static_cast<unsigned long long>(counted),
                  counted == set.hangups ? "" : ", EXPECTED A DIFFERENT NUMBER");
      if (machine.workers == 0) break;
    }
  }
  if (positional.empty()) return true;

  const std::string program = fs::absolute(positional[0]).string();
  const std::string logDirectory = logs.string() + "/";
  const std::string textDirectory = text.string() + "/";
  const fs::path record = bbs / "RENEGADE.DAT";
  if (positional.size() == 2) {
    const ChildRun made =
        RunChild({fs::absolute(positional[1]).string(), record.string(), "--text", textDirectory,
                  "--log", logDirectory, "--older", std::to_string(style.logs - 1)},
                 work, Cpus{0, static_cast<int>(usable)});
    if (made.exitCode != 0) {
      std::fprintf(stderr, "make_renegade_dat failed with %d\n", made.exitCode);
      return false;
    }
  } else {
    WriteRecordDirectly(record, textDirectory, logDirectory, style.logs - 1);
  }
  std::ofstream(work / "LCUT.CFG", std::ios::binary) << bbs.string() << "/\r\nLCUTBULL\r\n";
  const fs::path report = root / "standard-output";
  StyleFigures figures{style.name, {}};
  for (const int cores : {1, 2, 4, 8}) {
    if (static_cast<unsigned>(firstCpu + cores) > usable) {
      std::printf("\n%d cores: not measured, the machine allows %u from processor %d\n", cores,
                  usable - static_cast<unsigned>(std::min<int>(firstCpu, static_cast<int>(usable))),
                  firstCpu);
      continue;
    }
    const std::optional<CoreFigures> measured =
        MeasureOnCores(program, work, set, Cpus{firstCpu, cores}, report);
    if (!measured) return false;
    figures.cores.push_back(*measured);
  }
  std::printf("\nLCUT.DAT: %zu bytes\n", ReadWhole(work / "LCUT.DAT").size());
  table.push_back(figures);
  // The next style's logs take the page cache's room, unless all are kept.
  if (!keep) {
    std::error_code ignored;
    fs::remove_all(root / std::string(style.name), ignored);
  }
  return true;
}

void PrintTable(const std::vector<StyleFigures>& table) {
  if (table.empty()) return;
  std::printf("\nprogram / wc -l (pty / headless), a row a style:\n");
  std::printf("  %-10s", "style");
  for (const CoreFigures& column : table.front().cores) {
    std::printf("  %d core%s (goal %.2f)", column.cores, column.cores == 1 ? " " : "s",
                GoalToWc(column.cores));
  }
  std::printf("  peak RSS\n");
  for (const StyleFigures& row : table) {
    std::printf("  %-10.*s", int(row.style.size()), row.style.data());
    double peak = 0;
    for (const CoreFigures& column : row.cores) {
      std::printf("  %5.2f (%4.2f)        ", column.toWc, column.terminalToHeadless);
      peak = std::max(peak, column.peakMib);
    }
    std::printf("  %.1f MiB\n", peak);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::vector<std::string_view> chosen;
  std::uint64_t mib = 1024;
  bool keep = false;
  int firstCpu = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--mib" && i + 1 < argc) {
      mib = std::strtoull(argv[++i], nullptr, 10);
    } else if (argument == "--first-cpu" && i + 1 < argc) {
      firstCpu = std::atoi(argv[++i]);
    } else if (argument == "--style" && i + 1 < argc) {
      chosen.emplace_back(argv[++i]);
    } else if (argument == "--keep") {
      keep = true;
    } else {
      positional.emplace_back(argument);
    }
  }
  const auto known = [](std::string_view name) {
    return std::any_of(std::begin(kStyles), std::end(kStyles),
                       [name](const LogStyle& style) { return style.name == name; });
  };
  if (mib == 0 || positional.size() > 2 || !std::all_of(chosen.begin(), chosen.end(), known)) {
    std::fprintf(stderr,
                 "usage: scan_bench [LINECUTTER [MAKE_RENEGADE_DAT]] [--mib N] [--first-cpu K] "
                 "[--style releases|coloured|daily]... [--keep]\n");
    return 2;
  }

  std::string pattern = (fs::temp_directory_path() / "linecutter-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = pattern;
  std::vector<StyleFigures> table;
  bool measured = true;
  for (const LogStyle& style : kStyles) {
    if (!chosen.empty() && std::find(chosen.begin(), chosen.end(), style.name) == chosen.end()) {
      continue;
    }
    if (!MeasureStyle(style, root, mib, positional, firstCpu, keep, table)) {
      measured = false;
      break;
    }
  }
  PrintTable(table);

  if (keep) {
    std::printf("kept %s\n", root.c_str());
    return measured ? 0 : 1;
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return measured ? 0 : 1;
}
