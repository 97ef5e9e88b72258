// The bank's CSV form: reader, content checks and canonical writer.
#include "quiz/bank/csv.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <tuple>

#include "console/cp437.h"

namespace myolex {

namespace {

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

}  // namespace

CsvBank ReadCsv(std::string_view text) {
  CsvBank bank;
  std::size_t i = 0;
  CsvPosition pos;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a byte-order mark takes no column

  auto step = [&] {
    Advance(text, i, pos);
    ++i;
  };
  auto atLineEnd = [&] { return i < text.size() && (text[i] == '\r' || text[i] == '\n'); };
  auto skipLineEnd = [&] {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') step();
    step();
  };

  while (i < text.size()) {
    CsvRecord record;
    record.where = pos;
    for (;;) {
      CsvField field;
      field.where = pos;
      field.rawBegin = i;
      if (i < text.size() && text[i] == '"') {
        field.quoted = true;
        step();
        bool closed = false;
        while (i < text.size()) {
          if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
              field.text += '"';
              step();
              step();
              continue;
            }
            step();
            closed = true;
            break;
          }
          field.text += text[i];
          step();
        }
        if (!closed) {
          bank.faults.push_back({field.where, "the quoted field is not closed"});
        } else if (i < text.size() && text[i] != ',' && !atLineEnd()) {
          bank.faults.push_back({pos, "text after the closing quote of a field"});
          while (i < text.size() && text[i] != ',' && !atLineEnd()) {
            field.text += text[i];
            step();
          }
        }
      } else {
        bool quoteReported = false;
        while (i < text.size() && text[i] != ',' && !atLineEnd()) {
          if (text[i] == '"' && !quoteReported) {
            bank.faults.push_back({pos, "a quote inside a field that does not start with one"});
            quoteReported = true;
          }
          field.text += text[i];
          step();
        }
      }
      record.fields.push_back(std::move(field));
      if (i < text.size() && text[i] == ',') {
        step();
        continue;
      }
      break;
    }
    if (atLineEnd()) skipLineEnd();
    const bool emptyLine =
        record.fields.size() == 1 && !record.fields[0].quoted && record.fields[0].text.empty();
    if (!emptyLine) bank.records.push_back(std::move(record));
  }

  const std::string headerFault = "the header must be exactly \"" + std::string(kBankHeader) + "\"";
  if (bank.records.empty()) {
    bank.faults.push_back({pos, "no header: " + headerFault});
    return bank;
  }
  const CsvRecord& header = bank.records.front();
  bool headerOk = header.fields.size() == kColumnNames.size();
  for (std::size_t k = 0; headerOk && k < kColumnNames.size(); ++k) {
    headerOk = header.fields[k].text == kColumnNames[k];
  }
  if (!headerOk) bank.faults.push_back({header.where, headerFault});
  bank.records.erase(bank.records.begin());
  return bank;
}

