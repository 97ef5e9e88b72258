// The only code that creates the question table: the bank tool, the test fixtures, the soak
// run and the benchmarks all write their banks through it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quiz/bank/store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace myolex {

// Writes a new question bank row by row: the table "AnatDat", the rows in the order added, then
// (Finish) the unique index "Q"; one transaction without a journal, so the file is of use only
// once Finish has succeeded. Invariant: db_ is open until Finish, Image or the first failure;
// after a failure error() holds SQLite's message and every later call fails.
class BankWriter {
 public:
  // A new database in path (a new or empty file), or in memory when path is empty.
  explicit BankWriter(const std::string& path);
  ~BankWriter();
  BankWriter(const BankWriter&) = delete;
  BankWriter& operator=(const BankWriter&) = delete;

  bool Add(const StoredRow& row);
  // Creates the index and commits; a file is then closed.
  bool Finish();
  // In memory, after Finish: the database's bytes.
  std::optional<std::string> Image();
  const std::string& error() const { return error_; }

 private:
  bool Fail(int rc);
  void Close();

  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  bool inMemory_ = false;
  bool failed_ = false;
  std::string error_;
};

// The bytes of a new database file holding rows (seven UTF-8 columns each, in order, stored as
// given): the table "AnatDat", the rows in their order, then the unique index "Q"; built in
// memory without a journal. On failure (two rows with one number among them) nothing, and
// SQLite's message in error.
std::optional<std::string> BankImage(const std::vector<StoredRow>& rows, std::string& error);

// Writes BankImage(rows) to path, replacing what was there. Nothing on success, else the
// failure: SQLite's message, or the system's when the file cannot be written.
std::optional<std::string> WriteBank(const std::string& path, const std::vector<StoredRow>& rows);

}  // namespace myolex
