// The log scan's speed and memory on a gigabyte of SysOp logs.
//
//   scan_bench [LINECUTTER [MAKE_RENEGADE_DAT]] [--mib N]
//
// Writes N MiB (default 1024) of logs in the BBS's styles (the 2000-era
// style, the older "-- NAME #n" style with new users, and the 1.20 and 1.25
// styles), about a third of the calls ending in a hang-up, into a fresh
// temporary directory. Then it times, in this process, the text reader alone
// and the log scan with its tally (ScanLogs over the real file services, the
// console headless). Given the program's path, it also runs the whole
// program headless on a scratch BBS over the same logs, measuring its wall
// time and peak resident memory, and times `grep -c -x -e '-= Hung Up =-'`
// and `wc -l` over the same files. RENEGADE.DAT is written by
// MAKE_RENEGADE_DAT when given, else directly in the older layout. Every
// figure is the best of three runs. The goals: program / grep at most 1.0,
// program / wc at most 3, peak memory under 16 MiB. The temporary directory
// is removed at the end.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "console/title_screen.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_process.h"
#include "fakes/scripted_speaker.h"
#include "io/process_exit.h"
#include "io/text_file.h"
#include "platform/posix_file_system.h"
#include "scan/hangup_tally.h"
#include "scan/log_scanner.h"
#include "scan/tally_file.h"
#include "shared/program_state.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kLogCount = 8;  // SYSOP.LOG and SYSOP1.LOG to SYSOP7.LOG
constexpr int kRuns = 3;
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

enum class Style { Era2000, Numbered, Release120, Release125 };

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

Call MakeCall(Random& random, Style style) {
  const std::size_t user = random.Below(std::size(kUsers));
  const std::string name(kUsers[user]);
  const std::string number = std::to_string(100 + user);
  const bool hangup = random.Below(3) == 0;
  const bool newUser = style == Style::Numbered && random.Below(10) == 0;
  const std::string end = style == Style::Release120   ? "^1"
                          : style == Style::Release125 ? "^0"
                                                       : "";
  std::vector<std::string> lines;
  switch (style) {
    case Style::Era2000:
    case Style::Release120:
      lines.push_back("^3Logon node 1^5 [" + Stamp(random) + "]^4 (28800 baud/Reliable)");
      lines.push_back("^3" + number + "^4 -- ^0" + name + "^4 -- ^3Today 1");
      break;
    case Style::Numbered:
      lines.push_back("Logon node 1 [" + Stamp(random) + "] (2400 baud)");
      lines.push_back("-- " + name + " #" + number + " on Node 1");
      if (newUser) lines.push_back(" *** NewUser ***");
      break;
    case Style::Release125:
      lines.push_back("^1Logon node 1^1 [" + Stamp(random) + "]^2 (Telnet/115200)");
      lines.push_back("^1" + number + "^2 -- ^1" + name + "^2 -- ^1Today 1");
      break;
  }
  const std::size_t activities = 1 + random.Below(4);
  for (std::size_t i = 0; i < activities; ++i) {
    lines.push_back("   " + std::string(kActivities[random.Below(std::size(kActivities))]));
  }
  if (hangup) lines.push_back(style == Style::Release125 ? "^8-= Hung Up =-" : "^7-= Hung Up =-");
  lines.push_back("^4Read: ^3" + std::to_string(random.Below(20)) + "^4 / Time on: ^3" +
                  std::to_string(1 + random.Below(60)));
  switch (style) {
    case Style::Era2000:
      lines.push_back("^3Logoff^5 [" + Stamp(random) + "]");
      break;
    case Style::Numbered:
      lines.push_back("Logoff [" + Stamp(random) + "]");
      break;
    case Style::Release120:
      lines.push_back("^3Logoff node 1 ^5[" + Stamp(random) + "]");
      break;
    case Style::Release125:
      lines.push_back("^1Logoff node 1^1 [" + Stamp(random) + "]");
      break;
  }
  Call call{{}, hangup && !newUser};
  for (const std::string& line : lines) call.text += line + end + "\r\n";
  return call;
}