CsvPosition PositionInField(std::string_view text, const CsvField& field, std::size_t offset) {
  CsvPosition pos = field.where;
  std::size_t r = field.rawBegin;
  auto step = [&] {
    if (r < text.size()) Advance(text, r, pos);
    ++r;
  };
  if (field.quoted) step();
  for (std::size_t decoded = 0; decoded < offset && r < text.size(); ++decoded) {
    if (field.quoted && text[r] == '"') step();  // the first quote of a doubled pair
    step();
  }
  return pos;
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

std::vector<RowFault> CheckRow(const StoredRow& row) {
  std::vector<RowFault> faults;
  for (int c = 0; c < 7; ++c) {
    const std::string& text = row[static_cast<std::size_t>(c)];
    const int width = kColumnWidths[static_cast<std::size_t>(c)];
    int chars = 0;
    for (std::size_t i = 0; i < text.size();) {
      const Utf8Step step = DecodeUtf8(text, i);
      if (!step.code) {
        faults.push_back({c, i, "malformed UTF-8 in " + Name(c)});
        i += step.length;
        ++chars;
        continue;
      }
      const char32_t cp = *step.code;
      const std::size_t len = step.length;
      if (cp == '\r' || cp == '\n') {
        faults.push_back({c, i, "a line break inside " + Name(c)});
      } else if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) {
        faults.push_back({c, i, "control character " + CodePointText(cp) + " in " + Name(c)});
      } else if (!UnicodeToCp437(cp)) {
        faults.push_back({c, i,
                          "\"" + std::string(text.substr(i, len)) + "\" (" + CodePointText(cp) +
                              ") in " + Name(c) + " is not in code page 437"});
      }
      ++chars;
      if (chars == width + 1 && c != 0) {
        faults.push_back(
            {c, i,
             Name(c) + " is wider than its column of " + std::to_string(width) + " characters"});
      }
      i += len;
    }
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

void CheckBankRows(const std::vector<StoredRow>& rows,
                   const std::function<std::string(std::size_t)>& rowName,
                   const std::function<void(std::size_t, const RowFault&)>& report) {
  std::map<int, std::size_t> firstRow;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    std::vector<RowFault> faults = CheckRow(rows[r]);
    const int number = QuestionNumber(rows[r][0]);
    if (number != 0) {
      const auto [it, fresh] = firstRow.emplace(number, r);
      if (!fresh) {
        faults.insert(
            faults.begin(),
            {0, 0, "duplicate QNUM \"" + rows[r][0] + "\", first " + rowName(it->second)});
      }
    }
    for (const RowFault& f : faults) report(r, f);
  }
}

CsvCheck ParseBankCsv(std::string_view text) {
  CsvBank bank = ReadCsv(text);
  CsvCheck result;
  result.faults = std::move(bank.faults);
  std::vector<const CsvRecord*> source;
  for (const CsvRecord& record : bank.records) {
    if (record.fields.size() != kColumnNames.size()) {
      result.faults.push_back({record.where, std::to_string(record.fields.size()) +
                                                 " fields, expected " +
                                                 std::to_string(kColumnNames.size())});
      continue;
    }
    StoredRow& row = result.rows.emplace_back();
    for (std::size_t k = 0; k < row.size(); ++k) row[k] = record.fields[k].text;
    source.push_back(&record);
  }
  CheckBankRows(
      result.rows,
      [&](std::size_t r) { return "on line " + std::to_string(source[r]->where.line); },
      [&](std::size_t r, const RowFault& f) {
        const CsvRecord& record = *source[r];
        const CsvPosition where =
            f.column < 0 ? record.where
                         : PositionInField(text, record.fields[static_cast<std::size_t>(f.column)],
                                           f.offset);
        result.faults.push_back({where, f.what});
      });
  std::stable_sort(
      result.faults.begin(), result.faults.end(), [](const BankFault& a, const BankFault& b) {
        return std::tie(a.where.line, a.where.column) < std::tie(b.where.line, b.where.column);
      });
  return result;
}

std::string WriteBankCsv(std::vector<StoredRow> rows) {
  std::stable_sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) {
    int na = QuestionNumber(a[0]);
    int nb = QuestionNumber(b[0]);
    if (na == 0) na = 10000;
    if (nb == 0) nb = 10000;
    return std::tie(na, a[0]) < std::tie(nb, b[0]);
  });
  std::string out(kBankHeader);
  out += '\n';
  for (const StoredRow& row : rows) {
    for (std::size_t k = 0; k < row.size(); ++k) {
      if (k > 0) out += ',';
      const std::string& field = row[k];
      // Quoted when it must be, and when it begins or ends with a blank (kept visible).
      const bool blankEdge = !field.empty() && (field.front() == ' ' || field.back() == ' ');
      if (!blankEdge && field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        continue;
      }
      out += '"';
      for (char c : field) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
    }
    out += '\n';
  }
  return out;
}

}  // namespace myolex
