// The costs of "myolex --history" and "myolex --history --csv" on a long history, side by side
// with the sqlite3 shell running the same queries, and the check CI makes of their peak memory.
//
//   history_costs make BANK FOLDER N
//       makes FOLDER/myolex/history.db: N answers to BANK's questions (by SQL, in seconds), in
//       runs of 20, with a few answers of another bank, of a changed question and of no run.
//   history_costs check MYOLEX BANK FOLDER N MAX_KIB
//       makes the history as above, then runs "MYOLEX --history BANK" and "... --csv" with
//       XDG_STATE_HOME=FOLDER and fails when either one's peak memory passes MAX_KIB.
//   history_costs compare MYOLEX BANK FOLDER N ROUNDS
//       makes the history, then times --history, --history --csv and the sqlite3 shell's
//       aggregates and CSV of the same answers, alternating, ROUNDS times each; prints medians.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/store.h"
#include "study/session.h"
#include "study/study.h"

namespace {

namespace fs = std::filesystem;

struct Cost {
  double seconds = 0;
  long peakKiB = 0;
  int status = -1;
};

// Runs argv with standard output to /dev/null (or to out), XDG_STATE_HOME=state.
Cost Run(const std::vector<std::string>& argv, const std::string& state,
         const std::string& out = "/dev/null") {
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_STATE_HOME", state.c_str(), 1);
    setenv("TZ", "UTC", 1);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) dup2(fd, 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  return {took.count(), usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

int Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) std::fprintf(stderr, "history_costs: %s\n", error ? error : "?");
  sqlite3_free(error);
  return rc;
}

// The history of n answers to the bank's questions, at folder/myolex/history.db.
bool Make(const std::string& bankPath, const std::string& folder, long n) {
  myolex::QuestionStore store;
  store.Open(bankPath, "AnatDat");
  const myolex::BankQuestions bank = myolex::ReadBankQuestions(store);
  const std::string path = folder + "/myolex/history.db";
  for (const char* end : {"", "-wal", "-shm", "-journal"}) fs::remove(path + end);
  {
    // The schema, the bank's row and its first run, as a study run makes them.
    myolex::study::History history = myolex::study::History::Open(bank.bankId, path);
    history.Record({.unixTime = 1'800'000'000,
                    .number = bank.byNumber.begin()->first,
                    .questionId = bank.byNumber.begin()->second,
                    .choice = 1,
                    .right = true,
                    .seconds = 1});
    if (!history.Problem().empty()) {
      std::fprintf(stderr, "history_costs: %s\n", history.Problem().c_str());
      return false;
    }
  }
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) return false;
  bool ok = Exec(db,
                 "PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF; PRAGMA cache_size = "
                 "-262144; BEGIN;"
                 "CREATE TEMP TABLE q(i INTEGER PRIMARY KEY, number INTEGER, id TEXT);"
                 "INSERT INTO banks(identity) VALUES ('another bank');") == SQLITE_OK;
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO q(i, number, id) VALUES (?1, ?2, ?3)", -1, &st, nullptr);
  std::size_t i = 0;
  for (const auto& [number, identity] : bank.byNumber) {
    sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(i));
    sqlite3_bind_int(st, 2, number);
    // One question in 50 as it was before it changed: its answers are not this bank's.
    const std::string id = i++ % 50 == 7 ? std::string(32, 'c') : identity;
    sqlite3_bind_text(st, 3, id.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  const std::string count = std::to_string(n - 1);
  const std::string questions = std::to_string(bank.byNumber.size());
  // Runs of 20 answers, 3 a day; every 97th run dated back a year (a clock moved back); one
  // answer in 1,000 of no run.
  ok = ok &&
       Exec(db,
            "INSERT INTO runs(bank, started) WITH RECURSIVE r(k) AS (SELECT 0 UNION ALL"
            " SELECT k + 1 FROM r WHERE k < " +
                count +
                " / 20)"
                " SELECT 1, 1800000000 + k * 28800 FROM r;"
                "INSERT INTO answers(bank, run, time, number, question, choice, right, seconds)"
                " WITH RECURSIVE s(k) AS (SELECT 0 UNION ALL SELECT k + 1 FROM s WHERE k < " +
                count +
                ")"
                " SELECT CASE WHEN k % 211 = 5 THEN 2 ELSE 1 END,"
                " CASE WHEN k % 1000 = 999 THEN NULL ELSE 2 + k / 20 END,"
                " 1800000000 + (k / 20) * 28800 + (k % 20) * 9"
                "   - CASE WHEN (k / 20) % 97 = 3 THEN 31536000 ELSE 0 END,"
                " q.number, q.id, 1 + k % 5, (k * 7919) % 3 != 0, (k % 93) / 4.0"
                " FROM s JOIN q ON q.i = (k * 31) % " +
                questions + ";COMMIT;") == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

int Check(const std::string& myolex, const std::string& bank, const std::string& folder,
          long maxKiB) {
  int status = 0;
  for (const bool csv : {false, true}) {
    std::vector<std::string> argv = {myolex, "--history", bank};
    if (csv) argv.push_back("--csv");
    const Cost c = Run(argv, folder);
    std::printf("%-24s peak %6ld KiB (at most %ld), %.2f s, exit %d\n",
                csv ? "--history --csv" : "--history", c.peakKiB, maxKiB, c.seconds, c.status);
    if (c.status != 0 || c.peakKiB > maxKiB) status = 1;
  }
  return status;
}

int Compare(const std::string& myolex, const std::string& bank, const std::string& folder,
            int rounds) {
  const std::string db = folder + "/myolex/history.db";
  // The shell's same figures: by the bank (it cannot tell the bank's questions apart), the
  // CSV without the question texts (they are in the bank, not the history).
  const std::string aggregates =
      "SELECT count(*), sum(right), min(time), max(time), count(DISTINCT run) FROM answers"
      " WHERE bank = 1;"
      "SELECT number, count(*) FROM answers WHERE bank = 1 AND NOT right GROUP BY number"
      " ORDER BY 2 DESC, 1 LIMIT 5;"
      "SELECT run, min(id), time, count(*), sum(right) FROM answers WHERE bank = 1"
      " GROUP BY run ORDER BY run DESC LIMIT 8;";
  const std::string csv =
      "SELECT strftime('%Y-%m-%dT%H:%M:%SZ', time, 'unixepoch'), b.identity, run, number,"
      " question, choice, CASE WHEN right THEN 'right' ELSE 'wrong' END, printf('%.1f', seconds),"
      " '' FROM answers JOIN banks b ON b.id = answers.bank ORDER BY answers.id;";
  struct Job {
    const char* name;
    std::vector<std::string> argv;
    std::vector<double> seconds, kib;
  };
  std::vector<Job> jobs = {
      {"myolex --history", {myolex, "--history", bank}, {}, {}},
      {"sqlite3 aggregates", {"sqlite3", "-readonly", db, aggregates}, {}, {}},
      {"myolex --history --csv", {myolex, "--history", bank, "--csv"}, {}, {}},
      {"sqlite3 -csv", {"sqlite3", "-readonly", "-csv", db, csv}, {}, {}},
  };
  for (int r = 0; r < rounds; ++r) {
    for (Job& job : jobs) {
      const Cost c = Run(job.argv, folder);
      job.seconds.push_back(c.seconds);
      job.kib.push_back(static_cast<double>(c.peakKiB));
      if (c.status != 0) std::fprintf(stderr, "%s: exit %d\n", job.name, c.status);
    }
  }
  std::printf("%-24s %10s %12s   (medians of %d, alternating)\n", "", "ms", "peak KiB", rounds);
  for (const Job& job : jobs) {
    std::printf("%-24s %10.1f %12.0f\n", job.name, Median(job.seconds) * 1e3, Median(job.kib));
  }
  std::printf("ratios: --history %.2fx the shell's time, --csv %.2fx\n",
              Median(jobs[0].seconds) / Median(jobs[1].seconds),
              Median(jobs[2].seconds) / Median(jobs[3].seconds));
  // The summary a study run prints after its last key, on the same history.
  myolex::QuestionStore store;
  store.Open(bank, "AnatDat");
  // At a time of its own, so that two builds' summaries can be compared.
  myolex::StudySession session(
      {.historyPath = db, .unixNow = [] { return std::int64_t{1'900'000'000}; }});
  session.BankRead(store, bank);
  session.StartTest(1, 79);
  if (const auto number = session.NextNumber()) {
    session.Judged({.number = *number, .chosen = 1, .right = false, .seconds = 2.0});
  }
  std::vector<double> summary;
  std::string text;
  for (int r = 0; r < rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    text = session.SummaryText();
    summary.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (text.empty()) return 1;
  }
  // Kept beside the history, to be compared with another build's.
  if (FILE* out = std::fopen((folder + "/summary.txt").c_str(), "w")) {
    std::fputs(text.c_str(), out);
    std::fclose(out);
  }
  std::printf("%-24s %10.1f\n", "study run's summary", Median(summary) * 1e3);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto usage = [] {
    std::fprintf(stderr,
                 "usage: history_costs make BANK FOLDER N\n"
                 "       history_costs check MYOLEX BANK FOLDER N MAX_KIB\n"
                 "       history_costs compare MYOLEX BANK FOLDER N ROUNDS\n");
    return 2;
  };
  if (args.size() == 4 && args[0] == "make") {
    return Make(args[1], args[2], std::stol(args[3])) ? 0 : 1;
  }
  if (args.size() == 6 && (args[0] == "check" || args[0] == "compare")) {
    fs::create_directories(args[3]);
    const auto start = std::chrono::steady_clock::now();
    if (!Make(args[2], args[3], std::stol(args[4]))) return 1;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    std::printf("made %s answers in %.2f s\n", args[4].c_str(), took.count());
    return args[0] == "check" ? Check(args[1], args[2], args[3], std::stol(args[5]))
                              : Compare(args[1], args[2], args[3], std::stoi(args[5]));
  }
  return usage();
}
