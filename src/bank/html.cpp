// The plain text of HTML as question banks hold it, and the text of lines joined.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "bank/import.h"
#include "text/cp437.h"

namespace myolex {

namespace {

// Turns the HTML of a question, answer or note into plain text, and joins text of several lines
// into one, without losing where each piece stood in the file. Both functions walk a SourceText
// from its first byte to its last and build a new one, appending each piece with the position of
// its source byte, so that a later fault can still name a line and column. PlainOfHtml drops tags
// and comments, resolves entities through EntityCode and adds a fault to the caller's list for
// markup that plain text can't show.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The names of the Latin-1 characters U+00A0-U+00FF, in order.
constexpr std::array<std::string_view, 96> kLatin1Names = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",
    "copy",   "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn",
    "sup2",   "sup3",   "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",
    "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde",
    "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave",
    "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde",
    "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",
    "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil",
    "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",   "eth",
    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct NamedCharacter {
  std::string_view name;
  char32_t code;
};
// Names are compared with their case, so "prime" and "Prime" are two entries. EntityCode searches
// this table after the Latin-1 one, where "micro" is U+00B5, not the U+03BC of "mu" here.
constexpr NamedCharacter kOtherNames[] = {
    {"amp", U'&'},        {"lt", U'<'},         {"gt", U'>'},         {"quot", U'"'},
    {"apos", U'\''},      {"rsquo", U'\u2019'}, {"lsquo", U'\u2018'}, {"ldquo", U'\u201C'},
    {"rdquo", U'\u201D'}, {"ndash", U'\u2013'}, {"mdash", U'\u2014'}, {"hellip", U'\u2026'},
    {"bull", U'\u2022'},  {"alpha", U'\u03B1'}, {"beta", U'\u03B2'},  {"gamma", U'\u03B3'},
    {"delta", U'\u03B4'}, {"mu", U'\u03BC'},    {"pi", U'\u03C0'},    {"sigma", U'\u03C3'},
    {"le", U'\u2264'},    {"ge", U'\u2265'},    {"infin", U'\u221E'}, {"radic", U'\u221A'},
    {"asymp", U'\u2248'}, {"equiv", U'\u2261'}, {"larr", U'\u2190'},  {"rarr", U'\u2192'},
    {"uarr", U'\u2191'},  {"darr", U'\u2193'},  {"minus", U'\u2212'}, {"euro", U'\u20AC'},
    {"trade", U'\u2122'}, {"prime", U'\u2032'}, {"Prime", U'\u2033'},
};

// Takes what stands between "&" and ";": "#233" and "#xE9" both give U+00E9, as "eacute" does.
// Returns nullopt for an unknown name or an unusable number, and leaves the fault to the caller.
std::optional<char32_t> EntityCode(std::string_view name) {
  if (name.size() > 1 && name[0] == '#') {
    const bool hex = name[1] == 'x' || name[1] == 'X';
    const std::string digits(name.substr(hex ? 2 : 1));
    // Eight digits, even hexadecimal ones, fit 32 bits, so strtoul can't overflow whatever the
    // width of long.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    char* end = nullptr;
    const unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
    // A stray character stops strtoul before the end of the digits. Zero, the surrogates and
    // values past U+10FFFF are refused before they can reach AppendUtf8.
    if (*end != '\0' || v == 0 || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return std::nullopt;
    return static_cast<char32_t>(v);
  }
  // The place in the table is the code: "copy" has index 9, so it gives U+00A9. An entry added or
  // moved would shift those after it.
  for (std::size_t k = 0; k < kLatin1Names.size(); ++k) {
    if (kLatin1Names[k] == name) return static_cast<char32_t>(0xA0 + k);
  }
  for (const NamedCharacter& n : kOtherNames) {
    if (n.name == name) return n.code;
  }
  return std::nullopt;
}

// Tags whose text is the text: inline markup, and paragraphs and line breaks (a blank).
constexpr std::string_view kInline[] = {"b",     "strong", "i",   "em",   "u",    "span",   "font",
                                        "small", "big",    "sub", "sup",  "s",    "strike", "code",
                                        "tt",    "mark",   "a",   "abbr", "cite", "q",      "ins",
                                        "del",   "bdi",    "wbr", "kbd",  "samp", "var"};
constexpr std::string_view kBlank[] = {"p",   "div", "br",      "center", "blockquote",
                                       "pre", "h1",  "h2",      "h3",     "h4",
                                       "h5",  "h6",  "section", "article"};

// What a tag that is more than plain text is, for its fault.
std::string MarkupKind(const std::string& name) {
  if (name == "img" || name == "picture" || name == "svg") return "an image (<" + name + ">)";
  if (name == "table" || name == "tr" || name == "td" || name == "th" || name == "tbody" ||
      name == "thead" || name == "caption")
    return "a table (<" + name + ">)";
  if (name == "ul" || name == "ol" || name == "li" || name == "dl")
    return "a list (<" + name + ">)";
  if (name == "video" || name == "audio" || name == "iframe" || name == "object" ||
      name == "embed" || name == "math")
    return "embedded media (<" + name + ">)";
  return "the markup <" + name + ">";
}

}  // namespace

// A line end and the blanks after it read as one blank, while blanks within a line stay: "a  b\n
// c" gives "a  b c". Text without a line end comes back as it is, untrimmed.
SourceText JoinLines(const SourceText& text) {
  const std::string& t = text.text();
  if (t.find('\n') == std::string::npos) return text;
  SourceText out;
  for (std::size_t i = 0; i < t.size();) {
    if (IsSpace(t[i])) {
      std::size_t end = i;
      while (end < t.size() && IsSpace(t[end])) ++end;
      if (std::string_view(t).substr(i, end - i).find('\n') != std::string_view::npos) {
        // Extend sets no anchor for the blank, as it has no single place in the file; the next
        // piece brings its own.
        if (!out.empty()) out.Extend(" ");
        i = end;
        continue;
      }
    }
    // Up to the next line end's blanks, within one run of the file's text.
    std::size_t end = i + 1;
    while (end < t.size() && t[end] != '\n' && end < text.RunEnd(i)) ++end;
    while (end > i + 1 && IsSpace(t[end - 1]) && end < t.size() && t[end] == '\n') --end;
    // The piece ends at the next anchor at the latest, so its first byte's position is enough to
    // count the rest from.
    out.Append(std::string_view(t).substr(i, end - i), text.PositionAt(i));
    i = end;
  }
  out.Trim();
  return out;
}

SourceText PlainOfHtml(const SourceText& html, std::vector<BankFault>& faults) {
  const std::string& t = html.text();
  SourceText out;
  // A blank is only noted here and written by put before the next piece. Spaces, blank tags and
  // "&nbsp;" in a row thus give one blank, and one left pending at the end is dropped.
  bool pendingBlank = false;
  // One markup fault is enough for a text; a table would otherwise give one for each of its tags.
  bool markupFault = false;
  auto put = [&](std::string_view piece, CsvPosition where) {
    if (pendingBlank && !out.empty()) out.Extend(" ");
    pendingBlank = false;
    out.Append(piece, where);
  };
  for (std::size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (IsSpace(c)) {
      pendingBlank = true;
      ++i;
      continue;
    }
    // The tag test below doesn't take "<!", so a comment would end up in the text without this
    // step. An unclosed comment swallows the rest.
    if (c == '<' && t.compare(i, 4, "<!--") == 0) {
      const std::size_t end = t.find("-->", i + 4);
      i = end == std::string::npos ? t.size() : end + 3;
      continue;
    }
    // A "<" before anything but a letter or "/" is text, as in "x < 5".
    if (c == '<' && i + 1 < t.size() &&
        (std::isalpha(static_cast<unsigned char>(t[i + 1])) || t[i + 1] == '/')) {
      const std::size_t close = t.find('>', i);
      if (close == std::string::npos) {
        put(std::string_view(t).substr(i, 1), html.PositionAt(i));
        ++i;
        continue;
      }
      // The slash is stepped over, so "</p>" is looked up as "p", and the name ends at the first
      // other character: "<br/>" gives "br".
      std::size_t n = i + 1 + (t[i + 1] == '/' ? 1 : 0);
      std::string name;
      while (n < close && std::isalnum(static_cast<unsigned char>(t[n])))
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(t[n++])));
      const bool inlineTag =
          std::find(std::begin(kInline), std::end(kInline), name) != std::end(kInline);
      const bool blankTag =
          std::find(std::begin(kBlank), std::end(kBlank), name) != std::end(kBlank);
      // "<p>one</p><p>two</p>" gives "one two", but "H<sub>2</sub>O" stays "H2O", since inline
      // tags leave no blank.
      if (blankTag) pendingBlank = true;
      if (!inlineTag && !blankTag && !markupFault) {
        markupFault = true;
        faults.push_back({html.PositionAt(i), MarkupKind(name) +
                                                  " is more than plain text: the quiz shows "
                                                  "text alone"});
      }
      i = close + 1;
      continue;
    }
    if (c == '&') {
      const std::size_t semi = t.find(';', i);
      // The ";" must come within ten bytes, so that an "&" in running text isn't paired with a far
      // one; "&;" stays text.
      if (semi != std::string::npos && semi - i <= 10 && semi > i + 1) {
        const std::string_view name = std::string_view(t).substr(i + 1, semi - i - 1);
        if (const auto code = EntityCode(name)) {
          if (*code == 0xA0) {
            pendingBlank = true;
          } else {
            std::string utf8;
            AppendUtf8(utf8, *code);
            // The character goes straight to the output and is not scanned again: "&lt;b&gt;"
            // gives the text "<b>", not a tag.
            put(utf8, html.PositionAt(i));
          }
          i = semi + 1;
          continue;
        }
        // Only what looks like an entity is a fault, and it is left out of the text. In "R & D;
        // more" the name would be " D", whose blank makes the "&" plain text.
        if (std::all_of(name.begin(), name.end(), [](char ch) {
              return std::isalnum(static_cast<unsigned char>(ch)) || ch == '#';
            })) {
          faults.push_back({html.PositionAt(i), "the HTML entity \"&" + std::string(name) +
                                                    ";\" is unknown: write the character itself"});
          i = semi + 1;
          continue;
        }
      }
    }
    // A run of text up to the next blank, tag or entity.
    std::size_t end = i + 1;
    // Past the next anchor, positions no longer follow by counting characters, so the piece must
    // end there.
    const std::size_t runEnd = html.RunEnd(i);
    while (end < runEnd && !IsSpace(t[end]) && t[end] != '<' && t[end] != '&') ++end;
    put(std::string_view(t).substr(i, end - i), html.PositionAt(i));
    i = end;
  }
  return out;
}

}  // namespace myolex
