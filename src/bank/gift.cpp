// Moodle's GIFT format: questions in blocks separated by blank lines, "::name::", the answers in
// braces ("=" the right one, "~" a wrong one, "#" feedback, "####" the general feedback).
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "bank/import.h"

namespace myolex {

namespace {

constexpr std::string_view kEscapable = "~=#{}:\\n";
constexpr std::string_view kFormats[] = {"[html]", "[moodle]", "[plain]", "[markdown]"};

bool IsBlankChar(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

// One line of the file: its first byte, its length (without the line end) and its number.
struct Line {
  std::size_t offset;
  std::size_t size;
  int number;
};

std::string_view TrimmedView(std::string_view s) {
  while (!s.empty() && (IsBlankChar(s.front()) || s.front() == '\n')) s.remove_prefix(1);
  while (!s.empty() && (IsBlankChar(s.back()) || s.back() == '\n')) s.remove_suffix(1);
  return s;
}

// The characters of a block of lines, a line end between two of them read as '\n'.
// Invariant: line_ < lines_.size() or AtEnd(); at_ is a byte of line line_ (its size at the
// line's end); column_ is the column of that byte.
class BlockCursor {
 public:
  BlockCursor(std::string_view text, const std::vector<Line>& lines) : text_(text), lines_(lines) {}

  bool AtEnd() const {
    return line_ >= lines_.size() || (line_ + 1 == lines_.size() && at_ >= lines_[line_].size);
  }
  // The byte ahead bytes on within the line, '\n' past its end, '\0' at the block's end.
  char Peek(std::size_t ahead = 0) const {
    if (AtEnd()) return '\0';
    const Line& l = lines_[line_];
    return at_ + ahead < l.size ? text_[l.offset + at_ + ahead] : '\n';
  }
  bool LooksAt(std::string_view s) const {
    for (std::size_t k = 0; k < s.size(); ++k) {
      if (Peek(k) != s[k]) return false;
    }
    return true;
  }
  void Step() {
    if (AtEnd()) return;
    if (at_ >= lines_[line_].size) {
      ++line_;
      at_ = 0;
      column_ = 1;
      return;
    }
    ++at_;
    if (at_ < lines_[line_].size && (static_cast<unsigned char>(Peek()) & 0xC0) == 0x80) {
      return;  // within a character
    }
    ++column_;
  }
  void Skip(std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) Step();
  }
  // Moves over a character whole (all its bytes), returning them.
  std::string_view TakeCharacter() {
    const Line& l = lines_[line_];
    const std::size_t begin = l.offset + at_;
    std::size_t n = 1;
    while (at_ + n < l.size && (static_cast<unsigned char>(text_[begin + n]) & 0xC0) == 0x80) ++n;
    for (std::size_t k = 0; k < n; ++k) {
      ++at_;
    }
    ++column_;
    return text_.substr(begin, n);
  }
  // Moves over the bytes up to the first one in stop (or the line's end), returning them.
  std::string_view TakeRun(const std::array<bool, 256>& stop) {
    const Line& l = lines_[line_];
    const std::size_t begin = at_;
    for (; at_ < l.size; ++at_) {
      const auto c = static_cast<unsigned char>(text_[l.offset + at_]);
      if (stop[c]) break;
      column_ += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    return text_.substr(l.offset + begin, at_ - begin);
  }
  void SkipBlanks() {
    while (!AtEnd() && (IsBlankChar(Peek()) || Peek() == '\n')) Step();
  }
  CsvPosition Where() const {
    if (line_ >= lines_.size()) return {lines_.back().number, column_};
    return {lines_[line_].number, column_};
  }

 private:
  std::string_view text_;
  const std::vector<Line>& lines_;
  std::size_t line_ = 0;
  std::size_t at_ = 0;
  int column_ = 1;
};

// Reads text up to the first unescaped character of stops (a ':' only as "::", a '#' as one or
// as "####"), or the block's end; escapes become their characters, line ends one blank (the
// blanks at the next line's start dropped). Trimmed.
SourceText ReadText(BlockCursor& c, std::string_view stops) {
  std::array<bool, 256> stop{};
  for (const char ch : stops) stop[static_cast<unsigned char>(ch)] = true;
  stop['\\'] = true;
  SourceText out;
  bool contiguous = false;  // the last character came right before this one in the file
  bool pendingBlank = false;
  // piece: the file's own bytes unless it is an escape's character.
  auto put = [&](std::string_view piece, CsvPosition where, bool joined, bool fromFile) {
    if (pendingBlank && !out.empty()) out.Extend(" ");
    pendingBlank = false;
    if (joined && contiguous) {
      out.Extend(piece);
    } else if (fromFile) {
      out.AppendFromFile(piece, where);
    } else {
      out.Append(piece, where);
    }
  };
  while (!c.AtEnd()) {
    const char ch = c.Peek();
    if (ch == '\n') {
      c.Step();
      while (!c.AtEnd() && IsBlankChar(c.Peek())) c.Step();
      pendingBlank = true;
      contiguous = false;
      continue;
    }
    if (ch == '\\' && kEscapable.find(c.Peek(1)) != std::string_view::npos) {
      const CsvPosition where = c.Where();
      const char escaped = c.Peek(1);
      c.Skip(2);
      put(escaped == 'n' ? std::string_view("\n") : std::string_view(&escaped, 1), where, false,
          false);
      contiguous = false;
      continue;
    }
    const bool stops_here = stop[static_cast<unsigned char>(ch)];
    if (stops_here && ch != '\\' && (ch != ':' || c.Peek(1) == ':')) break;
    const CsvPosition where = c.Where();
    const bool wasContiguous = contiguous;
    // A lone ':' or a backslash that escapes nothing is text; the rest is taken a run at a time.
    put(stops_here ? c.TakeCharacter() : c.TakeRun(stop), where, wasContiguous, true);
    contiguous = true;
  }
  out.Trim();
  return out;
}

// The question in one block of lines (comments dropped, a category line taken off).
ImportedQuestion ReadQuestion(std::string_view text, const std::vector<Line>& lines) {
  ImportedQuestion q;
  BlockCursor c(text, lines);
  c.SkipBlanks();
  q.where = c.Where();
  q.offset = lines.front().offset;
  auto refuse = [&](CsvPosition where, std::string why) {
    if (q.refusal.empty()) {
      q.refusal = std::move(why);
      q.refusalAt = where;
    }
  };
  if (c.LooksAt("::")) {
    const CsvPosition at = c.Where();
    c.Skip(2);
    const SourceText name = ReadText(c, ":");
    if (!c.LooksAt("::")) {
      refuse(at, "the question's name, opened by \"::\", is not closed by \"::\"");
      return q;
    }
    c.Skip(2);
    q.named = QuestionNumber(name.text());
  }
  c.SkipBlanks();
  bool html = false;
  for (const std::string_view f : kFormats) {
    if (c.LooksAt(f)) {
      html = f == "[html]";
      c.Skip(f.size());
      break;
    }
  }
  q.text = ReadText(c, "{");
  if (c.AtEnd()) {
    refuse(q.where,
           "a description (no answers in braces): the quiz asks only multiple choice with five "
           "answers, one right");
    return q;
  }
  const CsvPosition open = c.Where();
  q.answersAt = open;
  c.Step();
  c.SkipBlanks();
  // kind with its article: "an essay".
  const auto refuseKind = [&](const std::string& kind) {
    refuse(q.where, kind +
                        " question: the quiz asks only multiple choice with five answers, one "
                        "right");
  };
  // The kinds told by the block's start: an essay, a number, true or false.
  if (c.Peek() == '}') {
    refuseKind("an essay");
  } else if (c.Peek() == '#' && !c.LooksAt("####")) {
    refuseKind("a numerical");
  } else {
    std::string word;
    for (std::size_t k = 0; std::isalpha(static_cast<unsigned char>(c.Peek(k))); ++k)
      word += c.Peek(k);
    const char after = c.Peek(word.size());
    if ((word == "T" || word == "TRUE" || word == "F" || word == "FALSE") &&
        (after == '}' || after == '#' || after == '\n' || IsBlankChar(after))) {
      refuseKind("a true/false");
    }
  }
  bool wrongs = false;
  bool matching = true;
  bool closed = false;
  while (!c.AtEnd()) {
    c.SkipBlanks();
    const char ch = c.Peek();
    if (ch == '}') {
      c.Step();
      closed = true;
      break;
    }
    if (c.LooksAt("####")) {
      c.Skip(4);
      q.note = ReadText(c, "}");
      continue;
    }
    if (ch == '#') {  // an answer's own feedback: the quiz has no place for it
      c.Step();
      ReadText(c, "=~}#");
      continue;
    }
    if (ch != '=' && ch != '~') {
      const CsvPosition at = c.Where();
      ReadText(c, "=~}#");
      if (q.refusal.empty()) {
        q.faults.push_back(
            {at,
             "text in the answers' braces before the first \"=\" or \"~\" (a \"{\" meant as "
             "text is written \\{)"});
      }
      continue;
    }
    ImportedAnswer a;
    a.where = c.Where();
    c.Step();
    a.weight = ch == '=' ? 100 : 0;
    wrongs = wrongs || ch == '~';
    if (c.Peek() == '%') {
      std::size_t k = 1;
      std::string number;
      while (std::string_view("0123456789.-").find(c.Peek(k)) != std::string_view::npos)
        number += c.Peek(k++);
      if (c.Peek(k) == '%' && !number.empty()) {
        a.weight = std::strtod(number.c_str(), nullptr);
        c.Skip(k + 1);
      }
    }
    a.text = ReadText(c, "=~}#");
    if (ch != '=' || a.text.text().find("->") == std::string::npos) matching = false;
    q.answers.push_back(std::move(a));
  }
  if (!closed) {
    refuse(open, "the answers' braces opened here are not closed by \"}\"");
    return q;
  }
  if (!q.answers.empty() && matching) refuseKind("a matching");
  if (!q.answers.empty() && !wrongs) refuseKind("a short-answer");
  if (q.answers.empty()) refuseKind("an essay");
  // Text after the braces: a missing-word question, its answers in the blank.
  SourceText after = ReadText(c, "");
  if (!after.empty()) {
    q.text.Extend(" _____ ");
    q.text.Append(after.text(), after.PositionAt(0));
  }
  if (html) {
    q.text = PlainOfHtml(q.text, q.faults);
    for (ImportedAnswer& a : q.answers) a.text = PlainOfHtml(a.text, q.faults);
    q.note = PlainOfHtml(q.note, q.faults);
  }
  return q;
}

bool IsBlankLine(std::string_view line) {
  return TrimmedView(line).empty();
}

}  // namespace

void ScanGift(std::string_view text, const QuestionSink& question, const FaultSink& fault,
              std::size_t from) {
  (void)fault;
  const bool one = from != kWholeFile;
  std::size_t at = one ? from : 0;
  if (!one && text.starts_with("\xEF\xBB\xBF")) at = 3;
  int number = 1;
  std::string category;
  std::vector<Line> block;
  auto finish = [&] {
    if (block.empty()) return;
    ImportedQuestion q = ReadQuestion(text, block);
    q.category = category;
    question(std::move(q));
    block.clear();
  };
  while (at <= text.size()) {
    if (at == text.size() && !text.empty() && text.back() == '\n') break;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::size_t size = end - at;
    if (size > 0 && text[at + size - 1] == '\r') --size;
    const std::string_view line = text.substr(at, size);
    const std::string_view trimmed = TrimmedView(line);
    if (IsBlankLine(line)) {
      const bool had = !block.empty();
      finish();
      if (one && had) return;
    } else if (trimmed.starts_with("//")) {
      // a comment line
    } else if (trimmed.starts_with("$CATEGORY:")) {
      finish();
      if (one) return;
      category = std::string(TrimmedView(trimmed.substr(10)));
    } else {
      block.push_back({at, size, number});
    }
    ++number;
    if (end == text.size()) break;
    at = end + 1;
  }
  finish();
}

namespace {

// Text with GIFT's special characters escaped.
void AppendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == '~' || c == '=' || c == '#' || c == '{' || c == '}' || c == ':' || c == '\\') {
      out += '\\';
    }
    out += c;
  }
}

