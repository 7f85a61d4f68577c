/*
 * Writes each call into a log the caller owns, in call order, so that pauses a FakeClock adds to
 * the same log fall between the tones.
 */
#pragma once

#include "fakes/sound_log.h"
#include "platform/speaker.h"

namespace lc {

// A speaker for tests: records every tone, silence and beep.
class ScriptedSpeaker final : public Speaker {
 public:
  explicit ScriptedSpeaker(SoundLog& log) : log_(log) {}
  void StartTone(std::uint16_t hertz) override {
    log_.push_back({SoundEvent::Kind::Tone, hertz});
    sounding_ = true;
  }
  void StopTone() override {
    log_.push_back({SoundEvent::Kind::Silence, 0});
    sounding_ = false;
  }
  void Beep() override { log_.push_back({SoundEvent::Kind::Beep, 0}); }
  bool Sounding() const { return sounding_; }

 private:
  // Held by reference: the log must outlive the speaker.
  SoundLog& log_;
  bool sounding_ = false;
};

}  // namespace lc
