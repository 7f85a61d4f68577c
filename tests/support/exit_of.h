#pragma once

#include <functional>
#include <optional>

#include "io/process_exit.h"

namespace lc::test {

// Runs `action` and returns how it ended the run, or nothing when it returned.
inline std::optional<ProcessExit> ExitOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ProcessExit& exit) {
    return exit;
  }
  return std::nullopt;
}

}  // namespace lc::test
