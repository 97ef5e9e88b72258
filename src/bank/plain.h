// Typographic characters that spreadsheets and word processors put in for plain ones (their
// AutoCorrect), code page 437 lacks, and the plain characters that stand for them.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace myolex {

// One typographic character and its plain replacement.
struct PlainReplacement {
  char32_t from;
  std::string_view to;
};

// ’ ‘ → ', “ ” → ", – — → -, … → ..., × → x, the non-breaking hyphen → -.
inline constexpr std::array<PlainReplacement, 9> kPlainReplacements = {{
    {U'\u2019', "'"},
    {U'\u2018', "'"},
    {U'\u201C', "\""},
    {U'\u201D', "\""},
    {U'\u2013', "-"},
    {U'\u2014', "-"},
    {U'\u2026', "..."},
    {U'\u00D7', "x"},
    {U'\u2011', "-"},
}};

// The plain replacement of cp, or "" when it has none.
std::string_view PlainFor(char32_t cp);

// How many replacements were made, by character (indexed as kPlainReplacements).
struct PlainCounts {
  std::array<std::size_t, kPlainReplacements.size()> made{};
  std::size_t Total() const;
  // "12 replaced: 9 ’ by ', 2 “ by \", 1 … by ..." (only the characters replaced); "" for none.
  std::string Text() const;
};

// Where a replacement changed the length of a text: from byte offset `at` of the new text on,
// the old text's offsets are `shift` bytes further on (shift < 0 when the text grew).
struct PlainShift {
  std::size_t at;
  long shift;
};

// Replaces every typographic character of the table in text (UTF-8), counting them in counts
// (when given) and noting where lengths changed in shifts (when given). False when none was
// found (text is then unchanged).
bool MakePlain(std::string& text, PlainCounts* counts = nullptr,
               std::vector<PlainShift>* shifts = nullptr);

// The byte offset in the text before MakePlain of offset in the text after it.
std::size_t OffsetBeforePlain(const std::vector<PlainShift>& shifts, std::size_t offset);

}  // namespace myolex
