/*
 * Starts a child on a pseudo-terminal, or with no terminal, and gathers what it writes into a
 * screen and two strings. The constructor forks; after that there is no background reader, so
 * bytes move only while a caller is inside a wait, or inside Type when the terminal accepts no
 * more. Both go through Pump, which hands terminal bytes to TakeTerminalOutput and appends the
 * pipes' bytes directly. TakeTerminalOutput feeds the screen and may call Type to answer a cursor
 * request, so these three can nest. Reap sets ended_ and exitCode_, which the waits check between
 * calls to Pump.
 */
#include "support/pty_session.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace lc::test {

namespace {

// Four bytes long, so at most three of them are ever held back as an unfinished request.
constexpr std::string_view kCursorPositionRequest = "\x1b[6n";
// After the child has ended, how long its streams may take to reach their end.
constexpr std::chrono::milliseconds kDrainTime{2000};

// Reads errno, so call it directly after the failing call, before another one can change it.
void ThrowSystemError(const char* what) {
  throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

// ReadAvailable needs this: it reads until the descriptor has nothing more, which would block
// forever on an open but silent stream.
void MakeNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  fcntl(fd, F_SETFD, FD_CLOEXEC);
}

struct Pipe {
  int read = -1;
  int write = -1;
};

// Both ends close on exec. The copies that dup2 makes on descriptors 0 to 2 do not inherit that
// flag, so the program keeps just those.
Pipe MakePipe() {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) ThrowSystemError("pipe2");
  return {fds[0], fds[1]};
}

// The -1 marks the descriptor as closed, so a second call does nothing and Pump leaves it out.
void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Reads what is there; false at the end of the stream (or an error that ends it).
bool ReadAvailable(int fd, std::string& into) {
  char buffer[65536];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // Empty for now, but still open: more may come.
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;  // 0: end of a pipe; EIO: the terminal's last holder has gone
  }
}

// In the child between fork and exec: redirects the standard streams and
// starts the program. Only async-signal-safe calls apart from setenv and the
// argument list's allocation, which are safe here because the test process is
// single-threaded.
[[noreturn]] void ExecChild(const PtySession::Options& options, int inputFd, int outputFd,
                            int errorFd, bool setTerm) {
  // A negative descriptor leaves the stream as the caller set it up. Failures here use _exit,
  // which skips the exit handlers and stdio buffers copied from the test process; the test sees
  // exit code 127.
  if (inputFd >= 0 && dup2(inputFd, STDIN_FILENO) < 0) _exit(127);
  if (outputFd >= 0 && dup2(outputFd, STDOUT_FILENO) < 0) _exit(127);
  if (dup2(errorFd, STDERR_FILENO) < 0) _exit(127);
  // Comes after the redirections, since dup2 would open these descriptors again.
  for (const int fd : options.closedDescriptors) close(fd);
  if (chdir(options.workingDirectory.c_str()) != 0) _exit(127);
  if (setTerm) setenv("TERM", "xterm-256color", 1);
  // Programs may prefer these variables to the terminal's real size, and the inherited values
  // would describe another terminal.
  unsetenv("LINES");
  unsetenv("COLUMNS");
  std::vector<char*> argv{const_cast<char*>(options.program.c_str())};
  for (const std::string& argument : options.arguments) {
    argv.push_back(const_cast<char*>(argument.c_str()));
  }
  argv.push_back(nullptr);
  execv(options.program.c_str(), argv.data());
  _exit(127);
}

int OpenOutputFile(const std::string& path) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) ThrowSystemError("open standard output file");
  return fd;
}

// Where the child's standard output and error go: a pipe each, or a file
// for the output when the test names one.
struct ChildOutputs {
  Pipe output;
  int outputFile = -1;
  Pipe error;
  int ChildOutput() const { return outputFile >= 0 ? outputFile : output.write; }
};

