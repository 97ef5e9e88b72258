// The history's memory table: read, written with each answer, and worked out on upgrade.
#include "study/history_memory.h"

#include <sqlite3.h>

#include <string>
#include <unordered_map>

namespace myolex::study::history_memory {
namespace {

// Reads a row of kReadSql's columns, from column first on.
MemoryState Row(sqlite3_stmt* st, int first) {
  MemoryState s;
  s.reviews = sqlite3_column_int(st, first);
  s.lapses = sqlite3_column_int(st, first + 1);
  s.stability = sqlite3_column_double(st, first + 2);
  s.difficulty = sqlite3_column_double(st, first + 3);
  s.lastReview = sqlite3_column_int64(st, first + 4);
  s.due = sqlite3_column_int64(st, first + 5);
  // A row that is not a memory (a damaged or hand-edited file) starts afresh.
  if (s.reviews < 1 || !(s.stability > 0) || !(s.difficulty >= 1 && s.difficulty <= 10)) {
    return {};
  }
  return s;
}

int Write(sqlite3_stmt* write, std::string_view questionId, const MemoryState& s) {
  sqlite3_reset(write);
  sqlite3_bind_text(write, 1, questionId.data(), static_cast<int>(questionId.size()),
                    SQLITE_TRANSIENT);
  sqlite3_bind_int(write, 2, s.reviews);
  sqlite3_bind_int(write, 3, s.lapses);
  sqlite3_bind_double(write, 4, s.stability);
  sqlite3_bind_double(write, 5, s.difficulty);
  sqlite3_bind_int64(write, 6, s.lastReview);
  sqlite3_bind_int64(write, 7, s.due);
  const int rc =
      sqlite3_step(write) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(sqlite3_db_handle(write));
  sqlite3_reset(write);
  return rc;
}

Rating RatingOf(bool right) {
  return right ? Rating::kGood : Rating::kAgain;
}

}  // namespace

int ReplayAnswers(sqlite3* db) {
  int rc = sqlite3_exec(db, "DROP TABLE IF EXISTS boxes; DROP TABLE IF EXISTS memory;", nullptr,
                        nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, kCreateSql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return rc;
  // One pass over the answers in the order kept, one state per question in memory.
  const Fsrs fsrs;
  std::unordered_map<std::string, MemoryState> states;
  sqlite3_stmt* st = nullptr;
  rc = sqlite3_prepare_v2(db, "SELECT question, time, right FROM answers ORDER BY id", -1, &st,
                          nullptr);
  while (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW) {
    const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const std::string question =
        id ? std::string(id, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))) : "";
    MemoryState& s = states[question];
    s = fsrs.Review(s, RatingOf(sqlite3_column_int(st, 2) != 0), sqlite3_column_int64(st, 1));
    rc = SQLITE_OK;
  }
  sqlite3_finalize(st);
  if (rc != SQLITE_DONE) return rc == SQLITE_OK ? SQLITE_ERROR : rc;
  rc = sqlite3_prepare_v2(db, kWriteSql, -1, &st, nullptr);
  for (auto it = states.begin(); rc == SQLITE_OK && it != states.end(); ++it) {
    rc = Write(st, it->first, it->second);
  }
  sqlite3_finalize(st);
  return rc;
}

int Review(sqlite3_stmt* read, sqlite3_stmt* write, std::string_view questionId, bool right,
           std::int64_t unixTime, const Fsrs& fsrs) {
  sqlite3_reset(read);
  sqlite3_bind_text(read, 1, questionId.data(), static_cast<int>(questionId.size()),
                    SQLITE_TRANSIENT);
  MemoryState s;
  int rc = sqlite3_step(read);
  if (rc == SQLITE_ROW) s = Row(read, 0);
  rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(sqlite3_db_handle(read));
  sqlite3_reset(read);
  if (rc != SQLITE_OK) return rc;
  return Write(write, questionId, fsrs.Review(s, RatingOf(right), unixTime));
}

std::vector<QuestionMemory> ReadAll(sqlite3* db) {
  std::vector<QuestionMemory> all;
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db,
                         "SELECT question, reviews, lapses, stability, difficulty, last, due"
                         " FROM memory",
                         -1, &st, nullptr) != SQLITE_OK) {
    return all;
  }
  while (sqlite3_step(st) == SQLITE_ROW) {
    QuestionMemory m;
    const auto* id = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    if (id) m.questionId.assign(id, static_cast<std::size_t>(sqlite3_column_bytes(st, 0)));
    m.state = Row(st, 1);
    if (m.state.reviews > 0) all.push_back(std::move(m));
  }
  sqlite3_finalize(st);
  return all;
}

}  // namespace myolex::study::history_memory
