#include "platform/posix_speaker.h"

#include <sys/ioctl.h>

#include <algorithm>

#ifdef __linux__
#include <linux/kd.h>
#endif

namespace lc {

namespace {

// The PC's programmable interval timer counts at this rate; a tone's divisor
// is the rate over the frequency.
constexpr unsigned long kTimerHertz = 1193180;

}  // namespace

PosixSpeaker::PosixSpeaker(PosixTerminal& terminal, SignalState& signals)
    : terminal_(terminal), signals_(signals) {
#ifdef __linux__
  char keyboardType = 0;
  console_ =
      terminal_.Descriptor() >= 0 && ::ioctl(terminal_.Descriptor(), KDGKBTYPE, &keyboardType) == 0;
#endif
}

PosixSpeaker::~PosixSpeaker() {
  if (sounding_) StopTone();
}

bool PosixSpeaker::SetConsoleTone([[maybe_unused]] std::uint16_t hertz) {
#ifdef __linux__
  const unsigned long divisor =
      hertz == 0 ? 0 : std::min<unsigned long>(kTimerHertz / hertz, 0xFFFF);
  if (::ioctl(terminal_.Descriptor(), KIOCSOUND, divisor) == 0) {
    signals_.toneDescriptor.store(divisor == 0 ? -1 : terminal_.Descriptor());
    return true;
  }
#endif
  return false;
}

void PosixSpeaker::StartTone(std::uint16_t hertz) {
  const bool wasSounding = sounding_;
  sounding_ = true;
  if (console_ && SetConsoleTone(hertz)) return;
  console_ = false;  // not allowed to sound the speaker: the bell stands in
  if (!wasSounding) terminal_.Bell();
}

void PosixSpeaker::StopTone() {
  sounding_ = false;
  if (console_) SetConsoleTone(0);
}

void PosixSpeaker::Beep() {
  terminal_.Bell();
}

}  // namespace lc
