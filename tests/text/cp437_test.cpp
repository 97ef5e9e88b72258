// Code page 437 glyphs and UTF-8 conversion.
#include "text/cp437.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "text/visible.h"

namespace myolex {
namespace {

TEST(Cp437, ControlCodesAndBlanksShowAsTheirGlyphs) {
  std::string codes;
  for (int c = 0; c < 32; ++c) codes.push_back(static_cast<char>(c));
  codes += "\x7F";
  EXPECT_EQ(Cp437ToUtf8(codes), " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼⌂");
}

TEST(Cp437, UpperHalfOfTheTable) {
  std::string codes;
  for (int c = 128; c < 256; ++c) codes.push_back(static_cast<char>(c));
  EXPECT_EQ(Cp437ToUtf8(codes),
            "ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»"
            "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
            "αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0");
}

TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
  for (int c = 1; c < 256; ++c) {
    const auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(c)));
    ASSERT_TRUE(back.has_value()) << c;
    EXPECT_EQ(*back, c);
  }
  EXPECT_EQ(UnicodeToCp437(U'\t'), 9);  // ASCII control codes stay themselves
  EXPECT_FALSE(UnicodeToCp437(U'€').has_value());
}

// The page draws the grid's bytes with its own copy of the table (web/cp437.js): the same glyph
// for every code, so that the page shows what the terminal shows.
TEST(Cp437, ThePagesTableIsThisOne) {
  std::ifstream file(MYOLEX_SOURCE_DIR "/web/cp437.js");
  ASSERT_TRUE(file) << "web/cp437.js";
  const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  const auto open = text.find('[', text.find("export const CP437"));
  const auto close = text.find(']', open);
  ASSERT_NE(close, std::string::npos);
  std::vector<char32_t> table;
  for (auto at = text.find("0x", open); at < close; at = text.find("0x", at + 2)) {
    table.push_back(static_cast<char32_t>(std::strtoul(text.c_str() + at, nullptr, 16)));
  }
  ASSERT_EQ(table.size(), 256U);
  for (int c = 0; c < 256; ++c) {
    EXPECT_EQ(table[c], Cp437ToUnicode(static_cast<std::uint8_t>(c))) << "code " << c;
  }
}

TEST(Cp437, Utf8ToCp437MarksWhatItCannotTake) {
  const std::pair<std::string, std::string> cases[] = {
      {"Knee", "Knee"},
      {"é═☼", "\x82\xCD\x0F"},
      {"€ ✓", "? ?"},
      {"a\xC3", "a?"},               // cut short at the end
      {"\xC3(", "?("},               // continuation byte missing
      {"\x80\xBF", "??"},            // lone continuation bytes
      {"\xC0\xAF", "??"},            // overlong
      {"\xED\xA0\x80", "???"},       // a surrogate
      {"\xF4\x90\x80\x80", "????"},  // beyond U+10FFFF
      {"\xFF", "?"},
      {"\xE2\x95", "?"},  // one valid start: one mark
  };
  for (const auto& [utf8, want] : cases) EXPECT_EQ(Utf8ToCp437(utf8), want) << utf8;
}

TEST(Cp437, AppendUtf8EncodesEveryLength) {
  std::string out;
  for (char32_t u : {U'A', U'\u00E9', U'\u2550', U'\U0001F600'}) AppendUtf8(out, u);
  EXPECT_EQ(out, "Aé═😀");
}

TEST(VisibleText, WritesWhatCouldSteerATerminalAsCodes) {
  const struct {
    const char* text;
    LineEnds lineEnds;
    const char* want;
  } cases[] = {
      {"plain \xE2\x95\x90 text", LineEnds::kAsCodes, "plain \xE2\x95\x90 text"},
      {"\x1B]0;title\x07", LineEnds::kAsCodes, "<U+001B>]0;title<U+0007>"},
      {"C1 \xC2\x9B", LineEnds::kAsCodes, "C1 <U+009B>"},
      {"DEL \x7F", LineEnds::kAsCodes, "DEL <U+007F>"},
      {"abc\xE2\x80\xAE"
       "def",
       LineEnds::kAsCodes, "abc<U+202E>def"},  // right-to-left override
      {"\xE2\x81\xA6x\xD8\x9C", LineEnds::kAsCodes, "<U+2066>x<U+061C>"},
      {"bad \xFF\xC3", LineEnds::kAsCodes, "bad <FF><C3>"},
      {"one\ntwo", LineEnds::kAsCodes, "one<U+000A>two"},
      {"one\ntwo\r", LineEnds::kKept, "one\ntwo<U+000D>"},
  };
  for (const auto& c : cases) EXPECT_EQ(VisibleText(c.text, c.lineEnds), c.want) << c.text;
}

}  // namespace
}  // namespace myolex
