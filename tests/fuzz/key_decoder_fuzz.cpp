// Any bytes typed leave the key decoder and line input working: no crash, no
// hang, only character keys of 32 and up, and a line of at most 126 characters.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/console.h"
#include "fakes/fake_clock.h"
#include "fakes/scripted_speaker.h"
#include "fakes/scripted_terminal.h"
#include "io/io_state.h"
#include "terminal/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  lc::KeyDecoder decoder;
  lc::ScriptedTerminal terminal;
  // The first byte chooses where the escape timeout strikes between reads.
  const std::uint8_t timeouts = size > 0 ? data[0] : 0;
  std::size_t chunk = 0;
  for (std::size_t start = 1; start < size; start += 7, ++chunk) {
    const std::size_t length = start + 7 <= size ? 7 : size - start;
    decoder.Feed(std::string_view(reinterpret_cast<const char*>(data + start), length));
    if ((timeouts >> (chunk % 8)) & 1) decoder.Expire();
    while (const std::optional<lc::Key> key = decoder.Next()) {
      if (key->kind == lc::Key::Kind::Character && key->character < 32) std::abort();
      if (key->kind == lc::Key::Kind::Closed) std::abort();
      terminal.PressKey(*key);
    }
  }
  decoder.Expire();
  while (const std::optional<lc::Key> key = decoder.Next()) terminal.PressKey(*key);
  if (decoder.Pending()) std::abort();

  lc::SoundLog sounds;
  lc::ScriptedSpeaker speaker(sounds);
  lc::FakeClock clock;
  lc::IoState io;
  lc::Console console(terminal, speaker, clock, io);
  console.StartConsole();
  while (terminal.KeysLeft() > 0) {
    const std::string line = console.ReadLine(lc::Unguarded);
    if (line.size() > 126) std::abort();
    for (const char c : line) {
      if (static_cast<std::uint8_t>(c) < 32) std::abort();
    }
    // A read that failed (the keys ran out) is not what is looked at here:
    // the next line is read afresh.
    static_cast<void>(io.Take());
  }
  return 0;
}
