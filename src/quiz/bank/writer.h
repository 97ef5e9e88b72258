// The only code that creates the question table: the bank tool, the test fixtures, the soak
// run and the benchmarks all write their banks through it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "quiz/bank/store.h"

namespace myolex {

// The bytes of a new database file holding rows (seven UTF-8 columns each, in order, stored as
// given): the table "AnatDat", the rows in their order, then the unique index "Q"; built in
// memory without a journal. On failure (two rows with one number among them) nothing, and
// SQLite's message in error.
std::optional<std::string> BankImage(const std::vector<StoredRow>& rows, std::string& error);

// Writes BankImage(rows) to path, replacing what was there. Nothing on success, else the
// failure: SQLite's message, or the system's when the file cannot be written.
std::optional<std::string> WriteBank(const std::string& path, const std::vector<StoredRow>& rows);

}  // namespace myolex
