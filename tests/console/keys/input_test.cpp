// The terminal's input: sequences read whole and mapped or dropped, Esc and Alt, mouse
// reports in every encoding, and the pointer's state without a history.
#include "console/keys/input.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace myolex {
namespace {

std::string Ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

// The keys a decoder makes of bytes (mouse reports as "m"), fed at once or byte by byte,
// with a flush at the end, as when the input goes quiet.
std::vector<std::string> Keys(const std::string& bytes, bool byteByByte,
                              const std::map<std::string, std::string>& terminalKeys = {}) {
  KeyDecoder decoder(true, terminalKeys);
  std::vector<DecodedInput> out;
  if (byteByByte) {
    for (char c : bytes) decoder.Feed(std::string_view(&c, 1), out);
  } else {
    decoder.Feed(bytes, out);
  }
  decoder.Flush(out);
  std::vector<std::string> keys;
  for (const DecodedInput& d : out) keys.push_back(d.mouse ? "m" : d.key);
  return keys;
}

struct KeyCase {
  const char* what;
  std::string bytes;
  std::vector<std::string> keys;  // before the "z" that ends every case
};

TEST(KeyDecoder, SequencesAreReadWholeAndWithoutAPcKeyDropped) {
  const KeyCase cases[] = {
      // Sequences of no PC key: nothing of them arrives, not even their digits.
      {"Ctrl+keypad 5", "\x1b[1;5E", {}},
      {"Ctrl+Alt+F1", "\x1b[1;7P", {}},
      {"Ctrl+Alt+F5", "\x1b[15;7~", {}},
      {"F13", "\x1b[25~", {}},
      {"Ctrl+Tab as modifyOtherKeys", "\x1b[27;5;9~", {}},
      {"Meta+Right", "\x1b[1;9C", {}},
      {"Meta+Up in SS3 form", "\x1bO9A", {}},
      {"device attributes reply", "\x1b[?1;2c", {}},
      {"colour reply ended by BEL", "\x1b]11;rgb:0000/0000/0000\x07", {}},
      {"colour reply ended by ST", "\x1b]11;rgb:ffff/ffff/ffff\x1b\\", {}},
      {"status string reply", "\x1bP1$r0m\x1b\\", {}},
      {"focus report", "\x1b[I", {}},
      {"an overlong sequence", "\x1b[" + std::string(300, '1') + "~", {}},
      // Pasted text is its keys, without the bracket markers.
      {"bracketed paste", "\x1b[200~12\r\x1b[201~", {"1", "2", "\r"}},
      {"paste start alone", "\x1b[200~", {}},
      // Reports with a PC key.
      {"Shift+Enter as CSI u", "\x1b[13;2u", {"\r"}},
      {"Ctrl+A as CSI u", "\x1b[97;5u", {"\x01"}},
      {"Alt+X as modifyOtherKeys", "\x1b[27;3;120~", {Ext(45)}},
      {"Up", "\x1b[A", {Ext(72)}},
      {"Up in application mode", "\x1bOA", {Ext(72)}},
      {"Ctrl+Left", "\x1b[1;5D", {Ext(115)}},
      {"Alt+Down", "\x1b[1;3B", {Ext(160)}},
      {"Shift+Right is Right", "\x1b[1;2C", {Ext(77)}},
      {"keypad 5", "\x1b[E", {Ext(76)}},
      {"F1", "\x1bOP", {Ext(59)}},
      {"Shift+F1", "\x1b[1;2P", {Ext(84)}},
      {"F5", "\x1b[15~", {Ext(63)}},
      {"Ctrl+F10", "\x1b[21;5~", {Ext(103)}},
      {"Alt+F12", "\x1b[24;3~", {Ext(140)}},
      {"Ctrl+PgUp", "\x1b[5;5~", {Ext(132)}},
      {"Delete", "\x1b[3~", {Ext(83)}},
      {"Shift+Tab", "\x1b[Z", {Ext(15)}},
      {"keypad Enter", "\x1bOM", {"\r"}},
      {"Linux console F2", "\x1b[[B", {Ext(60)}},
      // Esc and Alt.
      {"Alt+A",
       "\x1b"
       "a",
       {Ext(30)}},
      {"Esc before a sequence", "\x1b\x1b[A", {"\x1b", Ext(72)}},
      // Alt with a key that has no PC Alt code is dropped whole, never read as Esc and the key.
      {"Alt+e-acute", "\x1b\xc3\xa9", {}},
      {"Alt+~", "\x1b~", {}},
      {"Ctrl+Alt+C", "\x1b\x03", {}},
      {"Ctrl+Alt+Space", std::string("\x1b\0", 2), {}},
      {"an escape sequence with an intermediate", "\x1b F", {}},
      {"a character set designation", "\x1b(B", {}},
      {"an escape sequence cut by Enter", "\x1b(\r", {"\r"}},
      {"letters around Alt",
       "a\x1b"
       "bc",
       {"a", Ext(48), "c"}},
      // Broken input: a control byte cuts a sequence off and is read anew.
      {"a sequence cut by Enter", "\x1b[1;\r", {"\r"}},
      {"a sequence cut by Esc", "\x1b[12\x1b[B", {Ext(80)}},
      {"a string cut by CAN", "\x1b]11;x\x18", {}},
      {"a character CP437 lacks", "\xe2\x82\xac", {}},
      {"a stray continuation byte", "\xa9", {}},
      {"Ctrl+@", std::string(1, '\0'), {Ext(3)}},
      {"Delete key as Backspace", "\x7f", {"\b"}},
  };
  for (const KeyCase& c : cases) {
    std::vector<std::string> expected = c.keys;
    expected.push_back("z");
    EXPECT_EQ(Keys(c.bytes + "z", false), expected) << c.what;
    EXPECT_EQ(Keys(c.bytes + "z", true), expected) << c.what << " (byte by byte)";
  }
}

TEST(KeyDecoder, WhatIsHalfReadWhenInputGoesQuiet) {
  const KeyCase cases[] = {
      {"a lone Esc", "\x1b", {"\x1b"}},
      {"two Escs", "\x1b\x1b", {"\x1b", "\x1b"}},
      {"Alt+[", "\x1b[", {Ext(26)}},
      {"Alt+Shift+O", "\x1bO", {Ext(24)}},
      {"Alt+Shift+P", "\x1bP", {Ext(25)}},
      {"a sequence cut off", "\x1b[1;5", {}},
      // Esc and an intermediate byte begin an escape sequence; cut off, it is Alt with a key
      // that has no PC Alt code, and is dropped.
      {"Alt+Space", "\x1b ", {}},
      {"Alt+!", "\x1b!", {}},
      {"a string never ended", "\x1b]11;rgb:0", {}},
      {"a mouse report cut off", "\x1b[M ", {}},
      {"half a character", "\xc3", {}},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(Keys(c.bytes, false), c.keys) << c.what;
    // After the flush the decoder starts afresh.
    KeyDecoder decoder(true, {});
    std::vector<DecodedInput> out;
    decoder.Feed(c.bytes, out);
    EXPECT_TRUE(decoder.Pending()) << c.what;
    decoder.Flush(out);
    EXPECT_FALSE(decoder.Pending()) << c.what;
    out.clear();
    decoder.Feed("z", out);
    EXPECT_EQ(out, (std::vector<DecodedInput>{{"z", std::nullopt}})) << c.what;
  }
}

TEST(KeyDecoder, TheTerminalDescriptionsKeysComeFirst) {
  // The Linux console's Shift+F1 is F13's xterm form; rxvt's Shift+Insert ends in "$".
  const std::map<std::string, std::string> keys = {{"\x1b[25~", Ext(84)}, {"\x1b[2$", Ext(82)}};
  EXPECT_EQ(Keys("\x1b[25~z", false, keys), (std::vector<std::string>{Ext(84), "z"}));
  EXPECT_EQ(Keys("\x1b[2$z", true, keys), (std::vector<std::string>{Ext(82), "z"}));
  EXPECT_EQ(Keys("\x1b[26~z", false, keys), (std::vector<std::string>{"z"}));
}

TEST(KeyDecoder, MouseReportsInEveryEncoding) {
  using K = MouseEvent::Kind;
  struct MouseCase {
    const char* what;
    std::string bytes;
    MouseEvent event;
  };
  const MouseCase cases[] = {
      {"X10 press", "\x1b[M\x20\x2a\x2f", {K::kPress, 0, 15, 10}},
      {"X10 held motion", "\x1b[M\x40\x30\x2f", {K::kMotion, 0, 15, 16}},
      {"X10 release", "\x1b[M\x23\x30\x2f", {K::kRelease, 3, 15, 16}},
      {"X10 right press", "\x1b[M\x22\x21\x21", {K::kPress, 2, 1, 1}},
      {"SGR press", "\x1b[<0;10;15M", {K::kPress, 0, 15, 10}},
      {"SGR release", "\x1b[<0;10;15m", {K::kRelease, 0, 15, 10}},
      {"SGR held motion", "\x1b[<32;16;15M", {K::kMotion, 0, 15, 16}},
      {"SGR wheel", "\x1b[<65;3;4M", {K::kWheel, 1, 4, 3}},
      {"SGR past column 223", "\x1b[<0;300;2M", {K::kPress, 0, 2, 300}},
      {"urxvt press", "\x1b[32;10;15M", {K::kPress, 0, 15, 10}},
  };
  for (const MouseCase& c : cases) {
    KeyDecoder decoder(true, {});
    std::vector<DecodedInput> out;
    decoder.Feed(c.bytes + "z", out);
    ASSERT_EQ(out.size(), 2U) << c.what;
    EXPECT_EQ(out[0].mouse, c.event) << c.what;
    EXPECT_EQ(out[1].key, "z") << c.what;
  }
}

MouseEvent At(MouseEvent::Kind kind, int button, int row, int col) {
  return MouseEvent{kind, button, row, col};
}
constexpr auto kPress = MouseEvent::Kind::kPress;
constexpr auto kRelease = MouseEvent::Kind::kRelease;
constexpr auto kMotion = MouseEvent::Kind::kMotion;

TEST(InputQueue, TheMouseIsAStateAndAPressIsNeverLost) {
  {
    // A press and the first held motion in one read: the button is down where it moved.
    InputQueue q;
    q.PushMouse(At(kPress, 0, 15, 10));
    q.PushMouse(At(kMotion, 0, 15, 16));
    EXPECT_EQ(q.TakeMouse(), (MouseReport{15, 16, true, false}));
  }
  {
    // A held motion whose press never came still means the button is down.
    InputQueue q;
    q.PushMouse(At(kMotion, 0, 3, 4));
    EXPECT_EQ(q.TakeMouse(), (MouseReport{3, 4, true, false}));
    q.PushMouse(At(kRelease, 3, 3, 5));
    EXPECT_EQ(q.TakeMouse(), (MouseReport{3, 5, false, false}));
  }
  {
    // Pressed and released between two looks: the press shows once, at its place.
    InputQueue q;
    q.PushMouse(At(kPress, 0, 5, 9));
    q.PushMouse(At(kRelease, 0, 6, 9));
    EXPECT_EQ(q.TakeMouse(), (MouseReport{5, 9, true, false}));
    EXPECT_EQ(q.TakeMouse(), (MouseReport{6, 9, false, false}));
    EXPECT_EQ(q.TakeMouse(), (MouseReport{6, 9, false, false}));
  }
  {
    // Many reports make no history: the next look sees the state now.
    InputQueue q;
    for (int i = 1; i <= 5000; ++i) q.PushMouse(At(kMotion, 3, 1 + i % 25, 1 + i % 80));
    EXPECT_EQ(q.TakeMouse(), (MouseReport{1 + 5000 % 25, 1 + 5000 % 80, false, false}));
  }
}

TEST(InputQueue, AForgottenClickIsNotReplayedAndAHeldButtonStaysDown) {
  InputQueue q;
  // A click nobody looked at is forgotten whole.
  q.PushMouse(At(kPress, 0, 15, 39));
  q.PushMouse(At(kRelease, 0, 15, 39));
  q.ForgetMouse();
  EXPECT_EQ(q.TakeMouse(), (MouseReport{15, 39, false, false}));
  // A button held when forgotten is the button's state: down until released.
  q.PushMouse(At(kPress, 0, 15, 40));
  q.ForgetMouse();
  q.PushMouse(At(kMotion, 0, 15, 41));
  EXPECT_EQ(q.TakeMouse(), (MouseReport{15, 41, true, false}));
  q.PushMouse(At(kRelease, 0, 15, 41));
  EXPECT_EQ(q.TakeMouse(), (MouseReport{15, 41, false, false}));
}

TEST(InputQueue, UntakenInputWakesAWaitOnceAndATakerDrainsWithoutWaiting) {
  InputQueue q;
  EXPECT_FALSE(q.WakeNow());
  q.PushMouse(At(kPress, 0, 3, 4));
  EXPECT_TRUE(q.WakeNow());
  EXPECT_FALSE(q.WakeNow()) << "a mouse nobody reads would wake every wait at once";
  q.PushMouse(At(kMotion, 0, 3, 4));  // the state as it was: nothing new
  EXPECT_FALSE(q.WakeNow());
  q.PushKey("x");
  q.PushKey("y");
  EXPECT_TRUE(q.WakeNow());
  q.TakeMouse();
  EXPECT_FALSE(q.WakeNow());
  EXPECT_EQ(q.TakeKey(), "x");
  EXPECT_TRUE(q.WakeNow());
  EXPECT_EQ(q.TakeKey(), "y");
  EXPECT_FALSE(q.WakeNow());
}

}  // namespace
}  // namespace myolex
