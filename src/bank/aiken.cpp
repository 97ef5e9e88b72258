// Moodle's Aiken format: the question on a line, its answers on lines "A. " (or "A) ") on, then
// "ANSWER: B"; a blank line between questions. It has no names, categories or feedback.
#include <algorithm>
#include <cctype>

#include "bank/import.h"

namespace myolex {

namespace {

bool IsBlankChar(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && IsBlankChar(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlankChar(s.back())) s.remove_suffix(1);
  return s;
}

// The number of characters (not bytes) of UTF-8 text.
int Characters(std::string_view s) {
  int n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

// The letter of an answer line ("A. text", "B) text"), or 0.
char AnswerLetter(std::string_view line) {
  line = Trimmed(line);
  if (line.size() < 3 || line[0] < 'A' || line[0] > 'Z') return 0;
  if ((line[1] != '.' && line[1] != ')') || !IsBlankChar(line[2])) return 0;
  return line[0];
}

// The letter of a key line ("ANSWER: B"), '?' for a key line without one letter, or 0.
char KeyLetter(std::string_view line) {
  line = Trimmed(line);
  if (!line.starts_with("ANSWER")) return 0;
  std::string_view rest = Trimmed(line.substr(6));
  if (rest.empty() || rest[0] != ':') return 0;
  rest = Trimmed(rest.substr(1));
  if (rest.size() != 1 || !std::isalpha(static_cast<unsigned char>(rest[0]))) return '?';
  return static_cast<char>(std::toupper(static_cast<unsigned char>(rest[0])));
}

}  // namespace

void ScanAiken(std::string_view text, const QuestionSink& question, const FaultSink& fault,
               std::size_t from) {
  const bool one = from != kWholeFile;
  std::size_t at = one ? from : 0;
  if (!one && text.starts_with("\xEF\xBB\xBF")) at = 3;
  int number = 1;
  ImportedQuestion q;
  bool open = false;       // a question has begun
  bool answering = false;  // its answers have begun
  std::string letters;     // of its answers, in order
  auto finish = [&](std::optional<CsvPosition> keyAt, char key) {
    if (!open) return;
    if (!keyAt && q.refusal.empty()) {
      q.refusal = "the question has no \"ANSWER:\" line naming its right answer";
      q.refusalAt = q.where;
    } else if (keyAt && q.refusal.empty()) {
      const std::size_t k = letters.find(key);
      if (key == '?' || k == std::string::npos) {
        q.refusal = "\"ANSWER:\" names no answer of the question (its letters: " + letters + ")";
        q.refusalAt = *keyAt;
      } else {
        q.answers[k].weight = 100;
      }
    }
    question(std::move(q));
    q = ImportedQuestion();
    open = answering = false;
    letters.clear();
  };
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    std::size_t size = end - at;
    if (size > 0 && text[at + size - 1] == '\r') --size;
    const std::string_view line = text.substr(at, size);
    const std::string_view trimmed = Trimmed(line);
    const std::size_t lead = std::min(line.find_first_not_of(" \t\r\f\v"), line.size());
    const CsvPosition where{number, 1 + Characters(line.substr(0, lead))};
    if (trimmed.empty()) {
      if (open) {
        finish(std::nullopt, 0);
        if (one) return;
      }
    } else if (const char key = KeyLetter(trimmed); key != 0 && open) {
      finish(where, key);
      if (one) return;
    } else if (const char letter = AnswerLetter(trimmed); letter != 0 && open) {
      answering = true;
      letters += letter;
      ImportedAnswer a;
      a.where = where;
      a.text.AppendFromFile(trimmed.substr(3), {number, 1 + Characters(line.substr(0, lead + 3))});
      a.text.Trim();
      if (q.answers.empty()) q.answersAt = where;
      q.answers.push_back(std::move(a));
    } else if (!open) {
      open = true;
      q.where = where;
      q.offset = at;
      q.answersAt = where;
      q.text.AppendFromFile(trimmed, where);
    } else if (!answering) {
      q.text.Extend(" ");  // a question on more than one line
      q.text.Append(trimmed, where);
    } else {
      fault({where, "a line that is neither an answer (\"A. \") nor the key (\"ANSWER: A\")"});
    }
    ++number;
    at = end + 1;
  }
  finish(std::nullopt, 0);
}

std::string WriteAiken(std::vector<StoredRow> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) {
    return QuestionNumber(a[0]) < QuestionNumber(b[0]);
  });
  std::string out;
  char key = 'A';
  for (const StoredRow& row : rows) {
    if (!out.empty()) out += '\n';
    out += row[1] + '\n';
    for (std::size_t k = 2; k < row.size(); ++k) {
      const char letter = static_cast<char>('A' + (k - 2));
      const bool right = !row[k].empty() && row[k][0] == '*';
      if (right) key = letter;
      out += std::string(1, letter) + ". " + (right ? row[k].substr(1) : row[k]) + '\n';
    }
    out += std::string("ANSWER: ") + key + '\n';
  }
  return out;
}

}  // namespace myolex
