// The question bank as CSV: reading (RFC 4180, UTF-8), the content checks, the canonical writer.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/note.h"
#include "bank/plain.h"
#include "bank/store.h"

namespace myolex {

// The header row of a bank CSV, and of one with teaching notes in an eighth column.
inline constexpr std::string_view kBankHeader = "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5";
inline constexpr std::string_view kBankNoteHeader = "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,NOTE";
// The index of the NOTE column among a record's fields (and in a RowFault).
inline constexpr std::size_t kNoteColumn = 7;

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

// A file that is plainly not text in UTF-8: an SQLite database (a question bank given where its
// spreadsheet belongs), UTF-16 or Windows-1252; the one fault that says how to save it instead.
std::optional<BankFault> EncodingFault(std::string_view text);

// Splits text into records. Accepts a leading byte-order mark, CRLF, LF or CR line ends,
// quoted fields with commas, doubled quotes and line breaks; skips empty lines and rows whose
// cells are all empty, and drops empty cells after the seventh (the trailing columns a
// spreadsheet exports). The first record must be exactly the header: a wrong one is reported
// at the first cell that differs. A file in another dialect (cells separated by ';' or tabs,
// UTF-16, Windows-1252) gets one fault that says how to save it instead, and no records.
CsvBank ReadCsv(std::string_view text);

// Reads the records of a CSV one at a time, as ReadCsv splits them (without its checks of the
// file as a whole and of the header). Invariant: at_ and pos_ are the byte and position where
// the next record (or the end) starts.
class CsvReader {
 public:
  // From the start of text (after a byte-order mark), or from a record's first byte.
  explicit CsvReader(std::string_view text);
  CsvReader(std::string_view text, std::size_t at, CsvPosition where);

  // Reads the next record into record; false at the end. Syntax faults of the record (and of
  // the rows of empty cells skipped before it) are appended to faults in file order.
  bool Next(CsvRecord& record, std::vector<BankFault>& faults);
  // Where the text ends, once Next has returned false.
  CsvPosition Position() const { return pos_; }

 private:
  void Step();
  bool AtLineEnd() const;
  void ReadField(CsvField& field, std::vector<BankFault>& faults);

  std::string_view text_;
  std::size_t at_ = 0;
  CsvPosition pos_;
};

// Positions of byte offsets in one field's decoded text. Asked for offsets in rising order it
// walks the field's raw text once, so the faults of a field cost time linear in its size.
// A quoted field's text may go on after its closing quote (a fault, but read as it stands):
// there a quote is one character, not half of a doubled one.
// Invariant: pos_ is the position of raw byte raw_, which is where decoded byte decoded_ starts
// (or the closing quote, when nothing of the field follows it); inQuotes_ says raw_ is inside
// the field's quotes.
class FieldPositions {
 public:
  FieldPositions(std::string_view text, const CsvField& field);
  // The position of decoded byte offset; an offset below the last one asked starts over.
  CsvPosition At(std::size_t offset);

 private:
  void Start();
  void Step();
  void PassClosingQuote();

  std::string_view text_;
  const CsvField* field_;
  CsvPosition pos_;
  std::size_t raw_ = 0;
  std::size_t decoded_ = 0;
  bool inQuotes_ = false;
};

// A fault of one row: the column (0-6, kNoteColumn for the note, or -1 for the row as a whole), the
// byte offset within that column's text (0 for the column's start) and what is wrong.
struct RowFault {
  int column = -1;
  std::size_t offset = 0;
  std::string what;
};

// The content checks of one row of seven UTF-8 columns: characters (valid UTF-8, no control
// character or line break, present in CP437), widths, the QNUM form, no empty question or
// answer, exactly one answer marked "*". Duplicates are left to CheckBankRows.
std::vector<RowFault> CheckRow(const StoredRow& row);

// The checks of one note (UTF-8; empty is no note): the characters as CheckRow checks them, at
// most kNoteWidth of them, not blanks alone, and wrapped by WrapNote at most kNoteRows rows.
std::vector<RowFault> CheckNote(std::string_view note);

// The question number of a well-formed QNUM ("#" and 1-9999, no leading zeros), else 0.
int QuestionNumber(std::string_view qnum);

// The row checks one row at a time, with the check that no QNUM repeats among the rows seen.
// Invariant: first_[n] is 1 + the tag of the first row numbered n seen, or 0.
class BankRowChecker {
 public:
  // CheckRow(row), a repeated number first. tag names this row to later duplicates; `rowName(t)`
  // names the row of tag t in a duplicate's message (e.g. "line 5").
  std::vector<RowFault> Check(const StoredRow& row, std::size_t tag,
                              const std::function<std::string(std::size_t)>& rowName);

 private:
  std::vector<std::size_t> first_;
};

// Runs CheckRow on every row and checks that no QNUM repeats; calls report(row index, fault).
// `rowName(i)` names row i in a duplicate's message (e.g. "line 5").
void CheckBankRows(const std::vector<StoredRow>& rows,
                   const std::function<std::string(std::size_t)>& rowName,
                   const std::function<void(std::size_t, const RowFault&)>& report);

// Reads and checks a whole bank CSV in one pass, keeping nothing of it: fault(f) for every
// fault in file order (by line and column), and row(r, record) for every record of seven
// fields after the header (or of seven or eight under a header with NOTE), in file order, with
// its cells as r (moved out of record's fields; the note stays, see NoteOf). True when the
// header names the NOTE column. Without it, a row is as it always was: a cell after the
// seventh that is not empty is a fault.
// With plain, every typographic character of kPlainReplacements in a cell is replaced (and
// counted there) before the checks, which report the rest where they stand in the file; the
// cells and the note are given replaced.
bool ScanBankCsv(std::string_view text, const std::function<void(BankFault&&)>& fault,
                 const std::function<void(StoredRow&&, const CsvRecord&)>& row,
                 PlainCounts* plain = nullptr);

// The note of a record as ScanBankCsv gives it ("" for none).
std::string_view NoteOf(const CsvRecord& record);

// Reads and checks a whole bank CSV: the rows in file order and their notes, or the faults in
// file order.
struct CsvCheck {
  std::vector<StoredRow> rows;
  std::vector<BankFault> faults;
  BankNotes notes;
  bool noteColumn = false;  // the header names the NOTE column
};
CsvCheck ParseBankCsv(std::string_view text, PlainCounts* plain = nullptr);

// The canonical CSV of rows: header, rows in order of question number (rows without a
// well-formed number after them, by QNUM text), LF line ends, no byte-order mark, a field
// quoted only when it holds a comma, a quote or a line break or begins or ends with a blank.
// The NOTE column is written only when there is a note; a note of a QNUM no row has is left out.
std::string WriteBankCsv(std::vector<StoredRow> rows, const BankNotes& notes = {});

// Numbers as ranges, in rising order: {3, 401, 402, 403} gives "3, 401-403"; "" for none.
std::string NumberRanges(std::vector<int> numbers);

}  // namespace myolex
