#pragma once

#include <string_view>

namespace lc::test {

// A day's SysOp log in the style of release 1.25 (colour codes, user lines
// "<call> -- <NAME> -- Today <n>"): DJ -- ECHO and JOHN SMITH each drop
// the line once.
inline constexpr std::string_view kNewerReleaseTodaysLog =
    "^1Logon node 1^1 [7:02 PM  Mon Dec 21, 2026]^2 (Telnet/115200)^0\r\n"
    "^1207^2 -- ^1DJ -- ECHO^2 -- ^1Today 3^0\r\n"
    "^1   Downloaded ECHOTRAX.ZIP^0\r\n"
    "^8-= Hung Up =-^0\r\n"
    "^1Logoff node 1^1 [7:20 PM  Mon Dec 21, 2026]^0\r\n"
    "^1Logon node 1^1 [7:31 PM  Mon Dec 21, 2026]^2 (Telnet/115200)^0\r\n"
    "^1118^2 -- ^1JOHN SMITH^2 -- ^1Today 2^0\r\n"
    "^8-= Hung Up =-^0\r\n";

}  // namespace lc::test
