// PC key strings for characters and named keys (BIOS scan codes of the PC keyboard).
#include "keymap.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>
#include <vector>

#include "text/cp437.h"

namespace myolex {
namespace {

// "\0" and a scan code: the PC form of an extended key.
std::string Extended(int scan) {
  std::string key(2, '\0');
  key[1] = static_cast<char>(scan);
  return key;
}

// Scan codes of the cursor keys, in this order.
enum Cursor { kUp, kDown, kLeft, kRight, kHome, kEnd, kPgUp, kPgDn, kIns, kDel, kCursorKeys };
constexpr std::array<int, kCursorKeys> kPlainScan = {72, 80, 75, 77, 71, 79, 73, 81, 82, 83};
constexpr std::array<int, kCursorKeys> kCtrlScan = {141, 145, 115, 116, 119,
                                                    117, 132, 118, 146, 147};
constexpr std::array<int, kCursorKeys> kAltScan = {152, 160, 155, 157, 151,
                                                   159, 153, 161, 162, 163};
// Base names of the terminal's modified cursor keys ("kLFT5" is Ctrl+Left).
constexpr std::array<std::string_view, kCursorKeys> kExtendedBase = {
    "kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kPRV", "kNXT", "kIC", "kDC"};

// The key names that stand for one fixed PC key.
struct NamedKey {
  std::string_view name;
  int scan;  // extended key scan code, or -1 for the character in ch
  char ch;
};
constexpr NamedKey kNamedKeys[] = {
    {"KEY_UP", 72, 0},    {"KEY_DOWN", 80, 0},     {"KEY_LEFT", 75, 0},
    {"KEY_RIGHT", 77, 0}, {"KEY_HOME", 71, 0},     {"KEY_END", 79, 0},
    {"KEY_PPAGE", 73, 0}, {"KEY_NPAGE", 81, 0},    {"KEY_IC", 82, 0},
    {"KEY_DC", 83, 0},    {"KEY_A1", 71, 0},       {"KEY_A3", 73, 0},
    {"KEY_B2", 76, 0},    {"KEY_C1", 79, 0},       {"KEY_C3", 81, 0},
    {"KEY_FIND", 71, 0},  {"KEY_SELECT", 79, 0},   {"KEY_SR", 72, 0},
    {"KEY_SF", 80, 0},    {"KEY_SLEFT", 75, 0},    {"KEY_SRIGHT", 77, 0},
    {"KEY_SHOME", 71, 0}, {"KEY_SEND", 79, 0},     {"KEY_SPREVIOUS", 73, 0},
    {"KEY_SNEXT", 81, 0}, {"KEY_SIC", 82, 0},      {"KEY_SDC", 83, 0},
    {"KEY_BTAB", 15, 0},  {"KEY_ENTER", -1, '\r'}, {"KEY_BACKSPACE", -1, '\b'},
};

// The PC scan code of function key n (1-12) with a modifier: 0 none, 1 Shift, 2 Ctrl, 3 Alt.
int FunctionScan(int n, int modifier) {
  constexpr int kLow[] = {59, 84, 94, 104};      // F1 of each modifier; F1-F10 run on from there
  constexpr int kHigh[] = {133, 135, 137, 139};  // F11 of each modifier; F12 is the next code
  return n <= 10 ? kLow[modifier] + n - 1 : kHigh[modifier] + n - 11;
}

// "KEY_F(n)": the input library numbers Shift+F1 as F13, Ctrl+F1 as F25, Ctrl+Shift+F1 as
// F37, Alt+F1 as F49 and Alt+Shift+F1 as F61; Ctrl and Alt win over Shift, as on the PC.
std::string FunctionKey(std::string_view name) {
  constexpr std::string_view kPrefix = "KEY_F(";
  if (!name.starts_with(kPrefix) || !name.ends_with(")")) return "";
  const std::string_view digits = name.substr(kPrefix.size(), name.size() - kPrefix.size() - 1);
  int number = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
  if (error != std::errc() || end != digits.data() + digits.size() || number < 1 || number > 63) {
    return "";
  }
  constexpr int kModifierOfGroup[] = {0, 1, 2, 2, 3, 3};  // groups of twelve, as above
  const int group = (number - 1) / 12;
  return Extended(FunctionScan((number - 1) % 12 + 1, kModifierOfGroup[group]));
}

// Extended names of modified cursor keys: base name, then 2 Shift, 3 Alt, 4 Shift+Alt,
// 5 Ctrl, 6 Ctrl+Shift, 7 Ctrl+Alt (no PC key); no digit means Shift.
std::string ModifiedCursorKey(std::string_view name) {
  for (int key = 0; key < kCursorKeys; ++key) {
    const std::string_view base = kExtendedBase[key];
    if (!name.starts_with(base)) continue;
    const std::string_view rest = name.substr(base.size());
    if (rest.empty() || rest == "2") return Extended(kPlainScan[key]);
    if (rest == "3" || rest == "4") return Extended(kAltScan[key]);
    if (rest == "5" || rest == "6") return Extended(kCtrlScan[key]);
  }
  return "";
}

// The PC's kinds of modifier, from xterm's modifier parameter (1 + the bits 1 Shift, 2 Alt,
// 4 Ctrl, 8 Meta); Ctrl and Alt win over Shift; Ctrl+Alt and Meta have no PC key.
enum class Modifier { kNone, kShift, kCtrl, kAlt, kNoPcKey };
Modifier ModifierOf(int param) {
  if (param <= 1) return Modifier::kNone;
  const int bits = param - 1;
  if (bits > 7 || (bits & 6) == 6) return Modifier::kNoPcKey;
  if (bits & 4) return Modifier::kCtrl;
  if (bits & 2) return Modifier::kAlt;
  return Modifier::kShift;
}

std::string CursorKey(int key, Modifier modifier) {
  switch (modifier) {
    case Modifier::kNone:
    case Modifier::kShift:
      return Extended(kPlainScan[key]);
    case Modifier::kCtrl:
      return Extended(kCtrlScan[key]);
    case Modifier::kAlt:
      return Extended(kAltScan[key]);
    default:
      return "";
  }
}

std::string FunctionKeyWith(int n, Modifier modifier) {
  switch (modifier) {
    case Modifier::kNone:
      return Extended(FunctionScan(n, 0));
    case Modifier::kShift:
      return Extended(FunctionScan(n, 1));
    case Modifier::kCtrl:
      return Extended(FunctionScan(n, 2));
    case Modifier::kAlt:
      return Extended(FunctionScan(n, 3));
    default:
      return "";
  }
}

// A key reported by its character (CSI u, modifyOtherKeys): the character itself, its Alt form
// or, for a letter, its Ctrl code.
std::string CharacterKey(int code, Modifier modifier) {
  if (code <= 0 || code > 0x10FFFF) return "";
  const auto c = static_cast<char32_t>(code);
  switch (modifier) {
    case Modifier::kNone:
      return PcKeyForChar(c);
    case Modifier::kShift:
      return c == '\t' ? Extended(15) : PcKeyForChar(c);
    case Modifier::kAlt:
      return PcKeyForAltChar(c);
    case Modifier::kCtrl:
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        return std::string(1, static_cast<char>(c & 0x1F));
      }
      return "";
    default:
      return "";
  }
}

// Cursor keys by final byte (CSI 1;m X and SS3 X).
int CursorOfFinal(char final) {
  switch (final) {
    case 'A':
      return kUp;
    case 'B':
      return kDown;
    case 'C':
      return kRight;
    case 'D':
      return kLeft;
    case 'H':
      return kHome;
    case 'F':
      return kEnd;
    default:
      return -1;
  }
}

// The keys of "CSI n ; m ~".
std::string TildeKey(const std::vector<int>& p) {
  const int n = p.empty() ? 0 : p[0];
  const Modifier modifier = ModifierOf(p.size() >= 2 ? p[1] : 1);
  if (n == 27 && p.size() >= 3) return CharacterKey(p[2], modifier);  // modifyOtherKeys
  if (p.size() > 2) return "";
  constexpr int kEditing[] = {-1, kHome, kIns, kDel, kEnd, kPgUp, kPgDn, kHome, kEnd};
  if (n >= 1 && n <= 8) return CursorKey(kEditing[n], modifier);
  // F1-F12 as 11-15, 17-21, 23, 24 (the gaps are the VT220's).
  constexpr std::pair<int, int> kFunction[] = {{11, 1}, {12, 2},  {13, 3},  {14, 4},
                                               {15, 5}, {17, 6},  {18, 7},  {19, 8},
                                               {20, 9}, {21, 10}, {23, 11}, {24, 12}};
  for (const auto& [code, f] : kFunction) {
    if (code == n) return FunctionKeyWith(f, modifier);
  }
  return "";
}

}  // namespace

