// The web device's input: the page's key values as the terminal's PC keys, and the page's
// pointer states as the program sees them.
#include <gtest/gtest.h>

#include <string>

#include "console/web/webinput.h"

namespace myolex {
namespace {

std::string Ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

constexpr KeyModifiers kNone{};
constexpr KeyModifiers kShift{true, false, false};
constexpr KeyModifiers kCtrl{false, true, false};
constexpr KeyModifiers kAlt{false, false, true};
constexpr KeyModifiers kCtrlAlt{false, true, true};

struct DomCase {
  const char* key;
  KeyModifiers modifiers;
  std::string pc;  // "" when the key is left to the browser
};

TEST(WebKeys, PageKeysGiveTheTerminalsPcKeys) {
  const DomCase cases[] = {
      // Characters, as typed (the page's value already holds Shift).
      {"a", kNone, "a"},
      {"A", kShift, "A"},
      {"5", kNone, "5"},
      {" ", kNone, " "},
      {"\xC3\xA9", kNone, "\x82"},  // é is CP437 130
      {"@", kCtrlAlt, "@"},         // AltGr+Q on a German keyboard
      {"c", kCtrl, "\x03"},
      {"C", kCtrl, "\x03"},
      {"[", kCtrl, "\x1b"},
      {" ", kCtrl, Ext(3)},  // NUL, as Ctrl+Space sends it
      {"x", kAlt, Ext(45)},
      {"1", kAlt, Ext(120)},
      // Keys that are characters on the PC.
      {"Enter", kNone, "\r"},
      {"Enter", kShift, "\r"},
      {"Enter", kAlt, Ext(28)},
      {"Escape", kNone, "\x1b"},
      {"Tab", kNone, "\t"},
      {"Tab", kShift, Ext(15)},
      {"Tab", kAlt, Ext(165)},
      {"Backspace", kNone, "\b"},
      {"Backspace", kAlt, Ext(14)},
      // Cursor and editing keys; Shift leaves them plain, Ctrl and Alt have their own codes.
      {"ArrowUp", kNone, Ext(72)},
      {"ArrowDown", kNone, Ext(80)},
      {"ArrowLeft", kNone, Ext(75)},
      {"ArrowRight", kNone, Ext(77)},
      {"Home", kNone, Ext(71)},
      {"End", kNone, Ext(79)},
      {"PageUp", kNone, Ext(73)},
      {"PageDown", kNone, Ext(81)},
      {"Insert", kNone, Ext(82)},
      {"Delete", kNone, Ext(83)},
      {"ArrowUp", kShift, Ext(72)},
      {"ArrowLeft", kCtrl, Ext(115)},
      {"PageDown", kCtrl, Ext(118)},
      {"ArrowUp", kAlt, Ext(152)},
      {"Clear", kNone, Ext(76)},  // keypad 5 without Num Lock
      // Function keys with each modifier.
      {"F1", kNone, Ext(59)},
      {"F10", kNone, Ext(68)},
      {"F11", kNone, Ext(133)},
      {"F12", kNone, Ext(134)},
      {"F1", kShift, Ext(84)},
      {"F12", kShift, Ext(136)},
      {"F1", kCtrl, Ext(94)},
      {"F1", KeyModifiers{true, true, false}, Ext(94)},  // Ctrl wins over Shift
      {"F1", kAlt, Ext(104)},
      {"F11", kAlt, Ext(139)},
      // No PC key: the browser keeps them.
      {"Shift", kShift, ""},
      {"Control", kCtrl, ""},
      {"Dead", kNone, ""},
      {"Unidentified", kNone, ""},
      {"", kNone, ""},
      {"F13", kNone, ""},
      {"F0", kNone, ""},
      {"F01", kNone, ""},
      {"F1", kCtrlAlt, ""},
      {"ArrowUp", kCtrlAlt, ""},
      {"Tab", kCtrl, ""},
      {"Escape", kAlt, ""},
      {"1", kCtrl, ""},
      {"\xE2\x82\xAC", kNone, ""},  // € is not in CP437
      {"ab", kNone, ""},
      {"\xC3", kNone, ""},  // a cut-off character
      {"\xFF", kNone, ""},
  };
  for (const DomCase& c : cases) {
    EXPECT_EQ(PcKeyForDomKey(c.key, c.modifiers), c.pc)
        << "key \"" << c.key << "\" shift " << c.modifiers.shift << " ctrl " << c.modifiers.ctrl
        << " alt " << c.modifiers.alt;
  }
}

TEST(WebKeys, TakenKeysQueueAndWakeTheProgramOthersDoNot) {
  WebInput input;
  EXPECT_FALSE(input.Key("Shift", kShift));
  EXPECT_FALSE(input.Queue().WakeNow());
  EXPECT_TRUE(input.Key("Tab", kShift));
  EXPECT_TRUE(input.Key("y", kNone));
  EXPECT_TRUE(input.Queue().WakeNow());
  EXPECT_EQ(input.Queue().TakeKey(), Ext(15));
  EXPECT_EQ(input.Queue().TakeKey(), "y");
  EXPECT_EQ(input.Queue().TakeKey(), "");
}

TEST(WebPointer, ATapBeforeTheProgramLooksIsOneClickAtItsCell) {
  WebInput input;
  input.Mouse(12, 40, true, false);
  input.Mouse(12, 40, false, false);
  EXPECT_TRUE(input.Queue().WakeNow());
  EXPECT_EQ(input.Queue().TakeMouse(), (MouseReport{12, 40, true, false}));
  EXPECT_EQ(input.Queue().TakeMouse(), (MouseReport{12, 40, false, false}));
}

TEST(WebPointer, HeldMotionAndReleaseFollowThePointer) {
  WebInput input;
  input.Mouse(3, 4, false, true);
  input.Mouse(5, 6, false, true);  // dragged with the right button
  EXPECT_EQ(input.Queue().TakeMouse(), (MouseReport{5, 6, false, true}));
  input.Mouse(7, 8, false, false);  // released elsewhere
  EXPECT_EQ(input.Queue().TakeMouse(), (MouseReport{7, 8, false, false}));
  input.Mouse(9, 9, false, false);  // moved with no button
  EXPECT_EQ(input.Queue().TakeMouse(), (MouseReport{9, 9, false, false}));
  EXPECT_TRUE(input.Mouse(25, 80, false, false));
  EXPECT_TRUE(input.Queue().WakeNow());
  EXPECT_FALSE(input.Mouse(25, 80, false, false));  // the same state again is no news
  EXPECT_FALSE(input.Mouse(30, 99, false, false));  // nor is one clamped onto it
  EXPECT_FALSE(input.Queue().WakeNow());
}

TEST(WebPointer, PositionsOffTheScreenAreClampedToIt) {
  struct Case {
    int row, col, wantRow, wantCol;
  };
  const Case cases[] = {{0, 0, 1, 1}, {-7, 500, 1, 80}, {26, 81, 25, 80}, {25, 80, 25, 80}};
  for (const Case& c : cases) {
    WebInput input;
    input.Mouse(c.row, c.col, true, false);
    EXPECT_EQ(input.Queue().TakeMouse(), (MouseReport{c.wantRow, c.wantCol, true, false}))
        << c.row << "," << c.col;
  }
}

}  // namespace
}  // namespace myolex
