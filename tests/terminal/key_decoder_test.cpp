/*
 * Checks how raw terminal input becomes keys. Feed takes bytes in pieces of any size, Next hands
 * out finished keys, and Pending tells that an unfinished sequence is held back. Expire stands for
 * the escape timeout: it ends the held bytes, giving Escape for a lone escape byte and Ignored for
 * a cut-off sequence. Reset drops both finished keys and held bytes. The tests compare whole key
 * lists in the short spelling that Spell makes.
 */
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lc::test {
namespace {

using Kind = Key::Kind;

// A compact spelling of a key list: "c:a" a character, "E" Enter, "B"
// Backspace, "X" Escape, "I" Ignored.
std::string Spell(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    if (!text.empty()) text += ' ';
    switch (key.kind) {
      case Kind::Character:
        // The character's number in decimal, so the letter a is spelled c:97 and high bytes stay
        // readable in a failure message.
        text += "c:" + std::to_string(key.character);
        break;
      case Kind::Enter:
        text += "E";
        break;
      case Kind::Backspace:
        text += "B";
        break;
      case Kind::Escape:
        text += "X";
        break;
      case Kind::Ignored:
        text += "I";
        break;
      case Kind::Closed:
        text += "C";
        break;
    }
  }
  return text;
}

// Takes keys until Next has none, so that what Pending tells afterwards concerns unfinished bytes
// and not waiting keys.
std::vector<Key> Drain(KeyDecoder& decoder) {
  std::vector<Key> keys;
  while (const std::optional<Key> key = decoder.Next()) keys.push_back(*key);
  return keys;
}

struct DecodeCase {
  const char* name;
  // A std::string rather than a char pointer, because one case contains a zero byte and gives its
  // length explicitly.
  std::string bytes;
  bool timeOut;  // nothing more comes within the escape timeout
  const char* keys;
};

TEST(KeyDecoder, BytesToKeys) {
  // Characters are expected as CP437 bytes, not code points: C3 A9 is U+00E9 and comes out as 130.
  // Valid UTF-8 without a CP437 byte, such as the euro sign, gives one Ignored key.
  const DecodeCase cases[] = {
      {"printable", "aZ ~", false, "c:97 c:90 c:32 c:126"},
      {"carriage return", "\r", false, "E"},
      {"line feed", "\n", false, "E"},
      {"CR LF is one Enter", "\r\n", false, "E"},
      {"LF CR are two", "\n\r", false, "E E"},
      {"two CRs", "\r\r\n", false, "E E"},
      {"delete", "\x7f", false, "B"},
      {"backspace", "\b", false, "B"},
      {"other controls", std::string("\x01\x03\t\x1a\0", 5), false, "I I I I I"},
      {"escape waits", "\x1b", false, ""},
      {"escape alone", "\x1b", true, "X"},
      {"two escapes", "\x1b\x1b", true, "X X"},
      {"cursor up", "\x1b[A", false, "I"},
      {"cursor key then text", "\x1b[1;5Dx", false, "I c:120"},
      {"function key", "\x1b[15~", false, "I"},
      {"SS3 F1", "\x1bOP", false, "I"},
      {"SS3 keypad", "\x1bOM", false, "I"},
      {"alt combination", "\x1bx", false, "I"},
      {"cut-off sequence", "\x1b[12", true, "I"},
      {"control cuts a sequence", "\x1b[1\r", false, "I E"},
      {"escape restarts", "\x1b[1\x1b[B", false, "I I"},
      {"two-byte UTF-8", "\xc3\xa9", false, "c:130"},
      {"three-byte UTF-8 box", "\xe2\x95\x90", false, "c:205"},
      {"no-break space", "\xc2\xa0", false, "c:255"},
      {"house", "\xe2\x8c\x82", false, "c:127"},
      {"glyph of a control code", "\xe2\x98\xba", false, "I"},
      {"euro has no byte", "\xe2\x82\xac", false, "I"},
      {"emoji", "\xf0\x9f\x98\x80", false, "I"},
      {"overlong", "\xc0\xaf\xe0\x80\xaf", false, "I I I"},
      {"surrogate", "\xed\xa0\x80", false, "I"},
      {"stray continuation", "\x80z", false, "I c:122"},
      {"truncated UTF-8", "\xc3z", false, "I c:122"},
      {"UTF-8 waits", "\xe2\x95", false, ""},
      {"UTF-8 cut off", "\xe2\x95", true, "I"},
  };
  for (const DecodeCase& c : cases) {
    // A new decoder for each case, so that held bytes of one cannot run into the next.
    KeyDecoder decoder;
    decoder.Feed(c.bytes);
    if (c.timeOut) {
      // Only an unfinished sequence can time out, so a case marked so must leave one waiting.
      EXPECT_TRUE(decoder.Pending()) << c.name;
      decoder.Expire();
    }
    EXPECT_EQ(Spell(Drain(decoder)), c.keys) << c.name;
    // Bytes may still be held only where no key came out and no timeout passed: "escape waits"
    // expects true, "escape alone" false.
    EXPECT_EQ(decoder.Pending(), !c.timeOut && std::string(c.keys).empty()) << c.name;
  }
}

TEST(KeyDecoder, ASequenceSplitAcrossReadsIsOneKey) {
  KeyDecoder decoder;
  // The pieces cut an escape sequence after each stage and a character after each byte. No piece
  // but the last of each may give a key, so the seven feeds make two keys.
  for (const char* part : {"\x1b", "[", "1;2", "A", "\xe2", "\x95", "\x90"}) decoder.Feed(part);
  EXPECT_EQ(Spell(Drain(decoder)), "I c:205");
}

TEST(KeyDecoder, ResetForgetsKeysAndHalfSequences) {
  KeyDecoder decoder;
  decoder.Feed("ab\x1b[");
  decoder.Reset();
  EXPECT_FALSE(decoder.Pending());
  decoder.Feed("A");
  EXPECT_EQ(Spell(Drain(decoder)), "c:65");
}

}  // namespace
}  // namespace lc::test
