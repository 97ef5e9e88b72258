// PC key strings for what the terminal's input library reports: characters and named keys.
// Pure functions (no terminal needed), so that the whole table can be tested.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace myolex {

// The PC key string of a character typed on its own: one CP437 character (Enter 13, Tab 9,
// Backspace 8, Esc 27, Ctrl+letter 1-26), "\0" and a scan code for Ctrl+@ (code 0), or ""
// when CP437 has no such character. Delete (127) is the Backspace key.
std::string PcKeyForChar(char32_t c);

// The PC key string of a character that arrived right after Esc (the terminal's form of Alt):
// "\0" and the scan code of that key (Alt+A is "\0\x1e"), or "" when the PC has no Alt form.
std::string PcKeyForAltChar(char32_t c);

// The PC key string of a named key, by the input library's key name ("KEY_UP", "KEY_F(13)",
// "KEY_BTAB", and extended names such as "kLFT5"); "" for names without a PC key.
std::string PcKeyForName(std::string_view name);

// A control sequence read to its final byte: CSI (ESC [) or SS3 (ESC O), a private marker
// ("<", "=", ">" or "?" before the parameters), the parameters (an empty one is 0; of a
// parameter with sub-parameters only the first counts), intermediate bytes and the final byte.
struct ControlSequence {
  char kind = '[';  // '[' for CSI, 'O' for SS3
  char marker = 0;
  std::vector<int> params;
  std::string intermediates;
  char final = 0;
};

// The PC key a control sequence stands for, by the xterm conventions (cursor and editing keys,
// F1-F12 with Shift, Ctrl or Alt, Shift+Tab, the keypad, CSI u and modifyOtherKeys reports of
// plain, Shift, Alt and Ctrl forms); "" for every other sequence: Meta and Ctrl+Alt forms,
// F13 and up, paste brackets, terminal replies.
std::string PcKeyForSequence(const ControlSequence& seq);

}  // namespace myolex
