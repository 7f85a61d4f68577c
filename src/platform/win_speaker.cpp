/*
 * Sounds tones from a worker thread: StartTone and StopTone set the shared pitch under the mutex,
 * and Sound reads it afresh before each short Beep. Once a Beep call fails, the worker stays idle
 * and the terminal's bell marks each tone instead.
 */
#include "platform/win_speaker.h"

#include <windows.h>

#include <algorithm>

namespace lc {

namespace {

// The range that Beep accepts.
constexpr std::uint16_t kLowestHertz = 37;

}  // namespace

WinSpeaker::WinSpeaker(WinTerminal& terminal) : terminal_(terminal), worker_([this] { Sound(); }) {}

WinSpeaker::~WinSpeaker() {
  {
    const std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_one();
  worker_.join();
}

void WinSpeaker::StartTone(std::uint16_t hertz) {
  bool wasSilent = false;
  {
    const std::lock_guard lock(mutex_);
    wasSilent = hertz_ == 0;
    // A request below 37, even 0, becomes 37, so a started tone never stores the 0 that means
    // silence.
    hertz_ = std::max(hertz, kLowestHertz);
    if (wasSilent) bellRung_ = false;
  }
  changed_.notify_one();
  if (wasSilent && beepFails_.load()) {
    bellRung_ = true;
    terminal_.Bell();
  }
}

void WinSpeaker::StopTone() {
  {
    const std::lock_guard lock(mutex_);
    hertz_ = 0;
  }
  // Beep turned out not to sound during this tone: the bell stands in.
  if (beepFails_.load() && !bellRung_) {
    bellRung_ = true;
    terminal_.Bell();
  }
}

void WinSpeaker::Beep() {
  terminal_.Bell();
}

void WinSpeaker::Sound() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || (hertz_ != 0 && !beepFails_.load()); });
    if (quit_) return;
    const std::uint16_t hertz = hertz_;
    // Released for the blocking call, so callers can change the pitch meanwhile.
    lock.unlock();
    if (!::Beep(hertz, kStepMilliseconds)) beepFails_.store(true);
    lock.lock();
  }
}

}  // namespace lc
