#pragma once

#include <string_view>

#include "console/console.h"
#include "io/diagnosis.h"
#include "io/io_state.h"
#include "io/run_error_stop.h"

namespace lc {

// Appended to every AlertBox message.
inline constexpr std::string_view kAlertSuffix = " Linecutter v1.00 .";

// Blanks the screen, beeps at 900 Hz for half a second, shows the message and
// the suffix centred in a white-on-red double frame on rows 11-13 (a text
// longer than 77 characters is cut to 77), then StopProgram(1, diagnosis).
[[noreturn]] void AlertBox(Console& console, std::string_view message, Diagnosis diagnosis);

// A rising tone from 320 to 600 Hz, each step held f div 50 ms; silent at its end.
void Siren(Console& console);

// Three bell characters in one WriteText.
void BellTriple(Console& console);

// Ends the run with `exitCode` (throws ProcessExit; the entry restores the
// terminal); a stop that is not 0 says why in `diagnosis`.
[[noreturn]] void StopProgram(int exitCode, Diagnosis diagnosis = {});

}  // namespace lc
