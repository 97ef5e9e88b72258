// PC key strings for the characters and key names the terminal's input library reports.
#include "console/keys/keymap.h"

#include <gtest/gtest.h>

#include <string>

namespace myolex {
namespace {

std::string Ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

struct NameCase {
  const char* name;
  std::string key;
};

TEST(KeyMap, NamedKeysGiveTheirPcKeys) {
  const NameCase cases[] = {
      {"KEY_UP", Ext(72)},
      {"KEY_DOWN", Ext(80)},
      {"KEY_LEFT", Ext(75)},
      {"KEY_RIGHT", Ext(77)},
      {"KEY_HOME", Ext(71)},
      {"KEY_END", Ext(79)},
      {"KEY_PPAGE", Ext(73)},
      {"KEY_NPAGE", Ext(81)},
      {"KEY_IC", Ext(82)},
      {"KEY_DC", Ext(83)},
      {"KEY_BTAB", Ext(15)},
      {"KEY_ENTER", "\r"},
      {"KEY_BACKSPACE", "\b"},
      {"KEY_SR", Ext(72)},
      {"KEY_SLEFT", Ext(75)},
      {"KEY_FIND", Ext(71)},
      {"KEY_SELECT", Ext(79)},
      {"KEY_B2", Ext(76)},
      // Function keys: plain, Shift (F13-), Ctrl (F25-), Ctrl+Shift as Ctrl, Alt (F49-).
      {"KEY_F(1)", Ext(59)},
      {"KEY_F(10)", Ext(68)},
      {"KEY_F(11)", Ext(133)},
      {"KEY_F(12)", Ext(134)},
      {"KEY_F(13)", Ext(84)},
      {"KEY_F(22)", Ext(93)},
      {"KEY_F(23)", Ext(135)},
      {"KEY_F(24)", Ext(136)},
      {"KEY_F(25)", Ext(94)},
      {"KEY_F(34)", Ext(103)},
      {"KEY_F(35)", Ext(137)},
      {"KEY_F(36)", Ext(138)},
      {"KEY_F(37)", Ext(94)},
      {"KEY_F(49)", Ext(104)},
      {"KEY_F(58)", Ext(113)},
      {"KEY_F(59)", Ext(139)},
      {"KEY_F(60)", Ext(140)},
      {"KEY_F(61)", Ext(104)},
      // Extended names: Ctrl (5), Alt (3), Shift (2).
      {"kLFT5", Ext(115)},
      {"kRIT5", Ext(116)},
      {"kHOM5", Ext(119)},
      {"kEND5", Ext(117)},
      {"kPRV5", Ext(132)},
      {"kNXT5", Ext(118)},
      {"kUP5", Ext(141)},
      {"kDN5", Ext(145)},
      {"kUP3", Ext(152)},
      {"kLFT3", Ext(155)},
      {"kDC3", Ext(163)},
      {"kUP", Ext(72)},
      {"kRIT2", Ext(77)},
      {"kLFT6", Ext(115)},
      // Nothing on the PC.
      {"KEY_MOUSE", ""},
      {"KEY_RESIZE", ""},
      {"KEY_F(0)", ""},
      {"KEY_F(64)", ""},
      {"KEY_F(1x)", ""},
      {"KEY_F()", ""},
      {"KEY_F(99999999999)", ""},
      {"kLFT7", ""},
      {"kLFT55", ""},
      {"", ""},
      {"KEY_UPX", ""},
  };
  for (const NameCase& c : cases) EXPECT_EQ(PcKeyForName(c.name), c.key) << c.name;
}

TEST(KeyMap, CharactersGiveOneCp437Character) {
  const std::pair<char32_t, std::string> cases[] = {
      {U'a', "a"},         {U'~', "~"},         {U'\r', "\r"},   {U'\t', "\t"}, {U'\b', "\b"},
      {127, "\b"},         {27, "\x1b"},        {1, "\x01"},     {26, "\x1a"},  {0, Ext(3)},
      {U'\u00e9', "\x82"}, {U'\u2591', "\xb0"}, {U'\u20ac', ""}, {0x9b, ""},    {0x110000, ""},
  };
  for (const auto& [c, key] : cases) EXPECT_EQ(PcKeyForChar(c), key) << static_cast<long>(c);
}

TEST(KeyMap, AltGivesTheKeysScanCode) {
  const std::pair<char32_t, std::string> cases[] = {
      {U'a', Ext(30)},  {U'A', Ext(30)},  {U'q', Ext(16)},  {U'z', Ext(44)}, {U'm', Ext(50)},
      {U'1', Ext(120)}, {U'9', Ext(128)}, {U'0', Ext(129)}, {127, Ext(14)},  {U'\r', Ext(28)},
      {U'!', ""},       {27, ""},         {U'\u00e9', ""},
  };
  for (const auto& [c, key] : cases) EXPECT_EQ(PcKeyForAltChar(c), key) << static_cast<long>(c);
}

// Every key string is one character other than 0, or 0 and a scan code: a lone "\0" would be
// read as the start of an extended key and swallow the next key.
void ExpectWellFormed(const std::string& key, long what) {
  if (key.empty()) return;
  if (key[0] == '\0') {
    EXPECT_EQ(key.size(), 2u) << what;
    EXPECT_NE(key[1], '\0') << what;
  } else {
    EXPECT_EQ(key.size(), 1u) << what;
  }
}

TEST(KeyMap, EveryCharacterGivesAWellFormedKey) {
  for (char32_t c = 0; c <= 0x110000; ++c) {
    ExpectWellFormed(PcKeyForChar(c), static_cast<long>(c));
    if (c < 0x400) ExpectWellFormed(PcKeyForAltChar(c), static_cast<long>(c));
  }
}

TEST(KeyMap, ArbitraryNamesGiveWellFormedKeys) {
  // Names made of the pieces real names are made of, in every order up to three pieces.
  const std::string pieces[] = {"KEY_", "F(",  ")",  "1", "6", "3",
                                "k",    "LFT", "UP", "5", "x", std::string(1, '\0')};
  for (const auto& a : pieces) {
    for (const auto& b : pieces) {
      for (const auto& c : pieces) ExpectWellFormed(PcKeyForName(a + b + c), 0);
    }
  }
}

}  // namespace
}  // namespace myolex
