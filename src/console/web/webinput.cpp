// The page's keys by the terminal device's key table, and its pointer as mouse reports.
#include "console/web/webinput.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "console/cell.h"
#include "console/keys/keymap.h"

namespace myolex {
namespace {

// The one character of a key value in UTF-8, or -1 when the value is not one character (a
// named key such as "Enter", or more than one character).
long SingleCharacter(std::string_view key) {
  if (key.empty()) return -1;
  const auto b0 = static_cast<unsigned char>(key[0]);
  std::size_t length = 1;
  char32_t code = b0;
  if (b0 >= 0xF0 && b0 < 0xF8) {
    length = 4, code = b0 & 0x07;
  } else if (b0 >= 0xE0) {
    length = 3, code = b0 & 0x0F;
  } else if (b0 >= 0xC0) {
    length = 2, code = b0 & 0x1F;
  } else if (b0 >= 0x80) {
    return -1;
  }
  if (key.size() != length) return -1;
  for (std::size_t i = 1; i < length; ++i) {
    const auto b = static_cast<unsigned char>(key[i]);
    if ((b & 0xC0) != 0x80) return -1;
    code = (code << 6) | (b & 0x3F);
  }
  return static_cast<long>(code);
}

// A character with its modifiers, as a terminal sends it.
std::string CharacterKey(char32_t c, KeyModifiers m) {
  if (m.ctrl && m.alt) return PcKeyForChar(c);  // AltGr: the character it made
  if (m.alt) return PcKeyForAltChar(c);
  if (m.ctrl) {
    // The terminal's control codes: Ctrl+Space and Ctrl+@ are NUL, Ctrl+? is DEL.
    if (c == ' ' || c == '@') return PcKeyForChar(0);
    if (c == '?') return PcKeyForChar(127);
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    if (c >= 'A' && c <= '_') return PcKeyForChar(c & 0x1F);
    return "";
  }
  return PcKeyForChar(c);
}

// Cursor and editing keys: the page's name, the terminal's plain name and its base for the
// modified forms ("kLFT5" is Ctrl+Left, "kLFT3" Alt+Left).
struct CursorName {
  std::string_view dom;
  std::string_view plain;
  std::string_view base;
};
constexpr CursorName kCursorNames[] = {
    {"ArrowUp", "KEY_UP", "kUP"},      {"ArrowDown", "KEY_DOWN", "kDN"},
    {"ArrowLeft", "KEY_LEFT", "kLFT"}, {"ArrowRight", "KEY_RIGHT", "kRIT"},
    {"Home", "KEY_HOME", "kHOM"},      {"End", "KEY_END", "kEND"},
    {"PageUp", "KEY_PPAGE", "kPRV"},   {"PageDown", "KEY_NPAGE", "kNXT"},
    {"Insert", "KEY_IC", "kIC"},       {"Delete", "KEY_DC", "kDC"},
};

// F1-F12: the terminal numbers Shift+F1 as F13, Ctrl+F1 as F25 and Alt+F1 as F49.
std::string FunctionKey(std::string_view key, KeyModifiers m) {
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F') return "";
  int n = 0;
  for (const char c : key.substr(1)) {
    if (c < '0' || c > '9') return "";
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > 12 || (key.size() == 3 && key[1] == '0')) return "";
  if (m.ctrl && m.alt) return "";
  const int offset = m.ctrl ? 24 : m.alt ? 48 : m.shift ? 12 : 0;
  return PcKeyForName("KEY_F(" + std::to_string(n + offset) + ")");
}

}  // namespace

std::string PcKeyForDomKey(std::string_view key, KeyModifiers m) {
  if (const long c = SingleCharacter(key); c >= 0) return CharacterKey(static_cast<char32_t>(c), m);
  // Keys that are characters on the PC.
  if (key == "Enter") return CharacterKey('\r', m);
  if (key == "Escape") return m.ctrl || m.alt ? "" : PcKeyForChar(27);
  if (key == "Backspace") return m.ctrl ? "" : m.alt ? PcKeyForAltChar('\b') : PcKeyForChar('\b');
  if (key == "Tab") {
    if (m.ctrl) return "";
    if (m.alt) return PcKeyForAltChar('\t');
    return m.shift ? PcKeyForName("KEY_BTAB") : PcKeyForChar('\t');
  }
  if (key == "Clear") return m.ctrl || m.alt ? "" : PcKeyForName("KEY_B2");  // keypad 5
  for (const CursorName& name : kCursorNames) {
    if (name.dom != key) continue;
    if (m.ctrl && m.alt) return "";
    if (m.ctrl) return PcKeyForName(std::string(name.base) + "5");
    if (m.alt) return PcKeyForName(std::string(name.base) + "3");
    return PcKeyForName(name.plain);
  }
  return FunctionKey(key, m);
}

std::vector<MouseEvent> MouseEventsBetween(const MouseReport& before, const MouseReport& now) {
  std::vector<MouseEvent> events;
  const auto button = [&](bool was, bool is, int code) {
    if (was == is) return;
    events.push_back(MouseEvent{is ? MouseEvent::Kind::kPress : MouseEvent::Kind::kRelease, code,
                                now.row, now.col});
  };
  button(before.left, now.left, 0);
  button(before.right, now.right, 2);
  if (events.empty() && (before.row != now.row || before.col != now.col)) {
    const int held = now.left ? 0 : now.right ? 2 : 3;
    events.push_back(MouseEvent{MouseEvent::Kind::kMotion, held, now.row, now.col});
  }
  return events;
}

bool WebInput::Key(std::string_view key, KeyModifiers modifiers) {
  std::string pc = PcKeyForDomKey(key, modifiers);
  if (pc.empty()) return false;
  queue_.PushKey(std::move(pc));
  return true;
}

bool WebInput::Mouse(int row, int col, bool left, bool right) {
  const MouseReport now{std::clamp(row, 1, kScreenRows), std::clamp(col, 1, kScreenCols), left,
                        right};
  const std::vector<MouseEvent> events = MouseEventsBetween(pointer_, now);
  for (const MouseEvent& event : events) queue_.PushMouse(event);
  pointer_ = now;
  return !events.empty();
}

}  // namespace myolex
