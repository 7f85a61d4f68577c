// The cost of one hang-up report in the scan: the line
// "     =[> NAMEhung up on the system!" in its two colours in the progress
// panel (ReportHangup: one write of the line's pieces and a scroll) and the
// tally's count, made as the scan makes them, on the calling thread.
//
//   report_bench [REPORTS]
//
// Prints nanoseconds a report and reports a second, the best of five rounds
// of REPORTS (default 4,000,000) reports each:
//  - the tally alone;
//  - headless, and attached to a scripted terminal on the real clock (so at
//    the display's pace, one send a frame), ticked once every 64 reports as
//    the scan ticks once a buffer it reads: the panel line alone, the
//    whole report (that line and the tally), and the whole report called
//    through a std::function, as the scan's pipeline calls it, which tells
//    what that call costs.
// The names are the twelve callers of the scan benchmark and their second
// spellings with a trailing space, 24 in all, in a random order: the tally
// holds them all and most lookups meet names of the same length first.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "fakes/scripted_terminal.h"
#include "scan/hangup_counting.h"
#include "scan/hangup_report.h"
#include "shared/tally_table.h"
#include "support/panel_console.h"

namespace {

using Steady = std::chrono::steady_clock;

constexpr int kRounds = 5;
constexpr int kTickEvery = 64;

constexpr std::string_view kUsers[] = {"JOHN SMITH",     "MARY LOU",       "ZEKE THE GEEK",
                                       "CAPTAIN CRUNCH", "DARK KNIGHT",    "LADY JAYNE",
                                       "PIXEL PETE",     "OLD MAN RIVERS", "DJ -- ECHO",
                                       "THE WANDERER",   "SILICON SALLY",  "BAUD RATE BOB"};

// The names in report order, as the scan hands them over (with the space
// that ends a name before "hung up"), viewed in a pool of the 24 names.
std::vector<std::string_view> ReportedNames(const std::vector<std::string>& pool,
                                            std::size_t count) {
  std::vector<std::string_view> names;
  names.reserve(count);
  std::uint64_t state = 0x9E3779B97F4A7C15;
  for (std::size_t k = 0; k < count; ++k) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    names.push_back(pool[state % pool.size()]);
  }
  return names;
}

std::vector<std::string> NamePool() {
  std::vector<std::string> pool;
  for (const std::string_view user : kUsers) {
    pool.push_back(std::string(user) + " ");
    pool.push_back(std::string(user) + "  ");
  }
  return pool;
}

enum class Measured { Tally, Panel, Report, Callback };

// The best nanoseconds a report over the rounds.
double NanosecondsPerReport(const std::vector<std::string_view>& names, Measured measured,
                            bool attached) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    lc::ScriptedTerminal terminal;
    if (!attached) terminal.SetHeadless();
    bench::PanelConsole panel(terminal);
    lc::Console& console = panel.console;
    lc::HangupTally tally;
    const std::function<void(std::string_view)> callback = [&](std::string_view name) {
      lc::ReportHangup(console, name);
      lc::RecordHangup(tally, name);
    };
    const auto start = Steady::now();
    for (std::size_t k = 0; k < names.size(); ++k) {
      if (measured == Measured::Callback) callback(names[k]);
      if (measured == Measured::Panel || measured == Measured::Report)
        lc::ReportHangup(console, names[k]);
      if (measured == Measured::Tally || measured == Measured::Report)
        lc::RecordHangup(tally, names[k]);
      if (k % kTickEvery == 0) console.Tick();
    }
    const double taken = std::chrono::duration<double, std::nano>(Steady::now() - start).count();
    console.EndTicks();
    console.CloseConsole();
    std::int64_t counted = 0;
    for (const lc::TallyEntry& entry : tally.Slots()) {
      if (entry.name != lc::kEmptySlotName) counted += entry.count;
    }
    const bool tallied = measured != Measured::Panel;
    if (tallied && counted != static_cast<std::int64_t>(names.size())) {
      std::fprintf(stderr, "the tally counted %lld of %zu\n", static_cast<long long>(counted),
                   names.size());
      std::exit(1);
    }
    best = std::min(best, taken / static_cast<double>(names.size()));
  }
  return best;
}

void Print(const char* what, double nanoseconds) {
  std::printf("%-28s %7.1f ns a report, %6.2f million reports a second\n", what, nanoseconds,
              1e3 / nanoseconds);
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t reports = 4000000;
  if (argc > 2 || (argc == 2 && (reports = std::strtoull(argv[1], nullptr, 10)) == 0)) {
    std::fprintf(stderr, "usage: report_bench [REPORTS]\n");
    return 2;
  }
  const std::vector<std::string> pool = NamePool();
  const std::vector<std::string_view> names = ReportedNames(pool, reports);
  Print("tally alone:", NanosecondsPerReport(names, Measured::Tally, false));
  for (const bool attached : {false, true}) {
    std::printf("%s:\n", attached ? "attached" : "headless");
    Print("  panel:", NanosecondsPerReport(names, Measured::Panel, attached));
    Print("  report (panel and tally):", NanosecondsPerReport(names, Measured::Report, attached));
    Print("  report by a std::function:",
          NanosecondsPerReport(names, Measured::Callback, attached));
  }
  return 0;
}