ChildOutputs OpenChildOutputs(const PtySession::Options& options) {
  ChildOutputs outputs;
  if (options.standardOutputFile.empty()) {
    outputs.output = MakePipe();
    // With no reader left before the fork, the child's first write to standard output meets a
    // broken pipe.
    if (options.standardOutputReaderGone) CloseFd(outputs.output.read);
  } else {
    outputs.outputFile = OpenOutputFile(options.standardOutputFile);
  }
  outputs.error = MakePipe();
  return outputs;
}

// After the fork: closes the child's ends and keeps the reading ends.
void KeepReadingEnds(ChildOutputs& outputs, int& outputPipe, int& errorPipe) {
  // While the parent held a writing end, the pipes would never report their end, even after the
  // child had gone.
  CloseFd(outputs.output.write);
  CloseFd(outputs.error.write);
  CloseFd(outputs.outputFile);
  outputPipe = outputs.output.read;
  errorPipe = outputs.error.read;
  // Negative when output goes to a file or its reader is meant to be gone.
  if (outputPipe >= 0) MakeNonBlocking(outputPipe);
  MakeNonBlocking(errorPipe);
}

}  // namespace

PtySession::PtySession(Options options)
    : screen_(std::make_unique<VtermScreen>(options.rows, options.columns)) {
  if (options.controllingTerminal) {
    StartWithTerminal(options);
  } else {
    StartWithoutTerminal(options);
  }
}

void PtySession::StartWithTerminal(const Options& options) {
  ChildOutputs outputs = OpenChildOutputs(options);
  Pipe input = options.standardInput.empty() ? Pipe{} : MakePipe();
  if (input.write >= 0) {
    // Written before the fork, when nobody reads yet, so all of it must fit into the pipe's
    // buffer.
    const ssize_t put =
        write(input.write, options.standardInput.data(), options.standardInput.size());
    if (put != static_cast<ssize_t>(options.standardInput.size())) ThrowSystemError("write input");
    // Closed before the fork, so that no copy reaches the child and its input ends after these
    // bytes.
    CloseFd(input.write);
  }
  Pipe go = MakePipe();  // the child waits on it until its start modes are taken
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.rows);
  size.ws_col = static_cast<unsigned short>(options.columns);
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, &size) != 0) ThrowSystemError("openpty");
  pid_ = fork();
  if (pid_ < 0) ThrowSystemError("fork");
  if (pid_ == 0) {
    // Leaves the parent with the only master descriptor, so that HangUp really hangs the terminal
    // up.
    close(master_);
    // Starts a new session, makes the slave its controlling terminal and puts it on descriptors 0
    // to 2; ExecChild then replaces the redirected ones.
    if (login_tty(slave) != 0) _exit(127);
    char byte;
    while (read(go.read, &byte, 1) < 0 && errno == EINTR) {
    }
    ExecChild(options, input.read, outputs.ChildOutput(), outputs.error.write, true);
  }
  // Holding the terminal open here too keeps it alive while the child has
  // none of its descriptors open (standard streams redirected, /dev/tty not
  // yet opened), and after the child's end.
  slave_ = slave;
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
  CloseFd(input.read);
  MakeNonBlocking(master_);
  // Taken while the child still waits on the go pipe, so the program cannot have changed the modes
  // yet.
  if (tcgetattr(master_, &modesAtStart_) != 0) ThrowSystemError("tcgetattr");
  CloseFd(go.read);
  // The value does not matter; the arrival of one byte releases the child.
  const char byte = 'g';
  while (write(go.write, &byte, 1) < 0 && errno == EINTR) {
  }
  CloseFd(go.write);
  KeepReadingEnds(outputs, outputPipe_, errorPipe_);
}

// Leaves master_ and slave_ at -1, which turns Type and SetModes into no-ops and makes
// CurrentModes return zeroed modes.
void PtySession::StartWithoutTerminal(const Options& options) {
  ChildOutputs outputs = OpenChildOutputs(options);
  pid_ = fork();
  if (pid_ < 0) ThrowSystemError("fork");
  if (pid_ == 0) {
    // The new session has no controlling terminal, so opening /dev/tty fails in the child.
    if (setsid() < 0) _exit(127);
    const int nothing = open("/dev/null", O_RDONLY);
    if (nothing < 0 || dup2(nothing, STDIN_FILENO) < 0) _exit(127);
    ExecChild(options, -1, outputs.ChildOutput(), outputs.error.write, false);
  }
  KeepReadingEnds(outputs, outputPipe_, errorPipe_);
}

