// Text from data as it may be shown on a terminal.
#include "text/visible.h"

#include <cstdio>

#include "text/cp437.h"

namespace myolex {

namespace {

// C0, DEL and C1.
bool IsControl(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
}

// Characters that reorder, hide or break text on a terminal without being control characters.
bool IsLayoutControl(char32_t cp) {
  return cp == 0x061C || (cp >= 0x200E && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

}  // namespace

std::string VisibleText(std::string_view text, LineEnds lineEnds) {
  std::string out;
  out.reserve(text.size());
  char buf[16];
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = DecodeUtf8(text, i);
    if (!step.code) {
      for (std::size_t k = 0; k < step.length; ++k) {
        std::snprintf(buf, sizeof buf, "<%02X>", static_cast<unsigned char>(text[i + k]));
        out += buf;
      }
    } else if (const char32_t cp = *step.code; !(cp == '\n' && lineEnds == LineEnds::kKept) &&
                                               (IsControl(cp) || IsLayoutControl(cp))) {
      std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(cp));
      out += buf;
    } else {
      out.append(text.substr(i, step.length));
    }
    i += step.length;
  }
  return out;
}

bool RunsAsFormula(std::string_view cell) {
  return !cell.empty() && std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos;
}

}  // namespace myolex
