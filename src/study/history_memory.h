// The history's memory table (inside the study library): each question's FSRS memory by its
// identity, kept with every answer so that start-up reads one row per question, never every
// answer.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "sqlite/sqlite.h"
#include "study/study.h"

namespace myolex::study::history_memory {

// The table, for a new history and for the upgrade.
inline constexpr const char* kCreateSql =
    "CREATE TABLE memory(question TEXT PRIMARY KEY, reviews INTEGER NOT NULL,"
    " lapses INTEGER NOT NULL, stability REAL NOT NULL, difficulty REAL NOT NULL,"
    " last INTEGER NOT NULL, due INTEGER NOT NULL) WITHOUT ROWID;";
// One question's memory, and the same written back.
inline constexpr const char* kReadSql =
    "SELECT reviews, lapses, stability, difficulty, last, due FROM memory WHERE question = ?1";
inline constexpr const char* kWriteSql =
    "INSERT OR REPLACE INTO memory(question, reviews, lapses, stability, difficulty, last, due)"
    " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

// The upgrade from the Leitner boxes: the boxes dropped, and each question's memory worked out
// by replaying its answers in the order kept, at the default desired retention (the history
// keeps no other). Within the caller's transaction; SQLITE_OK or the failure.
int ReplayAnswers(const sqlite::Connection& db);
// One answer's review of its question, with statements of kReadSql and kWriteSql, within the
// caller's transaction: SQLITE_OK or the failure.
int Review(sqlite::Statement& read, sqlite::Statement& write, std::string_view questionId,
           bool right, std::int64_t unixTime, const Fsrs& fsrs);
// Every row of the table (empty when it cannot be read).
std::vector<QuestionMemory> ReadAll(const sqlite::Connection& db);

}  // namespace myolex::study::history_memory
