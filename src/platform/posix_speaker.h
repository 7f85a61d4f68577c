#pragma once

#include "platform/posix_terminal.h"
#include "platform/signal_state.h"
#include "platform/speaker.h"

namespace lc {

// The speaker. On a Linux virtual console, tones sound on the PC speaker
// (KIOCSOUND) with their pitch; elsewhere a tone cannot be made, so the
// first StartTone after silence rings the terminal's bell once and pitch
// changes are silent. Beep rings the bell. Headless, nothing sounds. The
// destructor silences a tone still sounding; so do the signal handlers
// (through the signal state) on every way out.
class PosixSpeaker final : public Speaker {
 public:
  PosixSpeaker(PosixTerminal& terminal, SignalState& signals);
  ~PosixSpeaker() override;
  PosixSpeaker(const PosixSpeaker&) = delete;
  PosixSpeaker& operator=(const PosixSpeaker&) = delete;

  void StartTone(std::uint16_t hertz) override;
  void StopTone() override;
  void Beep() override;

 private:
  bool SetConsoleTone(std::uint16_t hertz);

  PosixTerminal& terminal_;
  SignalState& signals_;
  bool console_ = false;
  bool sounding_ = false;
};

}  // namespace lc