std::string PcKeyForSequence(const ControlSequence& seq) {
  if (seq.marker != 0 || !seq.intermediates.empty()) return "";
  const std::vector<int>& p = seq.params;
  if (seq.kind == 'O') {
    // SS3: the cursor keys in application mode, F1-F4 and the keypad; a modifier, where a
    // terminal sends one, is the last parameter.
    const Modifier modifier = ModifierOf(p.empty() ? 1 : p.back());
    if (const int key = CursorOfFinal(seq.final); key >= 0) return CursorKey(key, modifier);
    if (seq.final >= 'P' && seq.final <= 'S') return FunctionKeyWith(seq.final - 'P' + 1, modifier);
    if (modifier != Modifier::kNone) return "";
    if (seq.final == 'E') return Extended(76);
    if (seq.final == 'M') return "\r";
    if (seq.final == 'X') return "=";
    if (seq.final >= 'j' && seq.final <= 'y') {
      return std::string(1, "*+,-./0123456789"[seq.final - 'j']);
    }
    return "";
  }
  if (p.size() > 3) return "";
  // "CSI X" or "CSI 1 ; m X" for the cursor keys, keypad 5, F1-F4 and Shift+Tab.
  const bool letterForm = p.empty() || (p.size() == 2 && p[0] == 1) || (p.size() == 1 && p[0] == 1);
  const Modifier modifier = ModifierOf(p.size() == 2 ? p[1] : 1);
  if (letterForm) {
    if (const int key = CursorOfFinal(seq.final); key >= 0) return CursorKey(key, modifier);
    if (seq.final >= 'P' && seq.final <= 'S') return FunctionKeyWith(seq.final - 'P' + 1, modifier);
    if (seq.final == 'E' && modifier == Modifier::kNone) return Extended(76);
    if (seq.final == 'Z' && p.empty()) return Extended(15);
  }
  if (seq.final == '~') return TildeKey(p);
  if (seq.final == 'u' && !p.empty() && p.size() <= 2) return CharacterKey(p[0], modifier);
  return "";
}