struct LogSet {
  std::vector<std::string> paths;
  std::uint64_t bytes = 0;
  std::uint64_t calls = 0;
  std::uint64_t hangups = 0;  // the counted ones
};

// Writes kLogCount logs of `bytes` in all into `directory`, one style a log
// in turn, from a pool of prepared calls.
LogSet WriteLogs(const fs::path& directory, std::uint64_t bytes) {
  constexpr Style kStyles[] = {Style::Release125, Style::Release120, Style::Era2000,
                               Style::Numbered};
  constexpr std::size_t kPool = 4096;
  Random random(0x5EED5CA9);
  LogSet set;
  std::vector<char> buffer;
  buffer.reserve(1 << 20);
  for (int index = 0; index < kLogCount; ++index) {
    const Style style = kStyles[index % std::size(kStyles)];
    std::vector<Call> pool;
    for (std::size_t i = 0; i < kPool; ++i) pool.push_back(MakeCall(random, style));
    const std::string path = (directory / lc::LogFileName(index)).string();
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
      std::perror(path.c_str());
      std::exit(1);
    }
    const std::uint64_t target = bytes / kLogCount;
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

std::uint64_t ReadEveryLine(const LogSet& set) {
  lc::PosixFileSystem files;
  lc::IoState io;
  lc::TextFile file(files, io);
  std::uint64_t lines = 0;
  for (const std::string& path : set.paths) {
    file.OpenRead(path, lc::Unguarded);
    while (!file.AtEnd(lc::Unguarded)) {
      file.ReadLineView(lc::Unguarded);
      ++lines;
    }
    file.Close(lc::Unguarded);
  }
  if (io.pendingIoError != 0) {
    std::fprintf(stderr, "read failed: %d\n", io.pendingIoError);
    std::exit(1);
  }
  return lines;
}

// The line state machine alone: lines cut at CR out of 64 KiB reads with no
// copy but for a line that spans two reads, which shows what the scan costs
// beyond reading. Without `scan` the lines are only cut, which tells that
// cost apart. Returns the hang-ups that count.
std::uint64_t StateMachineAlone(const LogSet& set, bool scan) {
  std::vector<char> buffer(64 * 1024);
  std::string carried;
  lc::ScanState state;
  std::uint64_t counted = 0;
  const auto take = [&](std::string_view line) {
    if (!line.empty() && line.front() == '\n') line.remove_prefix(1);
    if (scan) counted += lc::ScanLine(state, line) ? 1 : 0;
  };
  for (const std::string& path : set.paths) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) std::exit(1);
    std::size_t got = 0;
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) {
      std::string_view rest(buffer.data(), got);
      for (std::size_t end = rest.find('\r'); end != std::string_view::npos;
           end = rest.find('\r')) {
        if (carried.empty()) {
          take(rest.substr(0, end));
        } else {
          carried.append(rest.substr(0, end));
          take(carried);
          carried.clear();
        }
        rest.remove_prefix(end + 1);
      }
      carried.append(rest);
    }
    std::fclose(file);
  }
  return counted;
}