PtySession::~PtySession() {
  if (!ended_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    // Blocking is fine here, as SIGKILL cannot be caught or ignored.
    Reap(true);
  }
  CloseFd(slave_);
  CloseFd(master_);
  CloseFd(outputPipe_);
  CloseFd(errorPipe_);
}

void PtySession::Type(std::string_view keys) {
  if (master_ < 0) return;
  while (!keys.empty()) {
    const ssize_t put = write(master_, keys.data(), keys.size());
    if (put > 0) {
      keys.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && (errno == EAGAIN || errno == EINTR)) {
      // The child may be stuck on its own output and so not reading keys; taking that output lets
      // it go on.
      Pump(std::chrono::milliseconds(10));
    } else {
      return;  // the terminal has gone
    }
  }
}

void PtySession::SendSignal(int signal) {
  // Once reaped, the process number may belong to another process.
  if (!ended_) kill(pid_, signal);
}

void PtySession::HangUp() {
  CloseFd(master_);
  CloseFd(slave_);
  terminalDrained_ = true;
}

void PtySession::TakeTerminalOutput(std::string_view bytes) {
  terminalBytes_.append(bytes);
  std::string data = heldBack_ + std::string(bytes);
  // Cleared before the loop, because Type can pump and enter this method again; the bytes are
  // already in data.
  heldBack_.clear();
  std::string_view rest = data;
  for (std::size_t at; (at = rest.find(kCursorPositionRequest)) != std::string_view::npos;) {
    // The screen gets everything up to the request before its cursor is read, so the answer fits
    // that point in the stream. Row 3, column 7 gives Esc, then "[3;7R".
    screen_->Feed(rest.substr(0, at + kCursorPositionRequest.size()));
    rest.remove_prefix(at + kCursorPositionRequest.size());
    const CursorPosition cursor = screen_->Cursor();
    Type("\x1b[" + std::to_string(cursor.row) + ";" + std::to_string(cursor.column) + "R");
  }
  // Looks for a request cut off by the end of a read, longest tail first. For "abc", Esc, "[" it
  // tries three bytes ("c", Esc, "["), then two, which match: "abc" is fed and the two wait for
  // the next read.
  for (std::size_t keep = std::min<std::size_t>(rest.size(), kCursorPositionRequest.size() - 1);
       keep > 0; --keep) {
    if (kCursorPositionRequest.starts_with(rest.substr(rest.size() - keep))) {
      heldBack_ = rest.substr(rest.size() - keep);
      rest.remove_suffix(keep);
      break;
    }
  }
  screen_->Feed(rest);
}

bool PtySession::Pump(std::chrono::milliseconds wait) {
  std::vector<pollfd> watched;
  if (master_ >= 0 && !terminalDrained_) watched.push_back({master_, POLLIN, 0});
  if (outputPipe_ >= 0) watched.push_back({outputPipe_, POLLIN, 0});
  if (errorPipe_ >= 0) watched.push_back({errorPipe_, POLLIN, 0});
  if (watched.empty()) return false;
  // The session's own slave descriptor keeps the master from reporting an end, so the child's end
  // and one read until empty stand in for it.
  if (ended_ && master_ >= 0 && !terminalDrained_) {
    // Nobody writes to the terminal any more: what it holds is all there is.
    std::string bytes;
    ReadAvailable(master_, bytes);
    if (!bytes.empty()) TakeTerminalOutput(bytes);
    terminalDrained_ = true;
  }
  const int ready = poll(watched.data(), watched.size(), static_cast<int>(wait.count()));
  // A timeout or an interrupted poll still counts as more to come; false is kept for when no
  // stream is left to watch.
  if (ready <= 0) return true;
  for (const pollfd& entry : watched) {
    if (entry.revents == 0) continue;
    // Compares with the members as they are now: a pipe closed by a nested Pump is -1 by then,
    // matches nothing and is skipped.
    if (entry.fd == master_) {
      std::string bytes;
      const bool open = ReadAvailable(master_, bytes);
      if (!bytes.empty()) TakeTerminalOutput(bytes);
      if (!open) terminalDrained_ = true;
    } else if (entry.fd == outputPipe_) {
      if (!ReadAvailable(outputPipe_, standardOutput_)) CloseFd(outputPipe_);
    } else if (entry.fd == errorPipe_) {
      if (!ReadAvailable(errorPipe_, standardError_)) CloseFd(errorPipe_);
    }
  }
  return true;
}

