// Progress-panel lines through the console and the terminal view: 100,000
// lines "     =[> NAME hung up on the system!" in three colours into the
// 74 x 12 panel, headless, rendered into memory, and drawn on a
// pseudo-terminal whose output is read and thrown away. Prints the time and
// the bytes sent per line.
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "console/console.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_speaker.h"
#include "fakes/scripted_terminal.h"
#include "io/io_state.h"
#include "platform/posix_terminal.h"
#include "platform/signal_state.h"
#include "terminal/terminal_renderer.h"

namespace {

constexpr int kLines = 100000;

// Renders every frame into memory and counts the bytes.
class CountingTerminal final : public lc::Terminal {
 public:
  bool Attached() const override { return true; }
  void Present(const lc::ScreenCells& cells, std::span<const lc::ScreenRect> scrolls,
               std::uint32_t dirtyRows, bool wholeScreenCleared,
               lc::CursorPosition cursor) override {
    bytes_.clear();
    renderer_.Render(cells, scrolls, dirtyRows, wholeScreenCleared, cursor, bytes_);
    total += bytes_.size();
  }
  lc::Key ReadKey() override { return lc::Key{lc::Key::Kind::Closed}; }
  bool TakeBreak() override { return false; }
  void DiscardTypeahead() override {}
  void Restore() override {}

  std::size_t total = 0;

 private:
  lc::TerminalRenderer renderer_;
  std::string bytes_;
};

// Writes the panel lines; returns the seconds taken.
double WritePanelLines(lc::Terminal& terminal) {
  lc::SoundLog sounds;
  lc::ScriptedSpeaker speaker(sounds);
  lc::FakeClock clock;
  lc::IoState io;
  lc::Console console(terminal, speaker, clock, io);
  console.StartConsole();
  console.ClearWindow();
  console.SetWindow(4, 9, 77, 20);
  console.SetBackground(1);
  console.ClearWindow();
  const char* names[] = {"JOHN DOE", "THE NIGHT OWL", "A. CALLER", "SYSOP'S FRIEND"};
  const auto start = std::chrono::steady_clock::now();
  for (int line = 0; line < kLines; ++line) {
    console.SetForeground(14);
    console.WriteText("     =[> ");
    console.SetForeground(15);
    console.WriteText(names[line % 4]);
    console.SetForeground(11);
    console.WriteLine(" hung up on the system!");
  }
  const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - start;
  console.CloseConsole();
  return taken.count();
}

}  // namespace

int main() {
  lc::ScriptedTerminal headless;
  headless.SetHeadless();
  std::printf("headless:          %.3f s for %d lines (goal under 0.1 s)\n",
              WritePanelLines(headless), kLines);

  CountingTerminal counting;
  const double rendered = WritePanelLines(counting);
  std::printf("rendered:          %.3f s, %.1f bytes per line (goal at most 150)\n", rendered,
              static_cast<double>(counting.total) / kLines);

  int master = -1;
  int slave = -1;
  char name[128];
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (::openpty(&master, &slave, name, nullptr, &size) != 0) {
    std::printf("pseudo-terminal:   none available\n");
    return 0;
  }
  std::size_t drained = 0;
  lc::SignalState signals;
  auto terminal = std::make_unique<lc::PosixTerminal>(signals, name);
  // From here the terminal alone holds the slave open; when it closes it, the
  // master's reads fail, which ends the drain as it ends a terminal emulator's.
  ::close(slave);
  std::thread reader([&] {
    char buffer[65536];
    for (;;) {
      const ssize_t count = ::read(master, buffer, sizeof buffer);
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) break;
      drained += static_cast<std::size_t>(count);
    }
  });
  const double onTerminal = WritePanelLines(*terminal);
  terminal.reset();
  reader.join();
  std::printf("pseudo-terminal:   %.3f s, %.1f bytes per line read back (goal under 1 s)\n",
              onTerminal, static_cast<double>(drained) / kLines);
  ::close(master);
  return 0;
}
