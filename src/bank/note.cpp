// Wrapping a note at its blanks.
#include "bank/note.h"

namespace myolex {

std::vector<std::string_view> WrapNote(std::string_view text, int columns) {
  std::vector<std::string_view> rows;
  if (columns <= 0) return rows;
  const auto width = static_cast<std::size_t>(columns);
  std::size_t at = 0;
  for (;;) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string_view::npos) break;
    // The row starts at a word and ends after the last word that fits whole.
    const std::size_t start = at;
    std::size_t end = start;  // one past the row's last character
    for (;;) {
      std::size_t wordEnd = text.find(' ', at);
      if (wordEnd == std::string_view::npos) wordEnd = text.size();
      if (wordEnd - start <= width) {
        end = wordEnd;
        at = text.find_first_not_of(' ', wordEnd);
        if (at == std::string_view::npos) break;
        continue;
      }
      if (end == start) {  // a word longer than the row: broken at its end
        end = start + width;
        at = end;
      }
      break;
    }
    rows.push_back(text.substr(start, end - start));
    if (at == std::string_view::npos) break;
  }
  return rows;
}

}  // namespace myolex
