// Our scheduler's side of the check against the reference implementation (tests/fsrs).
//
// fsrs_replay: replays review sequences. Each input line is one question's reviews at one desired
// retention: "RETENTION TIME RATING TIME RATING ...", times in Unix seconds, ratings 1-4 (Again,
// Hard, Good, Easy). Each review gives one output line: "STABILITY DIFFICULTY DUE REVIEWS
// LAPSES" (DUE in Unix seconds), the doubles in full precision; an empty line ends each sequence.
//
// fsrs_replay --upgrade HISTORY.sql: makes a history from the SQL (an older schema's), reads its
// answers as they are stored, then opens it as study mode does, which upgrades it. One line per
// question: "QUESTION TIME RIGHT TIME RIGHT ... = STABILITY DIFFICULTY LAST DUE REVIEWS LAPSES",
// its answers in the order kept and the memory the upgrade gave it.
#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>

#include "study/study.h"
#include "support/temp_dir.h"

namespace {
using myolex::study::Fsrs;
using myolex::study::MemoryState;
using myolex::study::Rating;

std::string StateText(const MemoryState& s, bool withLast) {
  char row[160];
  if (withLast) {
    std::snprintf(row, sizeof row, "%.17g %.17g %lld %lld %d %d", s.stability, s.difficulty,
                  static_cast<long long>(s.lastReview), static_cast<long long>(s.due), s.reviews,
                  s.lapses);
  } else {
    std::snprintf(row, sizeof row, "%.17g %.17g %lld %d %d", s.stability, s.difficulty,
                  static_cast<long long>(s.due), s.reviews, s.lapses);
  }
  return row;
}

int Replay() {
  std::string line;
  std::string out;
  while (std::getline(std::cin, line)) {
    std::istringstream in(line);
    double retention = 0;
    if (!(in >> retention)) continue;
    const Fsrs fsrs(retention);
    MemoryState state;
    std::int64_t time = 0;
    int rating = 0;
    while (in >> time >> rating) {
      if (rating < 1 || rating > 4) {
        std::cerr << "rating " << rating << " is not 1-4\n";
        return 2;
      }
      state = fsrs.Review(state, static_cast<Rating>(rating), time);
      out += StateText(state, false) + "\n";
    }
    out += '\n';
  }
  std::cout << out;
  return std::cout.good() ? 0 : 1;
}

int Upgrade(const char* sqlFile) {
  std::ifstream in(sqlFile);
  std::stringstream sql;
  sql << in.rdbuf();
  if (!in) {
    std::cerr << sqlFile << ": cannot be read\n";
    return 2;
  }
  const myolex::testing::TempDir dir;
  const std::string path = dir / "history.db";
  std::map<std::string, std::string> answers;
  {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK ||
        sqlite3_exec(db, sql.str().c_str(), nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db, "SELECT question, time, right FROM answers ORDER BY id", -1, &st,
                           nullptr) != SQLITE_OK) {
      std::cerr << sqlFile << ": " << sqlite3_errmsg(db) << "\n";
      return 2;
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      answers[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))] +=
          " " + std::to_string(sqlite3_column_int64(st, 1)) + " " +
          std::to_string(sqlite3_column_int(st, 2));
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  const auto history = myolex::study::History::Open(std::string(64, 'a'), path);
  if (!history.Problem().empty()) {
    std::cerr << history.Problem() << "\n";
    return 1;
  }
  std::map<std::string, MemoryState> memory;
  for (const auto& m : history.Memory()) memory[m.questionId] = m.state;
  for (const auto& [question, times] : answers) {
    const auto it = memory.find(question);
    std::cout << question << times << " = "
              << (it == memory.end() ? std::string("none") : StateText(it->second, true)) << "\n";
  }
  return std::cout.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  if (argc == 3 && std::string(argv[1]) == "--upgrade") return Upgrade(argv[2]);
  if (argc != 1) {
    std::cerr << "usage: fsrs_replay [--upgrade HISTORY.sql] (sequences on standard input)\n";
    return 2;
  }
  return Replay();
}
