// The bank's CSV form: reader, content checks and canonical writer.
#include "bank/csv.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "bank/byte_set.h"
#include "bank/plain.h"
#include "text/cp437.h"

namespace myolex {

namespace {

// The bytes that end a run of a field's text.
constexpr auto kQuotedStops = ByteSet("\"\r\n");  // inside quotes
constexpr auto kPlainStops = ByteSet(",\"\r\n");  // a field without quotes
constexpr auto kRestStops = ByteSet(",\r\n");     // after a fault, to the field's end

bool IsContinuation(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Moves pos over byte text[i]: a line end starts a new line (CRLF counts once), a character
// (the first byte of its UTF-8 form) takes one column.
void Advance(std::string_view text, std::size_t i, CsvPosition& pos) {
  const unsigned char c = static_cast<unsigned char>(text[i]);
  if (c == '\r') {
    if (i + 1 < text.size() && text[i + 1] == '\n') return;
    ++pos.line;
    pos.column = 1;
  } else if (c == '\n') {
    ++pos.line;
    pos.column = 1;
  } else if (!IsContinuation(c)) {
    ++pos.column;
  }
}

std::string CodePointText(char32_t cp) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
  return buf;
}

bool IsBlank(std::string_view s) {
  return s.find_first_not_of(' ') == std::string_view::npos;
}

std::string Name(int column) {
  return std::string(kColumnNames[static_cast<std::size_t>(column)]);
}

// The position in text of byte end, walked from pos at byte begin.
CsvPosition PositionAt(std::string_view text, std::size_t begin, std::size_t end, CsvPosition pos) {
  for (std::size_t i = begin; i < end && i < text.size(); ++i) Advance(text, i, pos);
  return pos;
}

// A first line with no comma and its cells separated by ';' or tabs instead: six separators or
// more (seven cells), or "QNUM" (perhaps quoted) and a separator.
std::optional<BankFault> SeparatorFault(std::string_view text) {
  const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
  if (line.find(',') != std::string_view::npos) return std::nullopt;
  for (const char sep : {';', '\t'}) {
    const auto count = std::count(line.begin(), line.end(), sep);
    const bool named = line.substr(0, 5) == std::string("QNUM") + sep ||
                       line.substr(0, 7) == std::string("\"QNUM\"") + sep;
    if (count >= 6 || (count >= 1 && named)) {
      return BankFault{{},
                       sep == ';' ? "the file uses ';' between cells: save it as CSV with commas "
                                    "(LibreOffice: Edit filter settings, Field delimiter ','; "
                                    "Excel takes ';' from the system's list separator: set that "
                                    "to ',' in the region settings, or save from Google Sheets)"
                                  : "the file uses tabs between cells: save it as CSV with commas "
                                    "(LibreOffice: Edit filter settings, Field delimiter ','; "
                                    "Excel: CSV UTF-8 (Comma delimited), not Unicode Text)"};
    }
  }
  return std::nullopt;
}

// Drops the empty cells after the seventh.
void DropTrailingEmptyCells(CsvRecord& record) {
  while (record.fields.size() > kColumnNames.size() && record.fields.back().text.empty()) {
    record.fields.pop_back();
  }
}

bool AllCellsEmpty(const CsvRecord& record) {
  return std::all_of(record.fields.begin(), record.fields.end(),
                     [](const CsvField& f) { return f.text.empty(); });
}

// The fault of a header that is not exactly kBankHeader or kBankNoteHeader, at the first cell
// that differs; notes says the header names the NOTE column.
std::optional<BankFault> HeaderFault(const CsvRecord& header, bool& notes) {
  const std::string must = "the header must be exactly \"" + std::string(kBankHeader) + "\": ";
  const std::size_t n = kColumnNames.size();
  notes = false;
  for (std::size_t k = 0; k < n && k < header.fields.size(); ++k) {
    const CsvField& cell = header.fields[k];
    if (cell.text != kColumnNames[k]) {
      return BankFault{cell.where, must + "cell " + std::to_string(k + 1) + " is \"" +
                                       VisibleText(cell.text) + "\", not \"" +
                                       std::string(kColumnNames[k]) + "\""};
    }
  }
  if (header.fields.size() < n) {
    const std::size_t k = header.fields.size();
    return BankFault{header.where, must + "cell " + std::to_string(k + 1) + ", \"" +
                                       std::string(kColumnNames[k]) + "\", is missing"};
  }
  if (header.fields.size() > n && header.fields[n].text == "NOTE") {
    notes = true;
    if (header.fields.size() == n + 1) return std::nullopt;
    const CsvField& cell = header.fields[n + 1];
    return BankFault{cell.where, "the header must be exactly \"" + std::string(kBankNoteHeader) +
                                     "\": cell " + std::to_string(n + 2) + ", \"" +
                                     VisibleText(cell.text) + "\", is one too many"};
  }
  if (header.fields.size() > n) {
    const CsvField& cell = header.fields[n];
    return BankFault{cell.where, must + "cell " + std::to_string(n + 1) + ", \"" +
                                     VisibleText(cell.text) + "\", is one too many"};
  }
  return std::nullopt;
}

}  // namespace

// A file that is plainly not CSV in UTF-8: an SQLite database (a question bank given where its
// spreadsheet belongs), UTF-16 (by its byte-order mark, or the NUL bytes beside
// the ASCII of the header), or Windows-1252 (bytes that are not UTF-8 but are all defined in
// Windows-1252, and no character of more than one UTF-8 byte anywhere).
std::optional<BankFault> EncodingFault(std::string_view text) {
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  if (text.starts_with(std::string_view("SQLite format 3\0", 16))) {
    return BankFault{{},
                     "the file is an SQLite database, not a CSV file (myolex-bank export writes a "
                     "question database as CSV)"};
  }
  const bool utf16Mark = text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF";
  const bool utf16Nuls =
      text.size() >= 4 &&
      ((text[0] != '\0' && text[1] == '\0' && text[2] != '\0' && text[3] == '\0') ||
       (text[0] == '\0' && text[1] != '\0' && text[2] == '\0' && text[3] != '\0'));
  if (utf16Mark || utf16Nuls) {
    return BankFault{{},
                     "the file is in UTF-16: save as CSV UTF-8 (LibreOffice: Text CSV, Edit filter "
                     "settings, Character set Unicode (UTF-8); Excel: CSV UTF-8 (Comma delimited), "
                     "not Unicode Text)"};
  }
  std::optional<std::size_t> firstBad;
  for (std::size_t i = 0; i < text.size();) {
    // ASCII eight bytes at a time.
    std::uint64_t word = 0;
    if (i + 8 <= text.size() && (std::memcpy(&word, text.data() + i, 8), (word & kHighBits) == 0)) {
      i += 8;
      continue;
    }
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Step step = DecodeUtf8(text, i);
    if (step.code) {
      if (*step.code >= 0x80) return std::nullopt;  // real UTF-8: its faults are the cells'
    } else {
      for (std::size_t k = i; k < i + step.length; ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        // The five bytes Windows-1252 leaves undefined.
        if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return std::nullopt;
      }
      if (!firstBad) firstBad = i;
    }
    i += step.length;
  }
  if (!firstBad) return std::nullopt;
  return BankFault{PositionAt(text, 0, *firstBad, {}),
                   "the file looks like Windows-1252: save as CSV UTF-8 (LibreOffice: File > "
                   "Save As, Text CSV, Edit filter settings, Character set Unicode (UTF-8); "
                   "Excel: CSV UTF-8 (Comma delimited), not CSV (Comma delimited)), or convert it "
                   "with iconv -f WINDOWS-1252 -t UTF-8"};
}

CsvBank ReadCsv(std::string_view text) {
  CsvBank bank;
  const std::size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  if (auto fault = EncodingFault(text)) {
    bank.faults.push_back(std::move(*fault));
    return bank;
  }
  if (auto fault = SeparatorFault(text.substr(start))) {
    bank.faults.push_back(std::move(*fault));
    return bank;
  }
  CsvReader reader(text);
  for (CsvRecord record; reader.Next(record, bank.faults);)
    bank.records.push_back(std::move(record));
  if (bank.records.empty()) {
    bank.faults.push_back({reader.Position(), "no header: the header must be exactly \"" +
                                                  std::string(kBankHeader) + "\""});
    return bank;
  }
  bool notes = false;
  if (auto fault = HeaderFault(bank.records.front(), notes)) {
    bank.faults.push_back(std::move(*fault));
  }
  bank.records.erase(bank.records.begin());
  return bank;
}

CsvReader::CsvReader(std::string_view text) : text_(text) {
  if (text.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;  // a byte-order mark takes no column
}

CsvReader::CsvReader(std::string_view text, std::size_t at, CsvPosition where)
    : text_(text), at_(at), pos_(where) {}

void CsvReader::Step() {
  Advance(text_, at_, pos_);
  ++at_;
}

bool CsvReader::AtLineEnd() const {
  return at_ < text_.size() && (text_[at_] == '\r' || text_[at_] == '\n');
}

void CsvReader::ReadField(CsvField& field, std::vector<BankFault>& faults) {
  field.where = pos_;
  field.rawBegin = at_;
  // The bytes up to the next of stops, taken in one piece.
  auto takeRun = [&](const std::array<bool, 256>& stop) {
    std::size_t end = at_;
    int columns = 0;
    for (; end < text_.size(); ++end) {
      const auto c = static_cast<unsigned char>(text_[end]);
      if (stop[c]) break;
      columns += !IsContinuation(c);
    }
    field.text.append(text_.data() + at_, end - at_);
    at_ = end;
    pos_.column += columns;
  };
  if (at_ < text_.size() && text_[at_] == '"') {
    field.quoted = true;
    Step();
    bool closed = false;
    while (at_ < text_.size()) {
      takeRun(kQuotedStops);
      if (at_ >= text_.size()) break;
      if (text_[at_] != '"') {  // a line break inside the field
        field.text += text_[at_];
        Step();
        continue;
      }
      if (at_ + 1 < text_.size() && text_[at_ + 1] == '"') {
        field.text += '"';
        Step();
        Step();
        continue;
      }
      Step();
      closed = true;
      break;
    }
    if (!closed) {
      faults.push_back({field.where, "the quoted field is not closed"});
    } else if (at_ < text_.size() && text_[at_] != ',' && !AtLineEnd()) {
      faults.push_back({pos_, "text after the closing quote of a field"});
      takeRun(kRestStops);
    }
    return;
  }
  takeRun(kPlainStops);
  if (at_ < text_.size() && text_[at_] == '"') {
    faults.push_back({pos_, "a quote inside a field that does not start with one"});
    takeRun(kRestStops);
  }
}

bool CsvReader::Next(CsvRecord& record, std::vector<BankFault>& faults) {
  while (at_ < text_.size()) {
    record.fields.clear();
    record.where = pos_;
    for (;;) {
      ReadField(record.fields.emplace_back(), faults);
      if (at_ < text_.size() && text_[at_] == ',') {
        Step();
        continue;
      }
      break;
    }
    if (AtLineEnd()) {
      if (text_[at_] == '\r' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') Step();
      Step();
    }
    // Empty lines and spreadsheet rows of empty cells (",,,,,,") hold no question.
    if (AllCellsEmpty(record)) continue;
    DropTrailingEmptyCells(record);
    return true;
  }
  return false;
}

FieldPositions::FieldPositions(std::string_view text, const CsvField& field)
    : text_(text), field_(&field) {
  Start();
}

void FieldPositions::Start() {
  pos_ = field_->where;
  raw_ = field_->rawBegin;
  decoded_ = 0;
  inQuotes_ = field_->quoted;
  if (inQuotes_) {
    Step();
    PassClosingQuote();
  }
}

void FieldPositions::Step() {
  if (raw_ < text_.size()) Advance(text_, raw_, pos_);
  ++raw_;
}

// At the closing quote (a quote not doubled) the quoted text ends; the text after it, if any,
// is the field's next character.
void FieldPositions::PassClosingQuote() {
  if (!inQuotes_ || raw_ >= text_.size() || text_[raw_] != '"') return;
  if (raw_ + 1 < text_.size() && text_[raw_ + 1] == '"') return;  // a doubled quote
  inQuotes_ = false;
  if (raw_ + 1 < text_.size() && text_[raw_ + 1] != ',' && text_[raw_ + 1] != '\r' &&
      text_[raw_ + 1] != '\n') {
    Step();
  }
}

CsvPosition FieldPositions::At(std::size_t offset) {
  if (offset < decoded_) Start();
  for (; decoded_ < offset && raw_ < text_.size(); ++decoded_) {
    if (inQuotes_ && text_[raw_] == '"') Step();  // the first quote of a doubled pair
    Step();
    PassClosingQuote();
  }
  return pos_;
}

int QuestionNumber(std::string_view qnum) {
  if (qnum.size() < 2 || qnum.size() > 5 || qnum[0] != '#' || qnum[1] == '0') return 0;
  int n = 0;
  for (char c : qnum.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

namespace {

// What to do about a character code page 437 lacks, cp, whose text goes on at byte next: its
// plain replacement, or for the first character of UTF-8 read as Windows-1252 ("Ã©" for "é") how
// to read it as UTF-8.
std::string CharacterHint(std::string_view text, std::size_t next, char32_t cp) {
  if (const std::string_view plain = PlainFor(cp); !plain.empty()) {
    return ": write " + std::string(plain) + " instead (--plain-punctuation replaces it)";
  }
  if ((cp == 0xC2 || cp == 0xC3) && next < text.size()) {
    const Utf8Step after = DecodeUtf8(text, next);
    if (after.code && *after.code >= 0x80) {
      return " (UTF-8 read as Windows-1252, as in \"calcan\xC3\x83\xC2\xA9us\": open the "
             "CSV again with the character set Unicode (UTF-8), or export the bank with --bom)";
    }
  }
  return {};
}

// The character checks of one cell: valid UTF-8, no control character or line break, present
// in CP437, and (when widthFault) no more than width characters. Appends to faults, the column
// and offsets of each fault given by column.
void CheckCharacters(std::string_view text, int column, const std::string& name, int width,
                     bool widthFault, std::vector<RowFault>& faults) {
  const int c = column;
  // A fault that repeats in a column (a line break on every line a stray quote took in) is
  // reported once, at its first place, with the number of times it occurs. Keyed by the
  // character at fault (kMalformed for bytes that are not UTF-8), so a repeat costs no text.
  constexpr char32_t kMalformed = 0xFFFFFFFF;
  std::map<char32_t, std::pair<std::size_t, std::size_t>> seen;  // -> (fault index, count)
  auto report = [&](char32_t key, std::size_t at, const auto& what) {
    const auto [it, fresh] = seen.try_emplace(key, faults.size(), 0);
    if (fresh) faults.push_back({c, at, what()});
    ++it->second.second;
  };
  int chars = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0x20 && lead < 0x7F && chars != width) {  // printable ASCII, within the width
      ++chars;
      ++i;
      continue;
    }
    const Utf8Step step = lead < 0x80 ? Utf8Step{char32_t{lead}, 1} : DecodeUtf8(text, i);
    if (!step.code) {
      report(kMalformed, i, [&] { return "malformed UTF-8 in " + name; });
      i += step.length;
      ++chars;
      continue;
    }
    const char32_t cp = *step.code;
    const std::size_t len = step.length;
    if (cp == '\r' || cp == '\n') {
      report('\n', i, [&] { return "a line break inside " + name; });
    } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) {
      report(cp, i, [&] { return "control character " + CodePointText(cp) + " in " + name; });
    } else if (cp >= 0x80 && !UnicodeToCp437(cp)) {
      report(cp, i, [&] {
        return "\"" + std::string(text.substr(i, len)) + "\" (" + CodePointText(cp) + ") in " +
               name + " is not in code page 437" + CharacterHint(text, i + len, cp);
      });
    }
    ++chars;
    if (chars == width + 1 && widthFault) {
      faults.push_back(
          {c, i, name + " is wider than its column of " + std::to_string(width) + " characters"});
    }
    i += len;
  }
  for (const auto& [key, place] : seen) {
    if (place.second > 1)
      faults[place.first].what += " (" + std::to_string(place.second) + " in all)";
  }
}

// The byte offset in utf8 of its character number index (its size when it has fewer).
std::size_t ByteOfCharacter(std::string_view utf8, std::size_t index) {
  std::size_t i = 0;
  for (; i < utf8.size() && index > 0; --index) i += DecodeUtf8(utf8, i).length;
  return i;
}

}  // namespace

std::vector<RowFault> CheckRow(const StoredRow& row) {
  std::vector<RowFault> faults;
  for (int c = 0; c < 7; ++c) {
    CheckCharacters(row[static_cast<std::size_t>(c)], c, Name(c),
                    kColumnWidths[static_cast<std::size_t>(c)], c != 0, faults);
  }

  const std::string& qnum = row[0];
  if (qnum.empty()) {
    faults.push_back({0, 0, "QNUM is empty"});
  } else if (QuestionNumber(qnum) == 0) {
    faults.push_back({0, 0,
                      "QNUM \"" + VisibleText(qnum) +
                          "\" is not \"#\" and a number 1-9999 without leading zeros"});
  }
  if (IsBlank(row[1])) faults.push_back({1, 0, "the question is empty"});

  std::vector<int> marked;
  for (int a = 2; a < 7; ++a) {
    const std::string& answer = row[static_cast<std::size_t>(a)];
    if (IsBlank(answer)) {
      faults.push_back({a, 0, Name(a) + " is empty"});
    } else if (answer[0] == '*') {
      marked.push_back(a);
      if (IsBlank(std::string_view(answer).substr(1))) {
        faults.push_back({a, 0, Name(a) + " is empty after its \"*\""});
      }
    }
  }
  if (marked.empty()) {
    faults.push_back({-1, 0, "no answer is marked \"*\"; exactly one must be"});
  } else if (marked.size() > 1) {
    std::string names;
    for (int a : marked) names += (names.empty() ? "" : ", ") + Name(a);
    faults.push_back({marked[1], 0,
                      std::to_string(marked.size()) + " answers are marked \"*\" (" + names +
                          "); exactly one must be"});
  }
  std::stable_sort(faults.begin(), faults.end(), [](const RowFault& a, const RowFault& b) {
    return std::tie(a.column, a.offset) < std::tie(b.column, b.offset);
  });
  return faults;
}

std::vector<RowFault> CheckNote(std::string_view note) {
  std::vector<RowFault> faults;
  if (note.empty()) return faults;
  CheckCharacters(note, kNoteColumn, "NOTE", kNoteWidth, true, faults);
  if (!faults.empty()) return faults;
  const std::string cp437 = Utf8ToCp437(note);
  const std::vector<std::string_view> rows = WrapNote(cp437);
  if (rows.empty()) {
    faults.push_back({kNoteColumn, 0, "NOTE holds only blanks (leave it empty for no note)"});
  } else if (rows.size() > static_cast<std::size_t>(kNoteRows)) {
    const auto third = static_cast<std::size_t>(rows[kNoteRows].data() - cp437.data());
    faults.push_back({kNoteColumn, ByteOfCharacter(note, third),
                      "NOTE does not fit two rows of 80 characters wrapped at its blanks; "
                      "this word would start a third"});
  }
  return faults;
}

std::vector<RowFault> BankRowChecker::Check(
    const StoredRow& row, std::size_t tag, const std::function<std::string(std::size_t)>& rowName) {
  std::vector<RowFault> faults = CheckRow(row);
  if (const int number = QuestionNumber(row[0]); number != 0) {
    if (first_.empty()) first_.assign(10000, 0);
    std::size_t& first = first_[static_cast<std::size_t>(number)];
    if (first == 0) {
      first = tag + 1;
    } else {
      faults.insert(faults.begin(),
                    {0, 0, "duplicate QNUM \"" + row[0] + "\", first " + rowName(first - 1)});
    }
  }
  return faults;
}

void CheckBankRows(const std::vector<StoredRow>& rows,
                   const std::function<std::string(std::size_t)>& rowName,
                   const std::function<void(std::size_t, const RowFault&)>& report) {
  BankRowChecker checker;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (const RowFault& f : checker.Check(rows[r], r, rowName)) report(r, f);
  }
}

bool ScanBankCsv(std::string_view text, const std::function<void(BankFault&&)>& fault,
                 const std::function<void(StoredRow&&, const CsvRecord&)>& row,
                 PlainCounts* plain) {
  const std::size_t start = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  if (auto f = EncodingFault(text)) {
    fault(std::move(*f));
    return false;
  }
  if (auto f = SeparatorFault(text.substr(start))) {
    fault(std::move(*f));
    return false;
  }
  bool notes = false;  // the header names the NOTE column
  CsvReader reader(text);
  BankRowChecker checker;
  CsvRecord record;
  std::vector<BankFault> faults;  // the faults of one record: they are sorted among themselves
  bool header = true;
  auto lineName = [](std::size_t line) { return "on line " + std::to_string(line); };
  auto flush = [&] {
    std::stable_sort(faults.begin(), faults.end(), [](const BankFault& a, const BankFault& b) {
      return std::tie(a.where.line, a.where.column) < std::tie(b.where.line, b.where.column);
    });
    for (BankFault& f : faults) fault(std::move(f));
    faults.clear();
  };
  while (reader.Next(record, faults)) {
    if (header) {
      header = false;
      if (auto f = HeaderFault(record, notes)) faults.push_back(std::move(*f));
      flush();
      continue;
    }
    // With the NOTE column, an empty note at the row's end is one of its empty trailing cells.
    const std::size_t columns = kColumnNames.size() + (notes ? 1 : 0);
    if (record.fields.size() != columns &&
        !(notes && record.fields.size() == kColumnNames.size())) {
      faults.push_back({record.where, std::to_string(record.fields.size()) + " fields, expected " +
                                          std::to_string(columns)});
      flush();
      continue;
    }
    // With plain punctuation, each field's shifts map offsets of its new text to the old.
    std::vector<std::vector<PlainShift>> shifts;
    if (plain != nullptr) {
      shifts.resize(record.fields.size());
      for (std::size_t k = 0; k < record.fields.size(); ++k)
        MakePlain(record.fields[k].text, plain, &shifts[k]);
    }
    StoredRow cells;
    for (std::size_t k = 0; k < cells.size(); ++k) cells[k] = std::move(record.fields[k].text);
    std::vector<RowFault> rowFaults =
        checker.Check(cells, static_cast<std::size_t>(record.where.line), lineName);
    for (RowFault& f : CheckNote(NoteOf(record))) rowFaults.push_back(std::move(f));
    if (!rowFaults.empty()) {
      // A row's faults come by column and offset: one walk over each field places them all.
      std::vector<FieldPositions> walkers;
      for (const CsvField& field : record.fields) walkers.emplace_back(text, field);
      for (const RowFault& f : rowFaults) {
        const auto k = static_cast<std::size_t>(f.column);
        const CsvPosition where =
            f.column < 0
                ? record.where
                : walkers[k].At(shifts.empty() ? f.offset : OffsetBeforePlain(shifts[k], f.offset));
        faults.push_back({where, f.what});
      }
    }
    flush();
    row(std::move(cells), record);
  }
  flush();  // those of the rows of empty cells at the end
  if (header) {
    fault({reader.Position(),
           "no header: the header must be exactly \"" + std::string(kBankHeader) + "\""});
  }
  return notes;
}

std::string_view NoteOf(const CsvRecord& record) {
  return record.fields.size() > kNoteColumn ? std::string_view(record.fields[kNoteColumn].text)
                                            : std::string_view();
}

CsvCheck ParseBankCsv(std::string_view text, PlainCounts* plain) {
  CsvCheck result;
  result.noteColumn = ScanBankCsv(
      text, [&](BankFault&& f) { result.faults.push_back(std::move(f)); },
      [&](StoredRow&& row, const CsvRecord& record) {
        if (const std::string_view note = NoteOf(record); !note.empty()) {
          result.notes.emplace(row[0], note);
        }
        result.rows.push_back(std::move(row));
      },
      plain);
  return result;
}

namespace {

// Appends field to a canonical CSV: quoted when it must be, and when it begins or ends with a
// blank (kept visible).
void AppendField(std::string& out, std::string_view field) {
  const bool blankEdge = !field.empty() && (field.front() == ' ' || field.back() == ' ');
  if (!blankEdge && field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out += field;
    return;
  }
  out += '"';
  for (char c : field) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
}

}  // namespace

std::string WriteBankCsv(std::vector<StoredRow> rows, const BankNotes& notes) {
  std::stable_sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) {
    int na = QuestionNumber(a[0]);
    int nb = QuestionNumber(b[0]);
    if (na == 0) na = 10000;
    if (nb == 0) nb = 10000;
    return std::tie(na, a[0]) < std::tie(nb, b[0]);
  });
  std::string out(notes.empty() ? kBankHeader : kBankNoteHeader);
  out += '\n';
  for (const StoredRow& row : rows) {
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (k > 0) out += ',';
      AppendField(out, row[k]);
    }
    if (!notes.empty()) {
      out += ',';
      if (const auto note = notes.find(row[0]); note != notes.end()) AppendField(out, note->second);
    }
    out += '\n';
  }
  return out;
}

std::string NumberRanges(std::vector<int> numbers) {
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  std::string text;
  for (std::size_t k = 0; k < numbers.size();) {
    std::size_t end = k;
    while (end + 1 < numbers.size() && numbers[end + 1] == numbers[end] + 1) ++end;
    if (!text.empty()) text += ", ";
    text += std::to_string(numbers[k]);
    if (end > k) text += "-" + std::to_string(numbers[end]);
    k = end + 1;
  }
  return text;
}

}  // namespace myolex
