/*
 * Compares ScanLine and StripColourCodes with the reference versions of the same rules, on seeded
 * random lines and on the user line's edge cases. The two scanners each keep a state of their own
 * and are fed the same lines, and after each line the result and all three state fields must
 * agree. The lines are built from the pieces and edge cases that the chunked scan's checks share.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "scan/chunked_scan_check.h"
#include "scan/colour_codes.h"
#include "scan/line_state_machine.h"
#include "scan/reference_line_machine.h"

namespace lc::test {
namespace {

class Lines {
 public:
  // The seed must not be 0: shifts and exclusive ors of 0 give 0, and each draw would then be 0.
  explicit Lines(std::uint64_t seed) : state_(seed) {}

  std::string Next() {
    std::string line;
    // 0 to 23 pieces, so empty lines occur as well.
    const std::size_t pieces = Below(24);
    for (std::size_t i = 0; i < pieces; ++i) line += kLogPieces[Below(std::size(kLogPieces))];
    // About one line in eight gets 200 to 299 more characters, which takes many of them over the
    // 255-character limit.
    if (Below(8) == 0) line += std::string(200 + Below(100), 'x');
    return line;
  }

 private:
  std::size_t Below(std::size_t bound) {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return static_cast<std::size_t>(state_ % bound);
  }
  std::uint64_t state_;
};

// The line in a heap block of its own size, so that a read past its end
// shows under the address sanitizer.
bool ScanExactCopy(ScanState& state, const std::string& line) {
  // No room is left for a closing zero, which a std::string has and which would hide a read one
  // byte too far.
  const auto copy = std::make_unique<char[]>(line.size());
  line.copy(copy.get(), line.size());
  return ScanLine(state, std::string_view(copy.get(), line.size()));
}

TEST(LineStateMachineReferenceTest, AgreesWithThePlainRulesLineByLine) {
  Lines lines(0x5CA9);
  // Both states live through the whole run, so a line is also met with what earlier lines left
  // behind.
  ScanState state;
  ReferenceScanState expected;
  for (int number = 1; number <= 200000; ++number) {
    const std::string line = lines.Next();
    const bool counted = ScanExactCopy(state, line);
    const bool expectedCounted = ReferenceScanLine(expected, line);
    ASSERT_EQ(counted, expectedCounted) << "line " << number << ": " << line;
    ASSERT_EQ(state.userOnline, expected.userOnline) << "line " << number << ": " << line;
    ASSERT_EQ(state.newUserFlag, expected.newUserFlag) << "line " << number << ": " << line;
    ASSERT_EQ(state.currentUser, expected.currentUser) << "line " << number << ": " << line;
  }
}

// Each line met with a user on line, and then a hang-up, so that the name
// it leaves shows in the count as well.
TEST(LineStateMachineReferenceTest, AgreesWithThePlainRulesAtTheUserLinesEdges) {
  for (const std::string& line : UserLineEdges()) {
    // The name "BEFORE" shows whether a line that should leave the name alone does so.
    ScanState state{true, false, "BEFORE"};
    ReferenceScanState expected{true, false, "BEFORE"};
    for (const std::string& next : {line, std::string("-= Hung Up =-")}) {
      ASSERT_EQ(ScanExactCopy(state, next), ReferenceScanLine(expected, next)) << line;
      ASSERT_EQ(state.userOnline, expected.userOnline) << line;
      ASSERT_EQ(state.newUserFlag, expected.newUserFlag) << line;
      ASSERT_EQ(state.currentUser, expected.currentUser) << line;
    }
  }
}

TEST(LineStateMachineReferenceTest, StripsAsThePlainWalk) {
  Lines lines(0xC0DE);
  for (int number = 1; number <= 100000; ++number) {
    const std::string line = lines.Next();
    ASSERT_EQ(StripColourCodes(line), ReferenceStrip(line)) << "line " << number << ": " << line;
  }
}

}  // namespace
}  // namespace lc::test