void SortByNumber(std::vector<StoredRow>& rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) {
    return QuestionNumber(a[0]) < QuestionNumber(b[0]);
  });
}

}  // namespace

std::string WriteGift(std::vector<StoredRow> rows, const BankNotes& notes) {
  SortByNumber(rows);
  std::string out =
      "// A question bank of Myolex (myolex-bank export --to gift): each question is named by "
      "its\n// number, its teaching note is its general feedback (####).\n";
  std::optional<BankArea> area;
  for (const StoredRow& row : rows) {
    const int number = QuestionNumber(row[0]);
    if (const BankArea here = AreaOfNumber(number); here != area) {
      area = here;
      out += "\n$CATEGORY: " + CategoryOfArea(here) + "\n";
    }
    out += "\n::";
    AppendEscaped(out, row[0]);
    out += "::";
    AppendEscaped(out, row[1]);
    out += " {\n";
    for (std::size_t k = 2; k < row.size(); ++k) {
      const bool right = !row[k].empty() && row[k][0] == '*';
      const std::string_view answer =
          right ? std::string_view(row[k]).substr(1) : std::string_view(row[k]);
      out += right ? "\t=" : "\t~";
      // A text that starts with "%" would read as a weight: the weight is written first.
      if (answer.starts_with('%')) out += right ? "%100%" : "%0%";
      AppendEscaped(out, answer);
      out += '\n';
    }
    if (const auto note = notes.find(row[0]); note != notes.end()) {
      out += "\t####";
      AppendEscaped(out, note->second);
      out += '\n';
    }
    out += "}\n";
  }
  return out;
}

}  // namespace myolex
