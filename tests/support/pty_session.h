#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "support/vterm_screen.h"

namespace lc::test {

// Runs a program as a child process on a pseudo-terminal of a given size (as
// forkpty does), the way a SysOp runs it from a console: the pseudo-terminal
// is the child's controlling terminal (its /dev/tty) and, unless the test
// gives other input, its standard input. Standard output goes to a pipe of
// its own (or to a file) and standard error to another pipe, so that neither
// mixes with the screen. Everything the child draws is fed into a libvterm
// screen of the same size. A cursor position request ("\e[6n") is answered
// from that screen, as a real terminal would.
//
// Without a controlling terminal the child runs in a new session with no
// terminal at all: standard input is /dev/null and the screen stays blank.
//
// Every wait has a timeout and keeps reading the child's output meanwhile, so
// a child never blocks on a full pseudo-terminal. The destructor kills a child
// that is still running (SIGKILL) and reaps it. Setup failures (fork,
// openpty, pipes) throw std::runtime_error.
class PtySession {
 public:
  static constexpr std::chrono::milliseconds kDefaultTimeout{20000};

  struct Options {
    std::string program;                 // path of the executable
    std::vector<std::string> arguments;  // given after the program's name (none by default)
    std::string workingDirectory;        // the child's current directory
    int rows = 25;
    int columns = 80;
    bool controllingTerminal = true;  // false: no terminal at all (new session, setsid)
    std::string standardOutputFile;   // when set, standard output is this file, truncated
    // When set (with a terminal), standard input is a pipe that holds these
    // bytes (at most 64 KiB) and then ends, instead of the terminal.
    std::string standardInput;
    // Standard output a pipe whose reading end is closed before the child
    // starts, as when the command it was piped into has gone.
    bool standardOutputReaderGone = false;
    // Standard descriptors (0, 1, 2) that the child starts with closed.
    std::vector<int> closedDescriptors;
  };

  explicit PtySession(Options options);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Writes the bytes to the terminal as typed keys ("\r" is Enter, "\x7f"
  // Backspace, "\x1b" Esc, "\x03" the interrupt key, "\x1a" the suspend
  // key); the terminal's line discipline turns the interrupt and suspend keys
  // into their signals, as it does for a SysOp at the keyboard.
  void Type(std::string_view keys);
  // Sends a signal to the child.
  void SendSignal(int signal);
  // Closes the terminal under the child, as a dropped connection does: the
  // child gets SIGHUP and its terminal reads and writes fail from then on.
  // The screen keeps what was drawn; CurrentModes is no longer available.
  void HangUp();

  // Reads output until `done` holds for the screen or the timeout passes;
  // returns whether it held. Also returns (false) when the child has ended
  // and its last output did not make `done` hold.
  bool WaitUntil(const std::function<bool(const VtermScreen&)>& done,
                 std::chrono::milliseconds timeout = kDefaultTimeout);
  // WaitUntil the UTF-8 text stands somewhere in one row of the screen.
  bool WaitForText(std::string_view text, std::chrono::milliseconds timeout = kDefaultTimeout);

  // Waits for the child to end, reading all of its output. Returns its exit
  // code (0-255), 128 + the signal number when a signal ended it, or -1 when
  // it was still running at the timeout (it is then killed).
  int WaitForExit(std::chrono::milliseconds timeout = kDefaultTimeout);
  bool Running() const;

  const VtermScreen& Screen() const { return *screen_; }
  // The screen as text, one line per row, for failure messages.
  std::string ScreenDump() const;
  // Everything read so far from the terminal, from standard output (empty
  // when it goes to a file) and from standard error.
  const std::string& TerminalBytes() const { return terminalBytes_; }
  const std::string& StandardOutput() const { return standardOutput_; }
  const std::string& StandardError() const { return standardError_; }

  // The terminal's modes as the child found them at its start, and as they
  // are now (the pseudo-terminal outlives the child, so this can be asked
  // after it has ended). Only with a controlling terminal.
  const termios& ModesAtStart() const { return modesAtStart_; }
  termios CurrentModes() const;
  // Sets the terminal's modes from outside the child, as another program on
  // the same terminal could.
  void SetModes(const termios& modes);

  pid_t Pid() const { return pid_; }

 private:
  // Reads what is available within `wait`; false when nothing is left to read.
  bool Pump(std::chrono::milliseconds wait);
  void TakeTerminalOutput(std::string_view bytes);
  void Reap(bool block);
  void StartWithTerminal(const Options& options);
  void StartWithoutTerminal(const Options& options);

  std::unique_ptr<VtermScreen> screen_;
  pid_t pid_ = -1;
  int master_ = -1;
  int slave_ = -1;  // the terminal's other end, held open for the session's life
  int outputPipe_ = -1;
  int errorPipe_ = -1;
  bool terminalDrained_ = false;  // the terminal gave its last byte
  bool ended_ = false;
  int exitCode_ = -1;
  termios modesAtStart_{};
  std::string terminalBytes_;
  std::string heldBack_;  // the start of a possible cursor position request
  std::string standardOutput_;
  std::string standardError_;
};

// Modes that a program changes when it takes a terminal over and must put
// back; equal when the flags and the control characters are the same.
bool SameModes(const termios& a, const termios& b);

}  // namespace lc::test
