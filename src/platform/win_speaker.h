#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/speaker.h"
#include "platform/win_terminal.h"

namespace lc {

// The speaker on Windows. Beep blocks and can neither change its pitch nor
// stop mid-tone, so a worker thread sounds a tone as short Beeps of
// kStepMilliseconds at the pitch in force, following StartTone and
// StopTone: a siren's sweep becomes steps, and a tone ends at most one step
// after StopTone. Where Beep fails (no sound device), a tone rings the
// console's bell once instead, as elsewhere. Beep rings the bell. The
// destructor silences the tone and ends the thread.
class WinSpeaker final : public Speaker {
 public:
  static constexpr unsigned kStepMilliseconds = 30;

  explicit WinSpeaker(WinTerminal& terminal);
  ~WinSpeaker() override;
  WinSpeaker(const WinSpeaker&) = delete;
  WinSpeaker& operator=(const WinSpeaker&) = delete;

  void StartTone(std::uint16_t hertz) override;
  void StopTone() override;
  void Beep() override;

 private:
  void Sound();

  WinTerminal& terminal_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint16_t hertz_ = 0;  // 0: silent
  bool quit_ = false;
  bool bellRung_ = false;  // for the tone in force, when Beep fails
  std::atomic<bool> beepFails_{false};
  std::thread worker_;
};

}  // namespace lc
