// The glyph tables for UTF-8 and for narrow terminals.
#include "glyphs.h"

#include <cstdint>

#include "text/cp437.h"

namespace myolex {
namespace {

// ASCII look-alikes of all 256 codes, 32 a line.
constexpr std::string_view kLookalikes =
    " oov****#o#mfdd*><|!PS_|^v><L-^v"
    " !\"#$%&'()*+,-./0123456789:;<=>?"
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"
    "`abcdefghijklmnopqrstuvwxyz{|}~^"
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--%%!<>###|++++++|+++++"
    "++++-+++++++"
    "+-"
    "+++++++++++++"
    "#####"
    "aBGpSsutFOOd8fen=+><()/~o..vn2# ";
static_assert(kLookalikes.size() == 256);

// The VT100 line-set character that stands for a code, or 0: single and double lines alike
// become the single lines the line set has.
char LineSetChar(unsigned char code) {
  switch (code) {
    case 196:
    case 205:
      return 'q';  // horizontal
    case 179:
    case 186:
      return 'x';  // vertical
    case 218:
    case 201:
    case 213:
    case 214:
      return 'l';  // top left
    case 191:
    case 187:
    case 184:
    case 183:
      return 'k';  // top right
    case 192:
    case 200:
    case 212:
    case 211:
      return 'm';  // bottom left
    case 217:
    case 188:
    case 190:
    case 189:
      return 'j';  // bottom right
    case 195:
    case 204:
    case 198:
    case 199:
      return 't';  // tee pointing right
    case 180:
    case 185:
    case 181:
    case 182:
      return 'u';  // tee pointing left
    case 194:
    case 203:
    case 209:
    case 210:
      return 'w';  // tee pointing down
    case 193:
    case 202:
    case 207:
    case 208:
      return 'v';  // tee pointing up
    case 197:
    case 206:
    case 216:
    case 215:
      return 'n';  // cross
    case 176:
    case 177:
      return 'a';  // shades
    case 178:
      return 'h';
    case 219:
    case 220:
    case 221:
    case 222:
    case 223:
    case 254:
      return '0';  // blocks
    case 248:
      return 'f';  // degree
    case 241:
      return 'g';  // plus-minus
    case 243:
      return 'y';  // less or equal
    case 242:
      return 'z';  // greater or equal
    case 227:
      return '{';  // pi
    case 156:
      return '}';  // pound
    case 4:
      return '`';  // diamond
    case 249:
    case 250:
      return '~';  // bullet
    case 27:
      return ',';  // arrows
    case 26:
      return '+';
    case 24:
      return '-';
    case 25:
      return '.';
    default:
      return 0;
  }
}

bool IsControl(char32_t u) {
  return u < 0x20 || (u >= 0x7F && u < 0xA0);
}

bool PrintableBytes(std::string_view bytes) {
  if (bytes.empty()) return false;
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return false;
  }
  return true;
}

// The terminal's character for VT100 line-set character vt, from its acsc pairs, or 0.
char TerminalLineChar(std::string_view acsc, char vt) {
  for (std::size_t i = 0; i + 1 < acsc.size(); i += 2) {
    const auto c = static_cast<unsigned char>(acsc[i + 1]);
    if (acsc[i] == vt && c > 0x20 && c < 0x7F) return static_cast<char>(c);
  }
  return 0;
}

}  // namespace

char AsciiLookalike(unsigned char code) {
  return kLookalikes[code];
}

GlyphTable Utf8Glyphs() {
  GlyphTable table;
  for (int code = 0; code < 256; ++code) {
    const char32_t u = Cp437ToUnicode(static_cast<std::uint8_t>(code));
    Glyph& glyph = table[code];
    glyph.bytes.clear();
    if (IsControl(u) || u > 0x10FFFF) {
      glyph.bytes = std::string(1, AsciiLookalike(static_cast<unsigned char>(code)));
    } else {
      AppendUtf8(glyph.bytes, u);
    }
  }
  return table;
}

GlyphTable NarrowGlyphs(std::string_view acsc,
                        const std::function<std::optional<std::string>(char32_t)>& native) {
  GlyphTable table;
  for (int code = 0; code < 256; ++code) {
    const auto c = static_cast<unsigned char>(code);
    const char32_t u = Cp437ToUnicode(c);
    Glyph& glyph = table[code];
    if (u >= 0x20 && u < 0x7F) {
      glyph.bytes = std::string(1, static_cast<char>(u));
      continue;
    }
    if (!IsControl(u) && native) {
      const std::optional<std::string> bytes = native(u);
      if (bytes && PrintableBytes(*bytes)) {
        glyph.bytes = *bytes;
        continue;
      }
    }
    if (const char vt = LineSetChar(c); vt != 0) {
      if (const char term = TerminalLineChar(acsc, vt); term != 0) {
        glyph = Glyph{std::string(1, term), true};
        continue;
      }
    }
    glyph.bytes = std::string(1, AsciiLookalike(c));
  }
  return table;
}

}  // namespace myolex
