// Typographic characters and their plain replacements.
#include "bank/plain.h"

#include <algorithm>

#include "text/cp437.h"

namespace myolex {

// The view returned points at a literal of the table, so it outlives the call.
std::string_view PlainFor(char32_t cp) {
  for (const PlainReplacement& r : kPlainReplacements) {
    if (r.from == cp) return r.to;
  }
  return {};
}

std::size_t PlainCounts::Total() const {
  std::size_t total = 0;
  for (const std::size_t n : made) total += n;
  return total;
}

std::string PlainCounts::Text() const {
  const std::size_t total = Total();
  if (total == 0) return {};
  std::string text = std::to_string(total) + (total == 1 ? " replaced:" : " replaced:");
  bool first = true;
  for (std::size_t k = 0; k < made.size(); ++k) {
    if (made[k] == 0) continue;
    text += first ? " " : ", ";
    first = false;
    text += std::to_string(made[k]) + " ";
    AppendUtf8(text, kPlainReplacements[k].from);
    text += " by ";
    text += kPlainReplacements[k].to;
  }
  return text;
}

// Counts add up over calls, but shifts must come in empty: the running shift starts at 0 here and
// OffsetBeforePlain needs ascending offsets.
bool MakePlain(std::string& text, PlainCounts* counts, std::vector<PlainShift>* shifts) {
  // Every character of the table takes two or three bytes, the first 0xC3 or 0xE2.
  std::size_t i = text.find_first_of("\xC3\xE2");
  if (i == std::string::npos) return false;
  std::string out;
  std::size_t copied = 0;
  long shift = 0;
  for (; i < text.size(); i = text.find_first_of("\xC3\xE2", i)) {
    const Utf8Step step = DecodeUtf8(text, i);
    std::size_t k = 0;
    // Malformed bytes have no code and match no entry, so they are kept as they are.
    while (k < kPlainReplacements.size() &&
           (!step.code || kPlainReplacements[k].from != *step.code))
      ++k;
    if (k == kPlainReplacements.size()) {
      // copied stays behind, so the skipped bytes go out with the next append.
      i += step.length;
      continue;
    }
    if (out.empty()) out.reserve(text.size());
    out.append(text, copied, i - copied);
    out += kPlainReplacements[k].to;
    if (counts != nullptr) ++counts->made[k];
    const long change =
        static_cast<long>(step.length) - static_cast<long>(kPlainReplacements[k].to.size());
    if (change != 0 && shifts != nullptr) {
      // The shift is the sum so far: ’ to ' adds 2, × to x adds 1, and … to ... adds no entry.
      shift += change;
      shifts->push_back({out.size(), shift});
    }
    i += step.length;
    copied = i;
    if (i >= text.size()) break;
  }
  // A replacement leaves copied past at least one byte, so 0 means none was made.
  if (copied == 0) return false;
  out.append(text, copied, std::string::npos);
  text = std::move(out);
  return true;
}

std::size_t OffsetBeforePlain(const std::vector<PlainShift>& shifts, std::size_t offset) {
  // The last entry at or before offset holds the whole shift. In "a’b" the entry is {2, 2}: offset
  // 2 (the b) gives 4, offset 1 stays 1.
  const auto after = std::upper_bound(shifts.begin(), shifts.end(), offset,
                                      [](std::size_t o, const PlainShift& s) { return o < s.at; });
  if (after == shifts.begin()) return offset;
  return static_cast<std::size_t>(static_cast<long>(offset) + std::prev(after)->shift);
}

}  // namespace myolex
