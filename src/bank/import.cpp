// The questions of GIFT, Aiken and Moodle XML made into the rows of a bank.
#include "bank/import.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <tuple>

#include "text/cp437.h"

namespace myolex {

namespace {

// Turns the questions of an import file into rows of the bank, and can make a single row again
// later from the place noted for it. ScanImportedBank runs the scanner of the format, which hands
// it one question at a time; each gets an area and a number, is made into a row and checked.
// ImportedRowAt rebuilds such a row, from views into the file if its texts are raw, else by
// reading the question again, so the file's text must outlive the places. SourceText carries the
// texts through all this with anchors, which pair an offset in the text with a position in the
// file.
bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

}  // namespace

// The text is raw while it is one unbroken stretch of the file, so only a piece put into an empty
// text can begin the raw view. It is set after Append, which clears it; a second non-empty piece
// through here ends it.
void SourceText::AppendFromFile(std::string_view piece, CsvPosition where) {
  const bool first = text_.empty();
  Append(piece, where);
  if (first) raw_ = piece;
}

// The file's own bytes for the whole text, or nullopt if the text was put together or changed. An
// empty text counts as raw and gives an empty view, so a question without a note can still be raw
// throughout.
std::optional<std::string_view> SourceText::Raw() const {
  if (raw_.size() != text_.size() || (raw_.data() == nullptr && !text_.empty())) return {};
  return raw_;
}

void SourceText::Append(std::string_view piece, CsvPosition where) {
  if (piece.empty()) return;
  raw_ = {};
  // Offsets of anchors must rise strictly, as the binary searches in PositionAt and RunEnd rely on
  // it. An anchor already at this offset has no text yet, so it takes the new position instead of
  // getting a twin.
  if (anchors_.empty() || anchors_.back().offset != text_.size()) {
    anchors_.push_back({text_.size(), where});
  } else {
    anchors_.back().where = where;
  }
  text_ += piece;
}

// Adds text without an anchor, so its positions are counted on from the anchor before. The raw
// view grows only if piece starts in memory just where the view ends; a literal blank ends it.
void SourceText::Extend(std::string_view piece) {
  if (text_.empty() && anchors_.empty()) anchors_.push_back({0, {}});
  // The file's next bytes keep the text raw.
  raw_ = raw_.data() != nullptr && raw_.data() + raw_.size() == piece.data()
             ? std::string_view(raw_.data(), raw_.size() + piece.size())
             : std::string_view();
  text_ += piece;
}

// Goes from the last anchor at or before offset and adds a column for each character, not byte:
// with an anchor at offset 4 for column 10 and one two-byte character among bytes 4 to 6, offset 7
// is column 12. The line is the anchor's own, so text from another line needs a new anchor.
CsvPosition SourceText::PositionAt(std::size_t offset) const {
  if (anchors_.empty()) return {};
  auto it = std::upper_bound(anchors_.begin(), anchors_.end(), offset,
                             [](std::size_t o, const Anchor& a) { return o < a.offset; });
  if (it != anchors_.begin()) --it;
  CsvPosition where = it->where;
  for (std::size_t i = it->offset; i < offset && i < text_.size(); ++i) {
    where.column += IsContinuation(static_cast<unsigned char>(text_[i])) ? 0 : 1;
  }
  return where;
}

// The end of the stretch in which positions follow by counting from one anchor. For an offset
// within the text it is greater than offset, so a loop that moves to it advances.
std::size_t SourceText::RunEnd(std::size_t offset) const {
  const auto it = std::upper_bound(anchors_.begin(), anchors_.end(), offset,
                                   [](std::size_t o, const Anchor& a) { return o < a.offset; });
  return it == anchors_.end() ? text_.size() : it->offset;
}

void SourceText::Trim() {
  std::size_t end = text_.size();
  while (end > 0 && IsSpace(text_[end - 1])) --end;
  std::size_t begin = 0;
  while (begin < end && IsSpace(text_[begin])) ++begin;
  if (begin == 0 && end == text_.size()) return;
  AnchorList anchors;
  if (begin < end) {
    // Anchors up to begin melt into this one: if "  ab" started at column 5, "ab" gets column 7.
    // PositionAt needs the old text and anchors, so both are replaced only at the end. A text of
    // blanks alone is left with no anchor.
    anchors.push_back({0, PositionAt(begin)});
    for (const Anchor& a : anchors_) {
      if (a.offset > begin && a.offset < end) anchors.push_back({a.offset - begin, a.where});
    }
  }
  // Must come before text_ is cut, since equal sizes are the sign that the raw view covers the
  // text.
  if (raw_.size() == text_.size()) raw_ = raw_.substr(begin, end - begin);
  text_ = text_.substr(begin, end - begin);
  anchors_ = std::move(anchors);
}

// Replaces the characters PlainFor has a plain form for and moves the anchors along, so faults
// found afterwards still point into the file. counts may be null.
void SourceText::MakePlainText(PlainCounts* counts) {
  // Text with neither byte, pure ASCII for one, keeps its raw view. Past this line the view is
  // given up even if nothing gets replaced.
  if (text_.find_first_of("\xC3\xE2") == std::string::npos) return;
  std::string out;
  AnchorList anchors;
  std::size_t next = 0;  // the next of anchors_ to carry over
  // Old text before this offset is already dealt with in out; what follows is copied in one go at
  // the next replacement or at the end.
  std::size_t copied = 0;
  // Carries over the anchors up to (not including) old offset end, within the copied run.
  auto carry = [&](std::size_t end) {
    for (; next < anchors_.size() && anchors_[next].offset < end; ++next) {
      // Right only while the run from copied is not yet in out, so carry goes before the append:
      // with copied at 10 and 8 bytes in out, an anchor at 12 moves to 10.
      anchors.push_back({anchors_[next].offset - copied + out.size(), anchors_[next].where});
    }
  };
  for (std::size_t i = 0; i < text_.size();) {
    const auto lead = static_cast<unsigned char>(text_[i]);
    const Utf8Step step = lead < 0x80 ? Utf8Step{char32_t{lead}, 1} : DecodeUtf8(text_, i);
    const std::string_view plain = step.code ? PlainFor(*step.code) : std::string_view();
    if (plain.empty()) {
      i += step.length;
      continue;
    }
    carry(i + 1);  // an anchor at the character itself stays at its replacement
    out.append(text_, copied, i - copied);
    out += plain;
    if (counts != nullptr) {
      for (std::size_t k = 0; k < kPlainReplacements.size(); ++k) {
        if (kPlainReplacements[k].from == *step.code) ++counts->made[k];
      }
    }
    i += step.length;
    copied = i;
    while (next < anchors_.size() && anchors_[next].offset < i) ++next;
    // The replacement may have another length than the one character it stands for: with three for
    // one, counting on would put the rest two columns too far right. PositionAt still reads the
    // old text and anchors here.
    if (i < text_.size()) anchors.push_back({out.size(), PositionAt(i)});
  }
  carry(text_.size());
  out.append(text_, copied, std::string::npos);
  // An anchor carried over at the same offset as one after a replacement: keep the later.
  AnchorList unique;
  for (const Anchor& a : anchors) {
    if (!unique.empty() && unique.back().offset >= a.offset) unique.pop_back();
    unique.push_back(a);
  }
  text_ = std::move(out);
  anchors_ = std::move(unique);
  raw_ = {};
}

std::optional<BankArea> AreaNamed(std::string_view name) {
  if (name == "lower") return BankArea::kLower;
  if (name == "upper") return BankArea::kUpper;
  if (name == "general") return BankArea::kGeneral;
  return std::nullopt;
}

namespace {

// Indexed by the value of BankArea, as are the three arrays below and the areas in
// ScanImportedBank, so all must keep the order lower, upper, general.
constexpr std::array<std::string_view, 3> kAreaCaptions = {
    "Lower Extremity O&I", "Upper Extremity O&I", "Random Questions"};
constexpr std::array<std::string_view, 3> kAreaNames = {"lower extremity", "upper extremity",
                                                        "random"};
// Both bounds are included and the ranges meet without a gap. AreaOfNumber and the first numbers
// in ScanImportedBank repeat these values, so they must change together.
constexpr std::array<int, 3> kAreaLow = {1, 80, 155};
constexpr std::array<int, 3> kAreaHigh = {79, 154, 9999};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

// Compares the last part of the path, without regard to case, with the captions that
// CategoryOfArea writes: "$course$/top/Myolex/Upper Extremity O&I" gives kUpper. Any other
// category, an empty one too, is general.
BankArea AreaOfCategory(std::string_view category) {
  // Moodle writes a "/" within a category's name as "//".
  std::size_t cut = std::string_view::npos;
  // Goes backwards to the last single "/" and steps over both bytes of a double one: "a/b//c" is
  // cut after "a/", leaving "b//c".
  for (std::size_t i = category.size(); i-- > 0;) {
    if (category[i] != '/') continue;
    if (i > 0 && category[i - 1] == '/') {
      --i;
      continue;
    }
    cut = i;
    break;
  }
  std::string_view last = cut == std::string_view::npos ? category : category.substr(cut + 1);
  while (!last.empty() && IsSpace(last.front())) last.remove_prefix(1);
  while (!last.empty() && IsSpace(last.back())) last.remove_suffix(1);
  const std::string name = Lower(last);
  if (name == Lower(kAreaCaptions[0])) return BankArea::kLower;
  if (name == Lower(kAreaCaptions[1])) return BankArea::kUpper;
  return BankArea::kGeneral;
}

std::string CategoryOfArea(BankArea area) {
  return "$course$/top/Myolex/" + std::string(kAreaCaptions[static_cast<std::size_t>(area)]);
}

BankArea AreaOfNumber(int number) {
  if (number >= 1 && number <= 79) return BankArea::kLower;
  if (number >= 80 && number <= 154) return BankArea::kUpper;
  return BankArea::kGeneral;
}

// Reads the one question at offset, which must be one that a scan of the same text noted. Faults
// of the scanner are dropped. A GIFT question comes without its category, whose line lies before
// the offset; if nothing is found the result has no answers.
ImportedQuestion ReadImportedQuestion(std::string_view text, BankFormat format,
                                      std::size_t offset) {
  ImportedQuestion result;
  const QuestionSink keep = [&](ImportedQuestion&& q) { result = std::move(q); };
  const FaultSink none = [](BankFault&&) {};
  switch (format) {
    case BankFormat::kGift:
      ScanGift(text, keep, none, offset);
      break;
    case BankFormat::kAiken:
      ScanAiken(text, keep, none, offset);
      break;
    case BankFormat::kMoodle:
      ScanMoodle(text, keep, none, offset);
      break;
    case BankFormat::kCsv:
      break;
  }
  return result;
}

namespace {

std::string WeightText(double weight) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", weight);
  return buf;
}

// The row of q numbered number (0: none), with the faults of its answers' count and weights; the
// checks of the row's text are the caller's. Index k of kinds gives the answer in column 2 + k.
bool MakeRow(const ImportedQuestion& q, int number, StoredRow& row,
             std::vector<BankFault>* faults) {
  // A fault doesn't end the checks, so one pass can report several.
  bool sound = true;
  auto fail = [&](CsvPosition where, std::string what) {
    sound = false;
    if (faults != nullptr) faults->push_back({where, std::move(what)});
  };
  if (q.answers.size() != 5) {
    fail(q.answersAt, std::to_string(q.answers.size()) +
                          (q.answers.size() == 1 ? " answer" : " answers") +
                          ": a question of the quiz has exactly five");
  }
  std::vector<std::size_t> right;
  for (std::size_t k = 0; k < q.answers.size(); ++k) {
    const ImportedAnswer& a = q.answers[k];
    // A negative weight is a wrong answer's penalty, which the quiz does without.
    if (a.weight == 100) {
      right.push_back(k);
    } else if (a.weight > 0) {
      fail(a.where, "a partial-credit weight (" + WeightText(a.weight) +
                        "%): the quiz has one right answer, the others wrong");
    }
  }
  // Said only if nothing else is wrong: a partial weight or a wrong count may already explain why
  // no answer is right.
  if (right.empty() && sound) {
    fail(q.answersAt, "no answer is the right one; exactly one must be");
  } else if (right.size() > 1) {
    // The second right answer is the first one too many, so the fault points there.
    fail(q.answers[right[1]].where,
         std::to_string(right.size()) + " right answers: the quiz has exactly one");
  }
  // Only past this line are there five answers and one right index, which the code below takes for
  // granted. On this return row is untouched.
  if (!sound) return false;
  row[0] = number == 0 ? std::string() : "#" + std::to_string(number);
  row[1] = q.text.text();
  for (std::size_t k = 0; k < 5; ++k) {
    const std::string& answer = q.answers[k].text.text();
    if (k == right[0]) {
      row[2 + k] = "*" + answer;
    } else {
      // The row can't tell such a text from the mark put before the right answer.
      if (!answer.empty() && answer[0] == '*') {
        fail(q.answers[k].text.PositionAt(0),
             "a wrong answer starts with \"*\", which marks the right one in the bank");
      }
      row[2 + k] = answer;
    }
  }
  return sound;
}

// Where q is found again, with its texts when they are all raw (q has five answers, one right).
ImportedPlace PlaceOf(const ImportedQuestion& q) {
  ImportedPlace place;
  place.offset = q.offset;
  // The order is question, five answers, note; ImportedRowAt reads them back by the same indices
  // 0, 1 to 5 and 6.
  const SourceText* texts[7] = {&q.text, nullptr, nullptr, nullptr, nullptr, nullptr, &q.note};
  for (std::size_t k = 0; k < 5; ++k) {
    texts[1 + k] = &q.answers[k].text;
    if (q.answers[k].weight == 100) place.right = k;
  }
  for (std::size_t k = 0; k < 7; ++k) {
    const std::optional<std::string_view> raw = texts[k]->Raw();
    // One text that isn't raw is enough to have the whole question read again later, so the views
    // gathered so far don't matter.
    if (!raw) return place;
    place.texts[k] = *raw;
  }
  place.raw = true;
  return place;
}

void MakePlainQuestion(ImportedQuestion& q, PlainCounts* counts) {
  q.text.MakePlainText(counts);
  for (ImportedAnswer& a : q.answers) a.text.MakePlainText(counts);
  q.note.MakePlainText(counts);
}

}  // namespace

// Calls row or fault while the scan runs. A fault in the encoding ends it before any question is
// read, and areas that ran out of numbers are reported last.
void ScanImportedBank(
    std::string_view text, BankFormat format, const ImportOptions& options, const FaultSink& fault,
    const std::function<void(StoredRow&&, std::string&&, const ImportedPlace&)>& row) {
  if (auto f = EncodingFault(text)) {
    fault(std::move(*f));
    return;
  }
  struct AreaState {
    int next;
    int count = 0;
    std::optional<CsvPosition> over;  // the first question that found no number left
  };
  std::array<AreaState, 3> areas = {
      {{1, 0, std::nullopt}, {80, 0, std::nullopt}, {155, 0, std::nullopt}}};
  BankRowChecker checker;
  const auto lineName = [](std::size_t line) { return "on line " + std::to_string(line); };
  const auto byPosition = [](const BankFault& a, const BankFault& b) {
    return std::tie(a.where.line, a.where.column) < std::tie(b.where.line, b.where.column);
  };
  const QuestionSink question = [&](ImportedQuestion&& q) {
    std::vector<BankFault> faults = std::move(q.faults);
    auto flush = [&] {
      // Faults come from the scanner, then the row, then the checks; sorting brings those of one
      // question into the file's order.
      std::stable_sort(faults.begin(), faults.end(), byPosition);
      for (BankFault& f : faults) fault(std::move(f));
    };
    // Left before the counting below, so a refused question uses up no number.
    if (!q.refusal.empty()) {
      faults.push_back({q.refusalAt, q.refusal});
      flush();
      return;
    }
    const BankArea area = options.area ? *options.area : AreaOfCategory(q.category);
    const auto a = static_cast<std::size_t>(area);
    AreaState& state = areas[a];
    ++state.count;
    int number = q.named;
    if (number != 0) {
      // A number given by the file moves the next free one past it: after one named 40 in the
      // lower area, an unnamed question gets at least 41. Numbers skipped this way aren't handed
      // out.
      if (number >= kAreaLow[a] && number <= kAreaHigh[a])
        state.next = std::max(state.next, number + 1);
    } else if (state.next <= kAreaHigh[a]) {
      // Taken before the checks, so a question that then fails keeps its number and those after it
      // don't move up.
      number = state.next++;
    } else if (!state.over) {
      state.over = q.where;
    }
    // Comes before MakeRow and the checks, so they see the text as it will be stored.
    if (options.plain != nullptr) MakePlainQuestion(q, options.plain);
    StoredRow cells;
    if (MakeRow(q, number, cells, &faults) && number != 0) {
      const std::size_t before = faults.size();
      for (const RowFault& f :
           checker.Check(cells, static_cast<std::size_t>(q.where.line), lineName)) {
        CsvPosition where = q.where;
        if (f.column == 1 && !q.text.empty()) {
          where = q.text.PositionAt(f.offset);
        } else if (f.column >= 2) {
          const ImportedAnswer& answer = q.answers[static_cast<std::size_t>(f.column - 2)];
          const std::string& cell = cells[static_cast<std::size_t>(f.column)];
          // The "*" stands in the cell but not in the answer's text: offset 5 in "*Ulnar" is 4 in
          // "Ulnar". Offset 0, the mark itself, stays 0.
          const std::size_t mark = !cell.empty() && cell[0] == '*' ? 1 : 0;
          where = answer.text.empty()
                      ? answer.where
                      : answer.text.PositionAt(f.offset >= mark ? f.offset - mark : 0);
        }
        faults.push_back({where, f.what});
      }
      for (const RowFault& f : CheckNote(q.note.text())) {
        faults.push_back({q.note.PositionAt(f.offset), f.what});
      }
      if (faults.size() == before) {
        // A copy, since PlaceOf still needs the note in q to tell whether it is raw.
        std::string note = q.note.text();
        row(std::move(cells), std::move(note), PlaceOf(q));
      }
    }
    flush();
  };
  switch (format) {
    case BankFormat::kGift:
      ScanGift(text, question, fault);
      break;
    case BankFormat::kAiken:
      ScanAiken(text, question, fault);
      break;
    case BankFormat::kMoodle:
      ScanMoodle(text, question, fault);
      break;
    case BankFormat::kCsv:
      break;
  }
  for (std::size_t a = 0; a < areas.size(); ++a) {
    if (!areas[a].over) continue;
    // Both ends count: the upper area has 154 - 80 + 1 = 75 numbers.
    const int room = kAreaHigh[a] - kAreaLow[a] + 1;
    fault({*areas[a].over, "the " + std::string(kAreaNames[a]) + " area (numbers " +
                               std::to_string(kAreaLow[a]) + "-" + std::to_string(kAreaHigh[a]) +
                               ") holds " + std::to_string(areas[a].count) + " questions, " +
                               std::to_string(areas[a].count - room) + " more than its " +
                               std::to_string(room) + "; this is the first without a number"});
  }
}

// Fills row and note for a place that ScanImportedBank gave out. text and format must be those of
// the scan, and plain must say whether it ran with options.plain, or the row may differ from the
// one checked. The place holds no number, so the caller passes it.
void ImportedRowAt(std::string_view text, BankFormat format, const ImportedPlace& place, int number,
                   bool plain, StoredRow& row, std::string& note) {
  // plain needs no look here: a text that went through MakePlainText and is still raw had nothing
  // to replace.
  if (place.raw) {
    row[0] = "#" + std::to_string(number);
    row[1] = place.texts[0];
    for (std::size_t k = 0; k < 5; ++k) {
      // Assigned, not appended, so whatever the cell held before is gone.
      row[2 + k] = k == place.right ? "*" : "";
      row[2 + k] += place.texts[1 + k];
    }
    note = place.texts[6];
    return;
  }
  ImportedQuestion q = ReadImportedQuestion(text, format, place.offset);
  if (plain) MakePlainQuestion(q, nullptr);
  MakeRow(q, number, row, nullptr);
  note = q.note.text();
}

}  // namespace myolex
