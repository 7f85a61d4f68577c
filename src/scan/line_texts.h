#pragma once

#include <cstddef>

namespace lc {

// The texts the line rules look for, as plain character arrays, so that the
// vector stage's kernels can see them too (they include no standard
// template). A user line's mark is the first "--", and a blank must follow
// it; the logon and logoff tests look at two characters each, from the 4th
// and the 5th on.
inline constexpr char kUserMarkText[] = "--";
inline constexpr char kNewUserText[] = " *** NewUser ***";
inline constexpr char kHangupText[] = "-= Hung Up =-";
inline constexpr std::size_t kLogonAt = 3;
inline constexpr char kLogonText[] = "on";
inline constexpr std::size_t kLogoffAt = 4;
inline constexpr char kLogoffText[] = "ff";

// The longest log line the scan looks at: of a longer one only the first
// 255 characters count.
inline constexpr std::size_t kLogLineLimit = 255;

}  // namespace lc
