#include "platform/posix_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "terminal/ansi_sequences.h"
#include "terminal/end_position.h"

namespace lc {

namespace {

constexpr std::chrono::milliseconds kEscapeTimeout{50};
// How long a terminal that is slow to take output may hold up the end of a
// run on a signal.
constexpr std::chrono::milliseconds kExitDrainTime{500};

termios RawModes(termios modes) {
  // Like cfmakeraw, but ISIG stays on: Ctrl-C raises SIGINT (the break) and
  // Ctrl-Z SIGTSTP.
  modes.c_iflag &=
      ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | IEXTEN);
  // Output already queued survives the interrupt and suspend keys.
  modes.c_lflag |= NOFLSH;
  modes.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  modes.c_cflag |= CS8;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  return modes;
}

}  // namespace

PosixTerminal::PosixTerminal(SignalState& signals, const char* device)
    : Terminal(signals.breakPending), signals_(signals) {
  const int descriptor = ::open(device, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) return;
  if (::tcgetattr(descriptor, &signals_.savedModes) != 0) {
    ::close(descriptor);
    return;
  }
  signals_.appliedModes = RawModes(signals_.savedModes);
  descriptor_ = descriptor;
  signals_.terminalDescriptor = descriptor;
  renderer_ = TerminalRenderer(QuerySize());
}

PosixTerminal::~PosixTerminal() {
  if (descriptor_ < 0) return;
  Restore();
  signals_.terminalDescriptor = -1;
  ::close(descriptor_);
}

void PosixTerminal::Activate() {
  if (signals_.modesApplied.load()) return;
  ::tcsetattr(descriptor_, TCSADRAIN, &signals_.appliedModes);
  signals_.modesApplied.store(true);
  WriteAll(ansi::kAutoWrapOff);
}

// Applies what the signals since the last call ask for; true when the
// terminal's content has to be drawn afresh. The view is then forgotten and
// output_ holds the bytes that set the terminal up again; the next render
// erases it and draws every cell from the model.
bool PosixTerminal::CatchUpWithSignals() {
  const bool resumed = signals_.resumed.exchange(false);
  const bool lost = signals_.viewLost.exchange(false);
  if (!resumed && !lost) return false;
  // Others may have set their own modes while the program was stopped.
  if (resumed) signals_.modesApplied.store(false);
  Activate();
  renderer_.Invalidate(QuerySize());
  // Output thrown away may have stopped inside a sequence or a character,
  // and left a scrolling region or auto-wrap set.
  output_ += ansi::kEndCutOffOutput;
  output_ += ansi::kResetScrollRegion;
  output_ += ansi::kAutoWrapOff;
  return true;
}

TerminalSize PosixTerminal::QuerySize() const {
  winsize size{};
  if (::ioctl(descriptor_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) {
    return TerminalSize{kScreenRows, kScreenColumns};
  }
  return TerminalSize{size.ws_row, size.ws_col};
}

void PosixTerminal::Present(const ScreenCells& cells, std::span<const ScreenRect> scrolls,
                            std::uint32_t dirtyRows, bool wholeScreenCleared,
                            CursorPosition cursor) {
  if (descriptor_ < 0 || gone_) return;
  Activate();
  output_.clear();
  CatchUpWithSignals();
  renderer_.Render(cells, scrolls, dirtyRows, wholeScreenCleared, cursor, output_);
  presented_ = true;
  const EndPosition end = EndPositionFor(cells, renderer_.Size());
  signals_.endRow.store(end.row);
  signals_.endOnNewLine.store(end.newLine);
  WriteAll(output_);
}

Key PosixTerminal::ReadKey() {
  if (descriptor_ < 0 || gone_) return Key{Key::Kind::Closed};
  Activate();
  for (;;) {
    if (const std::optional<Key> key = decoder_.Next()) return *key;
    if (signals_.breakPending.load()) return Key{Key::Kind::Ignored};
    output_.clear();
    if (CatchUpWithSignals() && presented_) {
      renderer_.Redraw(output_);
      WriteAll(output_);
    }
    int timeout = -1;
    if (decoder_.Pending()) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          escapeDeadline_ - std::chrono::steady_clock::now());
      timeout = static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
    }
    pollfd waits[2] = {{descriptor_, POLLIN, 0}, {signals_.WakeDescriptor(), POLLIN, 0}};
    const int ready = ::poll(waits, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      gone_ = true;
      return Key{Key::Kind::Closed};
    }
    if (ready == 0) {
      decoder_.Expire();
      continue;
    }
    if (waits[1].revents != 0) signals_.DrainWake();
    if (waits[0].revents != 0 && !ReadAvailable()) {
      gone_ = true;
      return Key{Key::Kind::Closed};
    }
  }
}

// Feeds what the terminal has to the decoder; false when the terminal has gone.
bool PosixTerminal::ReadAvailable() {
  char bytes[256];
  const ssize_t count = ::read(descriptor_, bytes, sizeof bytes);
  if (count < 0) return errno == EINTR || errno == EAGAIN;
  if (count == 0) return false;
  decoder_.Feed(std::string_view(bytes, static_cast<std::size_t>(count)));
  if (decoder_.Pending()) escapeDeadline_ = std::chrono::steady_clock::now() + kEscapeTimeout;
  return true;
}

bool PosixTerminal::TakeBreak() {
  // A plain load first: the console asks at every write, and a break is rare.
  return signals_.breakPending.load(std::memory_order_relaxed) &&
         signals_.breakPending.exchange(false);
}

void PosixTerminal::DiscardTypeahead() {
  decoder_.Reset();
  if (descriptor_ >= 0) ::tcflush(descriptor_, TCIFLUSH);
}

void PosixTerminal::Restore() {
  if (descriptor_ >= 0) signals_.RestoreTerminalAtEnd();
}

void PosixTerminal::Bell() {
  if (descriptor_ >= 0 && !gone_) WriteAll(ansi::kBell);
}

void PosixTerminal::WriteAll(std::string_view bytes) {
  signals_.drawing.store(true);
  while (!bytes.empty()) {
    if (signals_.deferredExit.load() != 0 && !AwaitRoomBeforeExit()) break;
    const ssize_t written = ::write(descriptor_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) {
      pollfd wait{descriptor_, POLLOUT, 0};
      ::poll(&wait, 1, -1);
      continue;
    }
    if (written <= 0) {
      gone_ = true;  // hung up: nothing more can be shown
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  signals_.drawing.store(false);
  if (const int signal = signals_.deferredExit.load()) signals_.ExitForSignal(signal);
}

// With the run about to end on a signal, the rest of a frame is written only
// while the terminal takes it, and for a short time at most: false once
// that time is up.
bool PosixTerminal::AwaitRoomBeforeExit() {
  const auto now = std::chrono::steady_clock::now();
  if (exitDeadline_ == std::chrono::steady_clock::time_point{}) {
    exitDeadline_ = now + kExitDrainTime;
    const int flags = ::fcntl(descriptor_, F_GETFL);
    ::fcntl(descriptor_, F_SETFL, flags | O_NONBLOCK);
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(exitDeadline_ - now);
  if (left.count() <= 0) return false;
  pollfd wait{descriptor_, POLLOUT, 0};
  return ::poll(&wait, 1, static_cast<int>(left.count())) > 0;
}

}  // namespace lc
