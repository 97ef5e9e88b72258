// PC key strings for what the terminal's input library reports: characters and named keys.
// Pure functions (no terminal needed), so that the whole table can be tested.
#pragma once

#include <string>
#include <string_view>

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

}  // namespace myolex
