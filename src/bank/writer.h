// The only code that creates the question table: the bank tool, the test fixtures, the soak
// run and the benchmarks all write their banks through it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/store.h"
#include "sqlite/sqlite.h"

namespace myolex {

// Writes a new question bank row by row: the table "AnatDat", the rows in the order added, then
// (Finish) the unique index "Q"; one transaction without a journal, so the file is of use only
// once Finish has succeeded. With the first note, the table "Notes" (QNUM, NOTE) is made too,
// one row for each question with a note, and Finish gives it the unique index "NotesQ" on QNUM;
// a bank without notes has no such table. Invariant: db_ is open until Finish, Image or the first
// failure; after a failure error() holds SQLite's message and every later call fails.
class BankWriter {
 public:
  // A new database in path (a new or empty file), or in memory when path is empty.
  explicit BankWriter(const std::string& path);
  ~BankWriter();
  BankWriter(const BankWriter&) = delete;
  BankWriter& operator=(const BankWriter&) = delete;

  // Adds row and, unless it is empty, its note (UTF-8, stored as given).
  bool Add(const StoredRow& row, std::string_view note = {});
  // Creates the index and commits; a file is then closed.
  bool Finish();
  // In memory, after Finish: the database's bytes.
  std::optional<std::string> Image();
  const std::string& error() const { return error_; }

 private:
  bool Fail(int rc);
  void Close();

  sqlite::Connection db_;
  sqlite::Statement insert_;
  sqlite::Statement insertNote_;  // once the table "Notes" is made
  bool inMemory_ = false;
  bool failed_ = false;
  std::string error_;
};

// The bytes of a new database file holding rows (seven UTF-8 columns each, in order, stored as
// given) and the notes of their questions: the table "AnatDat", the rows in their order, then
// the unique index "Q" (and the table "Notes" when there is a note); built in memory without a
// journal. On failure (two rows with one number among them, a note of a QNUM no row has)
// nothing, and the message in error.
std::optional<std::string> BankImage(const std::vector<StoredRow>& rows, std::string& error,
                                     const BankNotes& notes = {});

// Writes BankImage(rows, notes) to path, replacing what was there. Nothing on success, else the
// failure: SQLite's message, or the system's when the file cannot be written.
std::optional<std::string> WriteBank(const std::string& path, const std::vector<StoredRow>& rows,
                                     const BankNotes& notes = {});

}  // namespace myolex