// Runs the scan phase's tally and scan pieces; returns the sum of the counts.
std::uint64_t ScanInProcess(const fs::path& logs, const fs::path& work) {
  lc::PosixFileSystem files(work.string(), "/");
  NullTerminal terminal;
  lc::SoundLog sounds;
  lc::ScriptedSpeaker speaker(sounds);
  lc::FakeClock clock;
  lc::ScriptedProcess process;
  lc::Platform platform{files, terminal, speaker, clock, process};
  lc::ProgramState state(platform);
  state.bbsPaths.logDirectory = logs.string() + "/";
  state.bbsPaths.olderLogCount = kLogCount - 1;
  try {
    state.console.StartConsole();
    lc::ResetTally(state);
    lc::ShowTitleScreen(state.console);
    lc::CreateTallyFile(state);
    lc::ScanLogs(state);
    lc::WriteTallyFile(state);
  } catch (const lc::ProcessExit& exit) {
    std::fprintf(stderr, "the scan stopped with exit code %d %s\n", exit.code,
                 exit.standardOutputLine.c_str());
    std::exit(1);
  }
  std::uint64_t sum = 0;
  for (int slot = 0; slot < state.tally.nameCount; ++slot) {
    sum += static_cast<std::uint64_t>(state.tally.slots[static_cast<std::size_t>(slot)].count);
  }
  return sum;
}

// ---------------------------------------------------------------------------
// Other processes.

struct ChildRun {
  double seconds = 0;
  int exitCode = -1;
  long peakKib = 0;
};

// Runs `argv` in `directory` with no controlling terminal (so the program
// runs headless), standard input from /dev/null and standard output to
// `output` (or /dev/null).
ChildRun RunChild(const std::vector<std::string>& argv, const fs::path& directory,
                  const std::string& output = "/dev/null") {
  std::vector<char*> arguments;
  for (const std::string& argument : argv) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  const auto start = Clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    if (chdir(directory.c_str()) != 0) _exit(126);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open("/dev/null", O_WRONLY);
    if (in < 0 || out < 0 || err < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execvp(arguments[0], arguments.data());
    _exit(127);
  }
  ChildRun run;
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) {
    std::perror("fork");
    std::exit(1);
  }
  run.seconds = Seconds(Clock::now() - start);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.peakKib = usage.ru_maxrss;
  return run;
}

