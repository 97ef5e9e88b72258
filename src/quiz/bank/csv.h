// The question bank as CSV: reading (RFC 4180, UTF-8), the content checks, the canonical writer.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "quiz/bank/store.h"

namespace myolex {

// The header row of a bank CSV.
inline constexpr std::string_view kBankHeader = "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5";

// Where a fault lies: line and column are 1-based; column counts characters, not bytes.
struct CsvPosition {
  int line = 1;
  int column = 1;
};

// One fault of a bank: its position (in a CSV) and what is wrong.
struct BankFault {
  CsvPosition where;
  std::string what;
};

// One field as read from the CSV: its text and where its raw form starts.
struct CsvField {
  std::string text;
  CsvPosition where;         // the first character of the field (its opening quote if quoted)
  std::size_t rawBegin = 0;  // byte offset of that character in the file's text
  bool quoted = false;
};

// One record of the CSV (a row of the bank once it has seven fields).
struct CsvRecord {
  std::vector<CsvField> fields;
  CsvPosition where;
};

// The result of reading a bank CSV: the data rows (header excluded) and the syntax faults.
struct CsvBank {
  std::vector<CsvRecord> records;
  std::vector<BankFault> faults;
};

// Splits text into records. Accepts a leading byte-order mark, CRLF, LF or CR line ends,
// quoted fields with commas, doubled quotes and line breaks; skips empty lines and rows whose
// cells are all empty, and drops empty cells after the seventh (the trailing columns a
// spreadsheet exports). The first record must be exactly the header: a wrong one is reported
// at the first cell that differs. A file in another dialect (cells separated by ';' or tabs,
// UTF-16, Windows-1252) gets one fault that says how to save it instead, and no records.
CsvBank ReadCsv(std::string_view text);

// Positions of byte offsets in one field's decoded text. Asked for offsets in rising order it
// walks the field's raw text once, so the faults of a field cost time linear in its size.
// Invariant: pos_ is the position of raw byte raw_, which is where decoded byte decoded_ starts.
class FieldPositions {
 public:
  FieldPositions(std::string_view text, const CsvField& field);
  // The position of decoded byte offset; an offset below the last one asked starts over.
  CsvPosition At(std::size_t offset);

 private:
  void Start();
  void Step();

  std::string_view text_;
  const CsvField* field_;
  CsvPosition pos_;
  std::size_t raw_ = 0;
  std::size_t decoded_ = 0;
};

// A fault of one row: the column (0-6, or -1 for the row as a whole), the byte offset within
// that column's text (0 for the column's start) and what is wrong.
struct RowFault {
  int column = -1;
  std::size_t offset = 0;
  std::string what;
};

// The content checks of one row of seven UTF-8 columns: characters (valid UTF-8, no control
// character or line break, present in CP437), widths, the QNUM form, no empty question or
// answer, exactly one answer marked "*". Duplicates are left to CheckBankRows.
std::vector<RowFault> CheckRow(const StoredRow& row);

// The question number of a well-formed QNUM ("#" and 1-9999, no leading zeros), else 0.
int QuestionNumber(std::string_view qnum);

// Runs CheckRow on every row and checks that no QNUM repeats; calls report(row index, fault).
// `rowName(i)` names row i in a duplicate's message (e.g. "line 5").
void CheckBankRows(const std::vector<StoredRow>& rows,
                   const std::function<std::string(std::size_t)>& rowName,
                   const std::function<void(std::size_t, const RowFault&)>& report);

// Reads and checks a whole bank CSV: the rows in file order, or the faults in file order.
struct CsvCheck {
  std::vector<StoredRow> rows;
  std::vector<BankFault> faults;
};
CsvCheck ParseBankCsv(std::string_view text);

// The canonical CSV of rows: header, rows in order of question number (rows without a
// well-formed number after them, by QNUM text), LF line ends, no byte-order mark, a field
// quoted only when it holds a comma, a quote or a line break or begins or ends with a blank.
std::string WriteBankCsv(std::vector<StoredRow> rows);

// Numbers as ranges, in rising order: {3, 401, 402, 403} gives "3, 401-403"; "" for none.
std::string NumberRanges(std::vector<int> numbers);

}  // namespace myolex
