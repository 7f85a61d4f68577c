#pragma once

#include <cstdint>

namespace lc {

// The speaker: continuous tones and the bell.
class Speaker {
 public:
  virtual ~Speaker() = default;
  // Starts a tone, or changes its pitch without a gap; returns at once.
  virtual void StartTone(std::uint16_t hertz) = 0;
  virtual void StopTone() = 0;
  // One beep, as for the bell character.
  virtual void Beep() = 0;
};

}  // namespace lc