ChildRun BestChildRun(const std::vector<std::string>& argv, const fs::path& directory,
                      const std::string& output = "/dev/null") {
  ChildRun best;
  best.seconds = 1e30;
  for (int i = 0; i < kRuns; ++i) {
    const ChildRun run = RunChild(argv, directory, output);
    if (run.seconds < best.seconds) best = run;
    best.peakKib = std::max(best.peakKib, run.peakKib);
  }
  return best;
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

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  std::uint64_t mib = 1024;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--mib" && i + 1 < argc) {
      mib = std::strtoull(argv[++i], nullptr, 10);
    } else {
      positional.emplace_back(argument);
    }
  }
  if (mib == 0 || positional.size() > 2) {
    std::fprintf(stderr, "usage: scan_bench [LINECUTTER [MAKE_RENEGADE_DAT]] [--mib N]\n");
    return 2;
  }

  std::string pattern = (fs::temp_directory_path() / "linecutter-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = pattern;
  const fs::path bbs = root / "BBS";
  const fs::path logs = bbs / "LOGS";
  const fs::path text = bbs / "MISC";
  const fs::path work = root / "RUN";
  for (const fs::path& directory : {logs, text, work}) fs::create_directories(directory);

  std::printf("writing %llu MiB of logs in %s\n", static_cast<unsigned long long>(mib),
              logs.c_str());
  const LogSet set = WriteLogs(logs, mib * 1024 * 1024);
  const double gigabytes = double(set.bytes) / 1e9;
  std::printf("logs: %d files, %.1f MiB, %llu calls, %llu counted hang-ups\n", kLogCount,
              double(set.bytes) / kMiB, static_cast<unsigned long long>(set.calls),
              static_cast<unsigned long long>(set.hangups));

  std::uint64_t lines = 0;
  const double readSeconds = BestOf([&] { lines = ReadEveryLine(set); });
  std::printf("reader alone:          %7.3f s  %6.2f GB/s  (%llu lines)\n", readSeconds,
              gigabytes / readSeconds, static_cast<unsigned long long>(lines));

  const double cutSeconds = BestOf([&] { StateMachineAlone(set, false); });
  std::printf("lines cut, no scan:    %7.3f s  %6.2f GB/s\n", cutSeconds, gigabytes / cutSeconds);
  std::uint64_t alone = 0;
  const double aloneSeconds = BestOf([&] { alone = StateMachineAlone(set, true); });
  std::printf(
      "state machine alone:   %7.3f s  %6.2f GB/s  (%llu hang-ups; %.3f s beyond cutting)\n",
      aloneSeconds, gigabytes / aloneSeconds, static_cast<unsigned long long>(alone),
      aloneSeconds - cutSeconds);

  std::uint64_t counted = 0;
  const double scanSeconds = BestOf([&] { counted = ScanInProcess(logs, work); });
  std::printf("scan with tally:       %7.3f s  %6.2f GB/s  (%llu hang-ups counted%s)\n",
              scanSeconds, gigabytes / scanSeconds, static_cast<unsigned long long>(counted),
              counted == set.hangups ? "" : ", EXPECTED A DIFFERENT NUMBER");

  if (!positional.empty()) {
    const std::string program = fs::absolute(positional[0]).string();
    const std::string logDirectory = logs.string() + "/";
    const std::string textDirectory = text.string() + "/";
    const fs::path record = bbs / "RENEGADE.DAT";
    if (positional.size() == 2) {
      const ChildRun made =
          RunChild({fs::absolute(positional[1]).string(), record.string(), "--text", textDirectory,
                    "--log", logDirectory, "--older", std::to_string(kLogCount - 1)},
                   work);
      if (made.exitCode != 0) {
        std::fprintf(stderr, "make_renegade_dat failed with %d\n", made.exitCode);
        return 1;
      }
    } else {
      WriteRecordDirectly(record, textDirectory, logDirectory, kLogCount - 1);
    }
    std::ofstream(work / "LCUT.CFG", std::ios::binary) << bbs.string() << "/\r\nLCUTBULL\r\n";

    const std::string report = (root / "standard-output").string();
    const ChildRun whole = BestChildRun({program}, work, report);
    if (whole.exitCode != 0) {
      std::fprintf(stderr, "the program ended with exit code %d: %s\n", whole.exitCode,
                   ReadWhole(report).c_str());
      return 1;
    }
    std::vector<std::string> grep = {"grep", "-c", "-x", "-e", "-= Hung Up =-"};
    std::vector<std::string> wc = {"wc", "-l"};
    grep.insert(grep.end(), set.paths.begin(), set.paths.end());
    wc.insert(wc.end(), set.paths.begin(), set.paths.end());
    const ChildRun grepRun = BestChildRun(grep, work);
    const ChildRun wcRun = BestChildRun(wc, work);

    const double peakMib = double(whole.peakKib) / 1024.0;
    std::printf("whole program:         %7.3f s  %6.2f GB/s  peak RSS %.1f MiB\n", whole.seconds,
                gigabytes / whole.seconds, peakMib);
    std::printf("grep -c -x:            %7.3f s  %6.2f GB/s\n", grepRun.seconds,
                gigabytes / grepRun.seconds);
    std::printf("wc -l:                 %7.3f s  %6.2f GB/s\n", wcRun.seconds,
                gigabytes / wcRun.seconds);
    const double toGrep = whole.seconds / grepRun.seconds;
    const double toWc = whole.seconds / wcRun.seconds;
    std::printf("program / grep: %.2f (goal <= 1.0, %s)\n", toGrep, Verdict(toGrep <= 1.0));
    std::printf("program / wc:   %.2f (goal <= 3, %s)\n", toWc, Verdict(toWc <= 3.0));
    std::printf("peak RSS:       %.1f MiB (goal < 16, %s)\n", peakMib, Verdict(peakMib < 16.0));
    const std::string tally = ReadWhole(work / "LCUT.DAT");
    std::printf("LCUT.DAT: %zu bytes\n", tally.size());
  }

  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