void PtySession::Reap(bool block) {
  if (ended_ || pid_ <= 0) return;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  // With WNOHANG, 0 means that the child is still running.
  if (got != pid_) return;
  ended_ = true;
  if (WIFEXITED(status)) {
    exitCode_ = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    // The shell's convention: SIGKILL, number 9, gives 137.
    exitCode_ = 128 + WTERMSIG(status);
  }
}

// Tells what the last Reap found, so it turns false only after a wait has noticed the end.
bool PtySession::Running() const {
  return !ended_;
}

bool PtySession::WaitUntil(const std::function<bool(const VtermScreen&)>& done,
                           std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::chrono::steady_clock::time_point drainDeadline{};
  for (;;) {
    // Checked before any reading, so a condition that already holds succeeds at once.
    if (done(*screen_)) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    if (ended_) {
      // The zero time point means not set yet. The limit runs from the first pass that sees the
      // child ended, since a process it left behind could hold the pipes open.
      if (drainDeadline == std::chrono::steady_clock::time_point{})
        drainDeadline = now + kDrainTime;
      if (now >= drainDeadline) return false;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now);
    // Short slices let Reap notice the end of a silent child well before the deadline.
    const bool more = Pump(std::min(left, std::chrono::milliseconds(50)));
    Reap(false);
    if (!more && ended_) return done(*screen_);
  }
}

// Searches each row by itself, so text that wraps onto the next row is not found.
bool PtySession::WaitForText(std::string_view text, std::chrono::milliseconds timeout) {
  return WaitUntil(
      [text](const VtermScreen& screen) {
        for (int row = 1; row <= screen.Rows(); ++row) {
          if (screen.RowText(row).find(text) != std::string::npos) return true;
        }
        return false;
      },
      timeout);
}

int PtySession::WaitForExit(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!ended_) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill(pid_, SIGKILL);
      Reap(true);
      return -1;
    }
    // Reads while waiting, because a child blocked on a full pipe would never end.
    Pump(std::chrono::milliseconds(20));
    Reap(false);
  }
  const auto drainDeadline = std::chrono::steady_clock::now() + kDrainTime;
  // Collects what the child wrote just before its end, until the streams finish or the drain time
  // is over.
  while (std::chrono::steady_clock::now() < drainDeadline && Pump(std::chrono::milliseconds(20))) {
  }
  return exitCode_;
}

std::string PtySession::ScreenDump() const {
  std::string dump;
  for (int row = 1; row <= screen_->Rows(); ++row) {
    std::string text = screen_->RowText(row);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    dump += (row < 10 ? " " : "") + std::to_string(row) + "|" + text + "\n";
  }
  return dump;
}

termios PtySession::CurrentModes() const {
  termios modes{};
  if (master_ >= 0) tcgetattr(master_, &modes);
  return modes;
}

void PtySession::SetModes(const termios& modes) {
  // TCSANOW applies at once; waiting for output to drain could wait on this very process, which
  // reads it.
  if (slave_ >= 0) tcsetattr(slave_, TCSANOW, &modes);
}

// Compares field by field, so padding and other members of the structure do not count.
bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc);
}

}  // namespace lc::test
