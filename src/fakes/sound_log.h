#pragma once

#include <cstdint>
#include <vector>

namespace lc {

// What the scripted speaker and the fake clock did, in one ordered list, so
// that a test can read a tone sequence with its pauses.
struct SoundEvent {
  enum class Kind : std::uint8_t { Tone, Silence, Beep, Pause };
  Kind kind;
  std::uint32_t value = 0;  // hertz for Tone, milliseconds for Pause
  friend bool operator==(const SoundEvent&, const SoundEvent&) = default;
};

using SoundLog = std::vector<SoundEvent>;

}  // namespace lc
