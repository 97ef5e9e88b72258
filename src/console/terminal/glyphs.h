// How the 256 CP437 codes are drawn on a terminal: UTF-8, the locale's own characters, the
// terminal's line set or ASCII look-alikes.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace myolex {

// The bytes that draw one code. Invariant: bytes is never empty and holds no control byte
// (below 32, or 127); lineSet means the bytes are to be sent with the terminal's line set on.
struct Glyph {
  std::string bytes = " ";
  bool lineSet = false;
};
using GlyphTable = std::array<Glyph, 256>;

// Every code as its Unicode glyph in UTF-8 (0 and 32 as a blank).
GlyphTable Utf8Glyphs();

// For a terminal whose locale is not UTF-8: a code the locale has (native gives its bytes, or
// nothing) is drawn as itself; line-drawing and block characters otherwise come from the
// terminal's line set, described by its acsc pairs (empty when it has none); the rest are
// ASCII look-alikes.
GlyphTable NarrowGlyphs(std::string_view acsc,
                        const std::function<std::optional<std::string>(char32_t)>& native);

// The ASCII look-alike of a code (a printable ASCII character).
char AsciiLookalike(unsigned char code);

}  // namespace myolex
