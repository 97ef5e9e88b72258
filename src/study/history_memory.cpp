// The history's memory table: read, written with each answer, and worked out on upgrade.
#include "study/history_memory.h"

#include <string>
#include <unordered_map>

namespace myolex::study::history_memory {
namespace {

using sqlite::Statement;

// Reads a row of kReadSql's columns, from column first on.
MemoryState Row(const Statement& st, int first) {
  MemoryState s;
  s.reviews = st.Int(first);
  s.lapses = st.Int(first + 1);
  s.stability = st.Double(first + 2);
  s.difficulty = st.Double(first + 3);
  s.lastReview = st.Int64(first + 4);
  s.due = st.Int64(first + 5);
  // A row that is not a memory (a damaged or hand-edited file) starts afresh.
  if (s.reviews < 1 || !(s.stability > 0) || !(s.difficulty >= 1 && s.difficulty <= 10)) {
    return {};
  }
  return s;
}

int Write(Statement& write, std::string_view questionId, const MemoryState& s) {
  return write.Bind(1, questionId)
      .Bind(2, s.reviews)
      .Bind(3, s.lapses)
      .Bind(4, s.stability)
      .Bind(5, s.difficulty)
      .Bind(6, s.lastReview)
      .Bind(7, s.due)
      .Run();
}

Rating RatingOf(bool right) {
  return right ? Rating::kGood : Rating::kAgain;
}

}  // namespace

int ReplayAnswers(const sqlite::Connection& db) {
  int rc = db.Exec("DROP TABLE IF EXISTS boxes; DROP TABLE IF EXISTS memory;");
  if (rc == SQLITE_OK) rc = db.Exec(kCreateSql);
  if (rc != SQLITE_OK) return rc;
  // One pass over the answers in the order kept, one state per question in memory.
  const Fsrs fsrs;
  std::unordered_map<std::string, MemoryState> states;
  Statement st;
  rc = st.Prepare(db, "SELECT question, time, right FROM answers ORDER BY id");
  while (rc == SQLITE_OK && (rc = st.Step()) == SQLITE_ROW) {
    MemoryState& s = states[std::string(st.TextView(0))];
    s = fsrs.Review(s, RatingOf(st.Int(2) != 0), st.Int64(1));
    rc = SQLITE_OK;
  }
  if (rc != SQLITE_DONE) return rc == SQLITE_OK ? SQLITE_ERROR : rc;
  rc = st.Prepare(db, kWriteSql);
  for (auto it = states.begin(); rc == SQLITE_OK && it != states.end(); ++it) {
    rc = Write(st, it->first, it->second);
  }
  return rc;
}

int Review(Statement& read, Statement& write, std::string_view questionId, bool right,
           std::int64_t unixTime, const Fsrs& fsrs) {
  MemoryState s;
  int rc = read.Bind(1, questionId).Step();
  if (rc == SQLITE_ROW) s = Row(read, 0);
  read.Reset();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
  return Write(write, questionId, fsrs.Review(s, RatingOf(right), unixTime));
}

std::vector<QuestionMemory> ReadAll(const sqlite::Connection& db) {
  std::vector<QuestionMemory> all;
  Statement st;
  if (st.Prepare(
          db, "SELECT question, reviews, lapses, stability, difficulty, last, due FROM memory") !=
      SQLITE_OK) {
    return all;
  }
  while (st.Step() == SQLITE_ROW) {
    QuestionMemory m{std::string(st.TextView(0)), Row(st, 1)};
    if (m.state.reviews > 0) all.push_back(std::move(m));
  }
  return all;
}

}  // namespace myolex::study::history_memory
