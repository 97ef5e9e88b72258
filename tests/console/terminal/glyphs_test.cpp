// How CP437 codes are drawn: UTF-8, the locale's characters, the line set, ASCII look-alikes.
#include "glyphs.h"

#include <gtest/gtest.h>

#include <string>

namespace myolex {
namespace {

// The line-set pairs of a VT100-like terminal (each line character stands for itself).
constexpr std::string_view kAcsc = "``aaffggjjkkllmmnnooqqssttuuvvwwxx~~";

bool HasControl(const std::string& bytes) {
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

TEST(Glyphs, Utf8ShowsEveryCodeAsItsGlyph) {
  const GlyphTable t = Utf8Glyphs();
  EXPECT_EQ(t[0].bytes, " ");
  EXPECT_EQ(t[1].bytes, "\u263a");
  EXPECT_EQ(t[15].bytes, "\u263c");
  EXPECT_EQ(t[127].bytes, "\u2302");
  EXPECT_EQ(t[201].bytes, "\u2554");
  EXPECT_EQ(t[130].bytes, "\u00e9");
  for (int code = 0; code < 256; ++code) {
    EXPECT_FALSE(HasControl(t[code].bytes)) << code;
    EXPECT_FALSE(t[code].lineSet) << code;
  }
}

TEST(Glyphs, NarrowUsesTheLineSetThenAsciiLookalikes) {
  const GlyphTable t = NarrowGlyphs(kAcsc, nullptr);
  struct Case {
    int code;
    std::string bytes;
    bool lineSet;
  };
  const Case cases[] = {
      {'A', "A", false}, {201, "l", true},  {205, "q", true}, {186, "x", true},
      {197, "n", true},  {188, "j", true},  {177, "a", true}, {130, "e", false},
      {1, "o", false},   {219, "#", false},  // no block in these pairs: a look-alike
      {0, " ", false},   {255, " ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t[c.code].bytes, c.bytes) << c.code;
    EXPECT_EQ(t[c.code].lineSet, c.lineSet) << c.code;
  }
}

TEST(Glyphs, NarrowWithoutLineSetDrawsBoxesInAscii) {
  const GlyphTable t = NarrowGlyphs("", nullptr);
  EXPECT_EQ(t[201].bytes + t[205].bytes + t[187].bytes, "+-+");
  EXPECT_EQ(t[186].bytes, "|");
  EXPECT_FALSE(t[201].lineSet);
}

TEST(Glyphs, NarrowPrefersTheLocalesOwnCharacters) {
  // A Latin-1 locale has the accented letters but no box characters.
  const GlyphTable t = NarrowGlyphs(kAcsc, [](char32_t u) -> std::optional<std::string> {
    if (u < 0x100) return std::string(1, static_cast<char>(u));
    return std::nullopt;
  });
  EXPECT_EQ(t[130].bytes, "\xe9");
  EXPECT_EQ(t[201].bytes, "l");
  EXPECT_TRUE(t[201].lineSet);
}

TEST(Glyphs, NothingDrawnIsAControlByte) {
  // A locale (or line set) that answers with control bytes is not believed.
  const GlyphTable t = NarrowGlyphs(
      "l\x1bq\n", [](char32_t) -> std::optional<std::string> { return std::string("\x1b[2J"); });
  for (int code = 0; code < 256; ++code) EXPECT_FALSE(HasControl(t[code].bytes)) << code;
  EXPECT_EQ(t[201].bytes, "+");
}

}  // namespace
}  // namespace myolex
