// PC key strings for characters and named keys (BIOS scan codes of the PC keyboard).
#include "console/terminal/keymap.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <utility>

#include "console/cp437.h"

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

}  // namespace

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
