/*
 * Checks ScanLine, which takes one log line, updates a ScanState (user on line, new-user flag,
 * current name) and returns whether the line is a hang-up to count. Whole calls are replayed step
 * by step against one state, because what a line does depends on the lines before it. A second
 * table looks only at the name a single user line gives. The expected names show the order of the
 * work: the 255-character limit, then the colour codes, then the cuts at "#" or " --", then the
 * 20-character limit.
 */
#include "scan/line_state_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lc::test {
namespace {

// One line and the state after it.
struct Step {
  std::string line;
  // What ScanLine must return: true for a hang-up that counts, which needs a user on line and the
  // new-user flag clear.
  bool counted;
  bool online;
  // Set by the exact line " *** NewUser ***" once its codes are gone, blank in front included, and
  // cleared by the next user line or a logoff.
  bool newUser;
  // Stays after a logoff, until another user line replaces it.
  std::string user;
};

struct Calls {
  std::string title;
  // Order matters: each step starts from the state the one before it left.
  std::vector<Step> steps;
};

// Lets GoogleTest name a failing case by its title, not by the bytes of the struct.
void PrintTo(const Calls& calls, std::ostream* out) {
  *out << calls.title;
}

class LineStateMachineTest : public ::testing::TestWithParam<Calls> {};

TEST_P(LineStateMachineTest, FollowsTheCall) {
  // One state for all the steps, starting with nobody on line, no flag and an empty name.
  ScanState state;
  int number = 0;
  for (const Step& step : GetParam().steps) {
    ++number;
    // Adds the step's number and text to any failure below; without it the four checks would not
    // tell which line went wrong.
    SCOPED_TRACE("line " + std::to_string(number) + ": \"" + step.line + "\"");
    EXPECT_EQ(ScanLine(state, step.line), step.counted);
    EXPECT_EQ(state.userOnline, step.online);
    EXPECT_EQ(state.newUserFlag, step.newUser);
    EXPECT_EQ(state.currentUser, step.user);
  }
}

// A logon is known by "on" as the fourth and fifth characters, a logoff by "ff" as the fifth and
// sixth. These places count after the codes are gone: in "^3Logon" the "on" stands sixth and
// seventh, and stripping moves it to fourth and fifth.
const std::string kLogon = "^3Logon node 1^5 [5:43 PM  Fri Feb 18, 2000]^4 (28800 baud/Reliable)";
const std::string kLogoff = "^3Logoff^5 [5:55 PM  Fri Feb 18, 2000]";
// The text must be the whole line after stripping; a blank or a time around it makes it an
// ordinary line.
const std::string kHangup = "^7-= Hung Up =-";

// A user line needs a blank right after its first "--", so "x--y -- ANN" is none. A "#" takes 15
// characters with it: "#7 (node 1) 240" goes from MIKE DAVIS's line and leaves "0 baud" in the
// name. Logon and logoff are looked for after that cut: "#1 -- 2345678901xxon JOE" becomes "1xxon
// JOE", whose fourth and fifth characters are "on" and whose name starts at the seventh, the place
// after the mark in the uncut line.
INSTANTIATE_TEST_SUITE_P(
    Calls, LineStateMachineTest,
    ::testing::Values(
        Calls{"a plain call that hangs up",
              {{kLogon, false, true, false, ""},
               {"^3118^4 -- ^0John Smith^4 -- ^3Today 1", false, true, false, "John Smith "},
               {"   Newscan of message bases", false, true, false, "John Smith "},
               {kHangup, true, true, false, "John Smith "},
               {"^4Read: ^37^4 / Time on: ^312", false, true, false, "John Smith "},
               {kLogoff, false, false, false, "John Smith "}}},
        Calls{"text around the hang-up line",
              {{kLogon, false, true, false, ""},
               {"1 -- JOE", false, true, false, "JOE"},
               {" -= Hung Up =-", false, true, false, "JOE"},
               {"-= Hung Up =- ", false, true, false, "JOE"},
               {"[5:43 PM] -= Hung Up =-", false, true, false, "JOE"},
               {"-= hung up =-", false, true, false, "JOE"},
               {"^8-= Hung Up =-^0", true, true, false, "JOE"},
               {"\x03"
                "4-= Hung Up =-",
                true, true, false, "JOE"}}},
        Calls{"a hang-up before any logon",
              {{"1 -- JOE -- Today 1", false, false, false, "JOE "},
               {"-= Hung Up =-", false, false, false, "JOE "}}},
        Calls{"a new user's call",
              {{kLogon, false, true, false, ""},
               {"-- NEW CALLER #0 on Node 1", false, true, false, "NEW CALLER "},
               {"*** NewUser ***", false, true, false, "NEW CALLER "},
               {" *** NewUser *** ", false, true, false, "NEW CALLER "},
               {" *** NewUser ***", false, true, true, "NEW CALLER "},
               {"-= Hung Up =-", false, true, true, "NEW CALLER "},
               {"^1 *** NewUser ***^0", false, true, true, "NEW CALLER "},
               {"-- NEW CALLER #0 on Node 1", false, true, false, "NEW CALLER "},
               {"-= Hung Up =-", true, true, false, "NEW CALLER "},
               {" *** NewUser ***", false, true, true, "NEW CALLER "},
               {kLogoff, false, false, false, "NEW CALLER "}}},
        Calls{"two hang-ups in a row",
              {{kLogon, false, true, false, ""},
               {"118 -- MARY LOU -- Today 2", false, true, false, "MARY LOU "},
               {kHangup, true, true, false, "MARY LOU "},
               {kHangup, true, true, false, "MARY LOU "}}},
        Calls{"lines that are no user lines",
              {{kLogon, false, true, false, ""},
               {"1 -- JOE", false, true, false, "JOE"},
               {"Sent mail to JANE --", false, true, false, "JOE"},
               {"--", false, true, false, "JOE"},
               {"--- 118 -- ANN -- Today 1", false, true, false, "JOE"},
               {"x--y -- ANN", false, true, false, "JOE"},
               {kHangup, true, true, false, "JOE"}}},
        Calls{"a user line with nothing after its space",
              {{kLogon, false, true, false, ""},
               {"1 -- JOE", false, true, false, "JOE"},
               {"118 -- ", false, true, false, ""},
               {kHangup, true, true, false, ""}}},
        Calls{"user names without a number mark",
              {{"118 -- JOHN SMITH", false, false, false, "JOHN SMITH"},
               {"207 -- DJ -- ECHO -- Today 3", false, false, false, "DJ -- ECHO "},
               {"1 -- ABCDEFGHIJKLMNOPQRSTUVWXYZ -- Today 1", false, false, false,
                "ABCDEFGHIJKLMNOPQRST"},
               {"1 --  -- Today 1", false, false, false, " "},
               {"1 -- JOE --", false, false, false, "JOE "},
               {"1 -- JOE -", false, false, false, "JOE -"}}},
        Calls{"user names with a number mark",
              {{"-- JOHN SMITH #118 on Node 1", false, false, false, "JOHN SMITH "},
               {"-- MIKE DAVIS #7 (node 1) 2400 baud", false, false, false, "MIKE DAVIS 0 baud"},
               {"-- #abc", false, false, false, ""},
               {"1 -- #12345678901234ANN -- x", false, false, false, "ANN -- x"}}},
        Calls{"short lines",
              {{"xon", false, false, false, ""},
               {"xxon", false, false, false, ""},
               {"xxxon", false, true, false, ""},
               {"xxxof", false, true, false, ""},
               {"xxxxf", false, true, false, ""},
               {"xxxxff", false, false, false, ""},
               {"", false, false, false, ""}}},
        Calls{"a user line that is also a logon or logoff line",
              {{"Logon -- JOE", false, true, false, "JOE"},
               {" *** NewUser ***", false, true, true, "JOE"},
               {"Logon -- JOE", false, true, false, "JOE"},
               {" *** NewUser ***", false, true, true, "JOE"},
               {"Logoff -- JOE", false, false, false, "JOE"}}},
        Calls{"a number mark within the first six characters",
              {{"#1 -- 2345678901xxon JOE", false, true, false, "JOE"},
               {"-- #56789012345678Xff", false, false, false, "Xff"}}},
        Calls{"only the first 255 characters count",
              {{std::string(240, 'x') + " -- ABCDEFGHIJKLMNOPQRST", false, false, false,
                "ABCDEFGHIJK"},
               {"xxxon", false, true, false, "ABCDEFGHIJK"},
               {[] {
                  // The limit applies before the codes are stripped. The 130 codes fill 260 bytes,
                  // so the first 255 are 127 pairs and a lone '^', which strip to an empty line.
                  // Stripping first would leave the hang-up text and count it.
                  std::string line;
                  for (int i = 0; i < 130; ++i) line += "^1";
                  return line + "-= Hung Up =-";
                }(),
                false, true, false, "ABCDEFGHIJK"}}},
        Calls{"a lone code character",
              {{"xxxon", false, true, false, ""},
               {"1 -- JOE", false, true, false, "JOE"},
               {"^", false, true, false, "JOE"},
               {"\x03", false, true, false, "JOE"},
               {kHangup, true, true, false, "JOE"}}}));

// A ScanState knows nothing of where a log ends, so a caller who is on line at the end of one log
// is still on line at the start of the next. Resetting the state between logs would lose this
// hang-up.
TEST(ScanLineTest, CarriesTheCallFromOneLogIntoTheNext) {
  ScanState state;
  ScanLine(state, "^1Logon node 1^1 [11:58 PM  Wed Mar 16, 2022]^2 (Telnet/115200)^0");
  ScanLine(state, "^1118^2 -- ^1JOHN SMITH^2 -- ^1Today 1^0");
  // The next log's first line, read with the same state.
  EXPECT_TRUE(ScanLine(state, "^8-= Hung Up =-^0"));
  // The name ends with the blank that stood before the cut " --".
  EXPECT_EQ(state.currentUser, "JOHN SMITH ");
}

// The name a user line gives: the "#" cut and the " --" cut each leave the
// blank after the name, so one caller has one name in either style.
struct NameCase {
  // One raw line, colour codes included, scanned on its own.
  std::string line;
  // The exact name, where trailing blanks matter: "JOHN SMITH " and "JOHN SMITH" would be counted
  // as two callers.
  std::string user;
};

class UserNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(UserNameTest, TakesTheNameWithTheBlankThatEndsIt) {
  // No logon comes first: a user line sets the name even with nobody on line.
  ScanState state;
  ScanLine(state, GetParam().line);
  EXPECT_EQ(state.currentUser, GetParam().user);
}

// With a "#" in the line the " --" cut isn't made. Otherwise the last " --" after the mark ends
// the name, keeping its blank: "DJ -- ECHO -- Today 3" gives "DJ -- ECHO ". The 20-character limit
// comes last, so a name of 20 letters loses the blank. In the last two lines, 238 + 4 + 10 + 3 =
// 255 characters keep the closing " --" whole and it is cut, while one more 'x' pushes the final
// '-' past the limit and " -" stays in the name.
INSTANTIATE_TEST_SUITE_P(
    Lines, UserNameTest,
    ::testing::Values(
        NameCase{"-- JOHN SMITH #118 on Node 1", "JOHN SMITH "},
        NameCase{"118 -- JOHN SMITH -- Today 1", "JOHN SMITH "},
        NameCase{"^1118^2 -- ^1JOHN SMITH^2 -- ^1Today 1^0", "JOHN SMITH "},
        // A name that holds " --" itself: only the last " --" ends it.
        NameCase{"207 -- DJ -- ECHO -- Today 3", "DJ -- ECHO "},
        NameCase{"207 -- DJ -- ECHO --", "DJ -- ECHO "},
        // No " --" after the name: nothing is cut.
        NameCase{"118 -- JOHN SMITH", "JOHN SMITH"},
        // The " --" of the user mark itself stands before the name.
        NameCase{"1 -- -- x", "-- x"},
        // A blank that is the name's first character.
        NameCase{"1 --  -- Today 1", " "},
        // Twenty characters are kept, the blank among them.
        NameCase{"1 -- ABCDEFGHIJKLMNOPQRS -- Today 1", "ABCDEFGHIJKLMNOPQRS "},
        NameCase{"1 -- ABCDEFGHIJKLMNOPQRST -- Today 1", "ABCDEFGHIJKLMNOPQRST"},
        NameCase{"-- ABCDEFGHIJKLMNOPQRST #1 on Node 1", "ABCDEFGHIJKLMNOPQRST"},
        // Names that end the line, of 19, 20 and 21 characters.
        NameCase{"1 -- ABCDEFGHIJKLMNOPQRS", "ABCDEFGHIJKLMNOPQRS"},
        NameCase{"1 -- ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOPQRST"},
        NameCase{"1 -- ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNOPQRST"},
        // " --" at the line's end, and in " ---".
        NameCase{"1 -- JOE --", "JOE "}, NameCase{"1 -- JOE --- x", "JOE "},
        NameCase{"1 -- JOE ---", "JOE "},
        // A "#" in the last 15 characters cuts to the end.
        NameCase{"-- JOHN SMITH #1234567", "JOHN SMITH "}, NameCase{"-- JOHN SMITH#", "JOHN SMITH"},
        // A "#" in the name: what follows the cut joins it.
        NameCase{"-- ABC#12345678901234DEFGHIJKLMNOPQRSTUVWXYZ", "ABCDEFGHIJKLMNOPQRST"},
        // A "#" before the mark: the name begins 15 places on.
        NameCase{"x#abcdefghijklmn -- JOHN SMITH -- Today 1 and more text", "oday 1 and more text"},
        // Lines of 255 characters, a "#" or " --" their last, and of
        // 256, where the limit cuts them off.
        NameCase{"-- JOHN " + std::string(246, 'x') + "#", "JOHN xxxxxxxxxxxxxxx"},
        NameCase{"-- JOHN" + std::string(248, ' ') + "#", "JOHN                "},
        NameCase{std::string(238, 'x') + " -- JOHN SMITH --", "JOHN SMITH "},
        NameCase{std::string(239, 'x') + " -- JOHN SMITH --", "JOHN SMITH -"}));

}  // namespace
}  // namespace lc::test
