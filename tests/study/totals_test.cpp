// The running totals the history keeps: the reports made from them are the reports made from
// every answer, whatever the history holds; and an older history's upgrade works out the totals
// the trigger keeps.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>
#include <set>

#include "helpers.h"
#include "study/study.h"

namespace myolex::study {
namespace {

using testing::ExecAt;
using testing::QueryAt;
using testing::TempDir;

// Question n of the banks below: its number spreads the questions over the three areas.
int NumberOf(int n) {
  return 1 + n * 23;
}
// Half the identities begin alike (the history looks answers up by an identity's start).
std::string IdOf(int n) {
  return (n % 2 == 0 ? "id" : "question") + std::to_string(n);
}
std::vector<std::string> Ids(int from, int to, std::set<int> changed = {}) {
  std::vector<std::string> ids;
  for (int n = from; n <= to; ++n) ids.push_back(changed.contains(n) ? IdOf(n) + "'" : IdOf(n));
  return ids;
}

// A history of many runs: of bank "A" (questions 0-11) and of bank "B" (6-17, so that 6-11 are
// asked from both); two programs writing at once; answers of no run; a clock moved back; one
// question asked under two numbers.
void MakeHistory(const std::string& path) {
  std::mt19937 random(7);
  std::int64_t time = 1'800'000'000;
  const auto answer = [&](int n) {
    time += 1 + random() % 5000;
    return AnswerRecord{.unixTime = time,
                        .number = NumberOf(n),
                        .questionId = IdOf(n),
                        .choice = 1,
                        .right = random() % 3 != 0,
                        .seconds = 1};
  };
  for (int run = 0; run < 14; ++run) {
    const bool bankB = run % 4 == 3;
    History h = History::Open(bankB ? "B" : "A", path, bankB ? Ids(6, 17) : Ids(0, 11));
    ASSERT_EQ(h.Problem(), "");
    const int count = 1 + static_cast<int>(random() % 9);
    for (int i = 0; i < count; ++i) h.Record(answer(bankB ? 6 + random() % 12 : random() % 12));
    if (run == 9) time -= 400'000;
  }
  {
    History a = History::Open("A", path, Ids(0, 11));
    History b = History::Open("B", path, Ids(6, 17));
    for (int i = 0; i < 6; ++i) (i % 2 == 0 ? a : b).Record(answer(6 + i));
    AnswerRecord twice = answer(3);
    twice.number = 999;
    a.Record(twice);
  }
  ExecAt(path,
         "INSERT INTO answers(bank, run, time, number, question, choice, right, seconds) VALUES"
         " (1, NULL, 1800000500, 24, '" +
             IdOf(1) + "', 2, 0, 1), (2, NULL, 1800000600, 162, '" + IdOf(7) +
             "', 2, 1, 1), (1, NULL, 1800000700, 47, '" + IdOf(2) + "', 1, 0, 1)");
}

// What each report says, made from the totals and made from the answers.
void ExpectTheSameReports(const History& h, const std::string& what) {
  SCOPED_TRACE(what);
  const std::vector<AnswerRecord> answers = h.Answers();
  bool whole = false;
  EXPECT_EQ(HistoryTextFrom(h.Tally(0, &whole), {}), HistoryText(answers, {}));
  EXPECT_TRUE(whole);
  // The summary at the end of each run, that run's answers left out of the others.
  std::set<std::int64_t> runs;
  for (const AnswerRecord& a : answers) runs.insert(a.run);
  for (const std::int64_t run : runs) {
    std::vector<AnswerRecord> thisRun;
    for (const AnswerRecord& a : answers) {
      if (a.run == run) thisRun.push_back(a);
    }
    const HistoryTally others = h.Tally(run);
    EXPECT_EQ(SummaryTextFrom(thisRun, others, run, {}), SummaryText(thisRun, answers, run, {}))
        << "run " << run;
  }
}

TEST(StudyTotals, TheReportsFromTheTotalsAreTheReportsFromTheAnswers) {
  TempDir dir;
  const std::string path = dir / "history.db";
  MakeHistory(path);
  struct Reader {
    const char* what;
    std::string bank;
    std::vector<std::string> ids;
  };
  const Reader readers[] = {
      {"bank A, by its questions", "A", Ids(0, 11)},
      {"bank A, by the bank alone", "A", {}},
      {"bank B, by its questions", "B", Ids(6, 17)},
      // (among them question 3, asked under two numbers)
      {"bank A with three questions changed since", "A2", Ids(0, 11, {2, 3, 8})},
      {"a bank sharing one question with A", "C", Ids(11, 30)},
      {"a bank sharing none", "D", Ids(40, 45)},
  };
  for (const Reader& r : readers) {
    ExpectTheSameReports(History::OpenForReading(r.bank, path, r.ids), r.what);
    ExpectTheSameReports(History::Open(r.bank, path, r.ids), std::string(r.what) + ", writing");
  }
}

// The rows of the totals tables, in order.
std::string Totals(const std::string& path) {
  return QueryAt(path,
                 "SELECT (SELECT group_concat(r, ' ') FROM (SELECT bank || ':' || question || ':'"
                 " || number || ':' || asked || ':' || correct || ':' || first_time || ':' ||"
                 " last_time AS r FROM question_totals ORDER BY 1)) || ' / ' ||"
                 " (SELECT group_concat(r, ' ') FROM (SELECT run || ':' || bank || ':' || asked ||"
                 " ':' || correct || ':' || started || ':' || first_answer || ':' || last_answer"
                 " AS r FROM run_totals ORDER BY run, bank))");
}

std::string Objects(const std::string& path) {
  return QueryAt(path,
                 "SELECT group_concat(type || ' ' || name, ', ') FROM (SELECT type, name FROM"
                 " sqlite_schema ORDER BY name)");
}

TEST(StudyTotals, AnUpgradeWorksOutTheTotalsTheTriggerKeeps) {
  TempDir dir;
  const std::string path = dir / "history.db";
  MakeHistory(path);
  const std::string kept = Totals(path);
  ASSERT_NE(kept.find(" / "), std::string::npos);
  // The same answers in a history of version 4, before the totals.
  ExecAt(path,
         "DROP TRIGGER answer_totals; DROP INDEX answers_by_question; DROP TABLE question_totals;"
         " DROP TABLE run_totals; PRAGMA user_version = 4;");
  // A reader that may not write to it finds it older, and leaves it so.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(path.c_str(), 0400), 0);
    const History reading = History::OpenForReading("A", path, Ids(0, 11));
    EXPECT_NE(reading.Problem().find("is older"), std::string::npos) << reading.Problem();
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    EXPECT_EQ(QueryAt(path, "PRAGMA user_version"), "4");
  }
  // A reader brings it up to date, as a study run would, and reads it.
  {
    const History reading = History::OpenForReading("A", path, Ids(0, 11));
    EXPECT_EQ(reading.Problem(), "");
  }
  EXPECT_EQ(Totals(path), kept);
  const History h = History::Open("A", path, Ids(0, 11));
  EXPECT_EQ(h.Problem(), "");
  EXPECT_EQ(Totals(path), kept);
  // An upgraded history has what a new one has.
  const std::string fresh = dir / "new.db";
  History::Open("A", fresh);
  EXPECT_EQ(Objects(path), Objects(fresh));
  EXPECT_EQ(QueryAt(path, "PRAGMA user_version"), QueryAt(fresh, "PRAGMA user_version"));
}

}  // namespace
}  // namespace myolex::study
