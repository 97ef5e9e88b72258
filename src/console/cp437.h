// Code page 437 and Unicode.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace myolex {

// The Unicode code point that CP437 code c is shown as (0 and 32 as a blank, 1-31 and 127
// as their glyphs, such as U+263A for 1 and U+2302 for 127).
char32_t Cp437ToUnicode(std::uint8_t c);
// The CP437 code for a code point, if CP437 has it (control glyphs map back to 1-31 and 127).
std::optional<std::uint8_t> UnicodeToCp437(char32_t u);
// UTF-8 text to CP437; a character CP437 lacks (or malformed UTF-8) becomes '?'.
std::string Utf8ToCp437(std::string_view utf8);
// CP437 text to UTF-8, every byte as its glyph.
std::string Cp437ToUtf8(std::string_view cp437);
// Appends the UTF-8 form of code point u.
void AppendUtf8(std::string& out, char32_t u);

}  // namespace myolex