std::string PcKeyForChar(char32_t c) {
  if (c == 0) return Extended(3);             // Ctrl+@ is the 2 key's scan code with character 0
  if (c == 127) return std::string(1, '\b');  // the Backspace key of most terminals
  if (c < 128) return std::string(1, static_cast<char>(c));
  const std::optional<std::uint8_t> code = UnicodeToCp437(c);
  if (!code || *code == 0) return "";
  return std::string(1, static_cast<char>(*code));
}

std::string PcKeyForAltChar(char32_t c) {
  // Scan codes of the letter keys, A to Z.
  constexpr int kLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                   49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};
  if (c >= 'a' && c <= 'z') return Extended(kLetterScan[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Extended(kLetterScan[c - 'A']);
  if (c >= '1' && c <= '9') return Extended(120 + static_cast<int>(c - '1'));
  constexpr std::pair<char32_t, int> kOthers[] = {{'0', 129}, {'-', 130}, {'=', 131}, {'[', 26},
                                                  {']', 27},  {';', 39},  {'\'', 40}, {'`', 41},
                                                  {'\\', 43}, {',', 51},  {'.', 52},  {'/', 53},
                                                  {127, 14},  {'\b', 14}, {'\r', 28}, {'\t', 165}};
  for (const auto& [ch, scan] : kOthers) {
    if (ch == c) return Extended(scan);
  }
  return "";
}

std::string PcKeyForName(std::string_view name) {
  for (const NamedKey& key : kNamedKeys) {
    if (key.name == name) return key.scan >= 0 ? Extended(key.scan) : std::string(1, key.ch);
  }
  if (name.starts_with("KEY_F(")) return FunctionKey(name);
  if (name.starts_with("k")) return ModifiedCursorKey(name);
  return "";
}

}  // namespace myolex
