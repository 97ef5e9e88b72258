// Code page 437 and Unicode.
#pragma once

#include <cstddef>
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
// One step of UTF-8 decoding at text[i] (i < text.size()): the code point, or nothing when the
// bytes there are malformed (overlong forms, surrogates and values past U+10FFFF included);
// length is the bytes taken: the sequence, or the longest valid start of one (at least 1).
struct Utf8Step {
  std::optional<char32_t> code;
  std::size_t length = 1;
};
Utf8Step DecodeUtf8(std::string_view text, std::size_t i);
// Appends the UTF-8 form of code point u.
void AppendUtf8(std::string& out, char32_t u);

}  // namespace myolex
