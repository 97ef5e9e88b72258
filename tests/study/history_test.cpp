// The history database: opening, keeping and reading answers, upgrades, damaged and unusable
// files, and two programs writing at once.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "helpers.h"
#include "study/memory.h"
#include "study/study.h"

namespace myolex::study {
namespace {

using testing::ExecAt;
using testing::QueryAt;
using testing::TempDir;
namespace fs = std::filesystem;

// Builds the answer the tests record. The question's id comes from its number (7 gives "id7"), and
// `right` also picks the choice: 1 when right, 3 when wrong. Bank and run are not set here; the
// history supplies both, as the tests see when they read answers back.
AnswerRecord Answer(std::int64_t time, int number, bool right) {
  return {.unixTime = time,
          .number = number,
          .questionId = "id" + std::to_string(number),
          .choice = right ? 1 : 3,
          .right = right,
          .seconds = 2.5};
}

// The mask keeps the nine permission bits and drops the file type. `st` starts zeroed, so a path
// that cannot be read gives 0, which matches none of the modes expected below.
int Mode(const std::string& path) {
  struct stat st {};
  stat(path.c_str(), &st);
  return st.st_mode & 0777;
}

// Reads in binary so that database files can be compared byte for byte. A file that cannot be
// opened gives "", the same as an empty one.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A relative state folder counts as if it were not set, and the home folder is used instead. With
// neither usable the path is empty, which `Open` and `OpenForReading` report as a problem of their
// own.
TEST(StudyHistory, DefaultPlace) {
  EXPECT_EQ(DefaultHistoryPath("/x/state", "/home/u"), "/x/state/myolex/history.db");
  EXPECT_EQ(DefaultHistoryPath("", "/home/u"), "/home/u/.local/state/myolex/history.db");
  EXPECT_EQ(DefaultHistoryPath("relative", "/home/u"), "/home/u/.local/state/myolex/history.db");
  EXPECT_EQ(DefaultHistoryPath("", ""), "");
}

TEST(StudyHistory, KeepsAnswersPerBankAndRun) {
  TempDir dir;
  const std::string path = dir / "state/myolex/history.db";
  {
    History h = History::Open("bank-a", path);
    EXPECT_EQ(h.Problem(), "");
    // Opening does not begin a run: the number stays 0 until the first answer is recorded.
    EXPECT_EQ(h.Run(), 0);
    h.Record(Answer(100, 7, false));
    h.Record(Answer(101, 8, true));
    EXPECT_NE(h.Run(), 0);
    const auto answers = h.Answers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].unixTime, 100);
    EXPECT_EQ(answers[0].number, 7);
    EXPECT_EQ(answers[0].questionId, "id7");
    EXPECT_EQ(answers[0].choice, 3);
    EXPECT_FALSE(answers[0].right);
    EXPECT_DOUBLE_EQ(answers[0].seconds, 2.5);
    EXPECT_EQ(answers[1].run, h.Run());
    EXPECT_TRUE(answers[1].right);
    // Opened while `h` still holds the same file, so this also shows that two banks share one
    // database without seeing each other's answers.
    History other = History::Open("bank-b", path);
    EXPECT_TRUE(other.Answers().empty());
  }
  EXPECT_EQ(Mode(dir / "state"), 0700);
  EXPECT_EQ(Mode(dir / "state/myolex"), 0700);
  EXPECT_EQ(Mode(path), 0600);
  // WAL mode is stored in the database file, so this separate read-only connection sees what
  // `Open` chose.
  EXPECT_EQ(QueryAt(path, "PRAGMA journal_mode"), "wal");

  // The first history was closed at the end of its scope. This one stands for a later start of the
  // program: it finds the two old answers and puts its own in a new run.
  History again = History::Open("bank-a", path);
  again.Record(Answer(200, 7, true));
  const auto answers = again.Answers();
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_NE(answers[2].run, answers[0].run);  // another run of the program
  // Read back without writing: the same answers.
  EXPECT_EQ(History::OpenForReading("bank-a", path).Answers().size(), 3u);
}

// The history updates a question's memory as each answer comes in, while `Schedule` can also work
// it out by replaying all the answers. Both ways must end in the same state, or the order of
// questions would depend on which was used.
TEST(StudyHistory, TheMemoryKeptAgreesWithTheAnswers) {
  TempDir dir;
  History h = History::Open("bank", dir / "history.db");
  // A fixed seed lets a failure be repeated with the same test program.
  std::mt19937 random(3);
  // 400 answers an hour apart span almost 17 days over 12 questions, so the sequence can hold both
  // repeats on one day and gaps of several days.
  for (int i = 0; i < 400; ++i) {
    h.Record(Answer(1'800'000'000 + i * 3600, 1 + random() % 12, random() % 3 != 0));
  }
  const std::vector<AnswerRecord> answers = h.Answers();
  const Schedule fromAnswers(answers, 1'800'000'000 + 400 * 3600);
  const Schedule fromMemory = Schedule::FromMemory(h.Memory(), 1'800'000'000 + 400 * 3600);
  std::vector<std::pair<int, std::string>> questions;
  // Goes one past the 12 questions answered: "id13" has no memory, so both schedules must also
  // agree on a question not yet seen.
  for (int n = 1; n <= 13; ++n) questions.emplace_back(n, "id" + std::to_string(n));
  for (const auto& [n, id] : questions) {
    const MemoryState& kept = fromMemory.Memory(id);
    const MemoryState& replayed = fromAnswers.Memory(id);
    // Exact equality is meant, not nearness: the doubles must come back from the database bit for
    // bit, since each later review is computed from the stored state and a rounding would carry
    // on.
    EXPECT_EQ(kept.stability, replayed.stability) << id;
    EXPECT_EQ(kept.difficulty, replayed.difficulty) << id;
    EXPECT_EQ(kept.lastReview, replayed.lastReview) << id;
    EXPECT_EQ(kept.due, replayed.due) << id;
    EXPECT_EQ(kept.reviews, replayed.reviews) << id;
    EXPECT_EQ(kept.lapses, replayed.lapses) << id;
  }
  EXPECT_EQ(fromMemory.Order(questions, 5), fromAnswers.Order(questions, 5));
  // One memory per question answered, however often; the unseen "id13" adds none.
  EXPECT_EQ(h.Memory().size(), 12u);
}

TEST(StudyHistory, TheMemoryIsDueAtTheRetentionTold) {
  // The same answers, kept at each end of the range and at the default: the due time of each is
  // the scheduler's at that retention (later for a lower one).
  std::vector<std::int64_t> dues;
  for (const double retention : {0.70, Fsrs::kDefaultRetention, 0.97}) {
    TempDir dir;
    History h = History::Open("bank", dir / "history.db");
    // Told before the first answer, so that the history and the expected state below go through
    // all three reviews at the same retention.
    h.UseRetention(retention);
    const Fsrs fsrs(retention);
    MemoryState expected;
    // In UTC days the second review comes 3 days after the first and the third 14 days after the
    // second, so the retention acts on intervals that have had time to grow.
    for (const std::int64_t time : {1'800'000'000, 1'800'300'000, 1'801'500'000}) {
      h.Record(Answer(time, 1, true));
      // A right answer counts as Good; this replay must use the same rating as the history does.
      expected = fsrs.Review(expected, Rating::kGood, time);
    }
    ASSERT_EQ(h.Memory().size(), 1u);
    EXPECT_EQ(h.Memory()[0].state.due, expected.due) << retention;
    dues.push_back(expected.due);
  }
  // The dues were added from the lowest retention to the highest. A lower retention lets recall
  // fall further before the next review, so the times must come strictly earlier along the list.
  EXPECT_GT(dues[0], dues[1]);
  EXPECT_GT(dues[1], dues[2]);
}

TEST(StudyHistory, AChangedQuestionStartsAfreshAndTheOthersKeepTheirHistory) {
  TempDir dir;
  const std::string path = dir / "history.db";
  {
    // The third argument lists the identities of the bank's questions. With it, answers are
    // matched by question and not by bank, which lets history survive a change of the bank.
    History old = History::Open("bank before", path, {"id1", "id2"});
    old.Record(Answer(100, 1, true));
    old.Record(Answer(101, 2, true));
    old.Record(Answer(102, 1, true));
  }
  // Question 2 was changed, so the bank and question 2 have new identities.
  History h = History::Open("bank after", path, {"id1", "id2 changed"});
  const auto answers = h.Answers();
  // Of the three old answers, the two to "id1" (times 100 and 102) are found under the new bank.
  // The one to "id2" is not, because no question has that identity any more.
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[0].questionId, "id1");
  EXPECT_EQ(answers[1].questionId, "id1");
  const Schedule schedule = Schedule::FromMemory(h.Memory(), 200);
  EXPECT_EQ(schedule.Memory("id1").reviews, 2);
  // Asking for a question without memory gives an empty state with 0 reviews, so the changed
  // question is treated as new.
  EXPECT_EQ(schedule.Memory("id2 changed").reviews, 0);
  // An answer keeps the bank it was given in; matching by question does not move it to the bank
  // now open.
  EXPECT_EQ(answers[0].bank, "bank before");
  h.Record(Answer(300, 1, false));
  EXPECT_EQ(h.Answers().back().bank, "bank after");
  // Times 100, 102 and 300 become 00:01:40, 00:01:42 and 00:05:00 on the first day of 1970. The
  // old answers share run 1 and the new one is in run 2.
  const std::string csv = HistoryCsv(h.Answers(), "bank after", {});
  // Cuts off everything up to the first line break, so the header line is not part of this check.
  EXPECT_EQ(csv.substr(csv.find('\n') + 1),
            "1970-01-01T00:01:40Z,bank before,1,1,id1,1,right,2.5,\n"
            "1970-01-01T00:01:42Z,bank before,1,1,id1,1,right,2.5,\n"
            "1970-01-01T00:05:00Z,bank after,2,1,id1,3,wrong,2.5,\n");
  // Told only its bank, a history keeps to the bank's own answers.
  EXPECT_EQ(History::Open("bank after", path).Answers().size(), 1u);
  // All three old answers are still stored, the one to the former "id2" included: the changed
  // question was left out of the reading above, not deleted.
  EXPECT_EQ(History::OpenForReading("bank before", path).Answers().size(), 3u);
}

// A history that does not exist yet is no problem for a reader. It gives no answers and leaves
// even the "myolex" folder unmade.
TEST(StudyHistory, ReadingCreatesNothing) {
  TempDir dir;
  History h = History::OpenForReading("bank", dir / "myolex/history.db");
  EXPECT_TRUE(h.Answers().empty());
  EXPECT_EQ(h.Problem(), "");
  EXPECT_TRUE(dir.Names().empty());
}

// The schema of version 1, before runs were kept.
const char* const kVersion1 =
    "CREATE TABLE banks(id INTEGER PRIMARY KEY, identity TEXT NOT NULL UNIQUE);"
    "CREATE TABLE answers(id INTEGER PRIMARY KEY, bank INTEGER NOT NULL REFERENCES banks(id),"
    " time INTEGER NOT NULL, number INTEGER NOT NULL, question TEXT NOT NULL,"
    " choice INTEGER NOT NULL, right INTEGER NOT NULL, seconds REAL NOT NULL);"
    "CREATE INDEX answers_by_bank ON answers(bank, id);"
    "INSERT INTO banks VALUES (1, 'bank');"
    // Two answers on one day, one on the next (1 800 000 000 is 2027-01-15 08:00 UTC).
    "INSERT INTO answers VALUES (1, 1, 1800000000, 5, 'q5', 2, 0, 3.0),"
    " (2, 1, 1800000100, 6, 'q6', 1, 1, 4.0), (3, 1, 1800090000, 5, 'q5', 1, 1, 1.0);"
    "PRAGMA user_version = 1;";

// Version 1 has neither runs nor memory, so the upgrade must derive both from the answers. For q5
// the memory counts 2 reviews but 0 lapses, since a wrong first answer is no lapse; its due time
// is the second answer's plus 3 days: 1800090000 + 259200 = 1800349200.
TEST(StudyHistory, UpgradesAnOlderHistoryInPlace) {
  TempDir dir;
  const std::string path = dir / "history.db";
  ExecAt(path, kVersion1);
  History h = History::Open("bank", path);
  EXPECT_EQ(h.Problem(), "");
  EXPECT_EQ(QueryAt(path, "PRAGMA user_version"), std::to_string(History::kSchemaVersion));
  // The memory worked out from the answers kept: q5 missed, then right the next day; q6 right
  // (due three days on).
  EXPECT_EQ(QueryAt(path,
                    "SELECT group_concat(question || ':' || reviews || ':' || lapses || ':' || last"
                    " || ':' || due, ' ') FROM memory"),
            "q5:2:0:1800090000:1800349200 q6:1:0:1800000100:1800259300");
  auto answers = h.Answers();
  ASSERT_EQ(answers.size(), 3u);
  // The old answers do not say which run they came from, so the upgrade groups them by day: the
  // first two are 100 seconds apart, the third falls on the next date.
  EXPECT_EQ(answers[0].run, answers[1].run);  // one run per day
  EXPECT_NE(answers[1].run, answers[2].run);
  EXPECT_NE(answers[0].run, 0);
  h.Record(Answer(1800100000, 6, true));
  answers = h.Answers();
  ASSERT_EQ(answers.size(), 4u);
  // The new answer falls on the same UTC day as the third, yet gets another run: grouping by day
  // is for upgraded answers, while an answer recorded now belongs to the run of this history.
  EXPECT_NE(answers[3].run, answers[2].run);
  // The two extra files are SQLite's own and exist because `h` is still open. Nothing else may be
  // left over, such as a copy made for the upgrade.
  EXPECT_EQ(dir.Names(), (std::set<std::string>{"history.db", "history.db-shm", "history.db-wal"}));
}

TEST(StudyHistory, AFailedUpgradeLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string path = dir / "history.db";
  // Something already named like the new table: the upgrade fails half-way and is rolled back.
  ExecAt(path, std::string(kVersion1) + "CREATE TABLE runs(x);");
  History h = History::Open("bank", path);
  EXPECT_NE(h.Problem().find("could not be brought up to date"), std::string::npos) << h.Problem();
  // After a failed upgrade the history takes no answers; the count of 3 at the end shows that this
  // one was dropped.
  h.Record(Answer(1800100000, 6, true));
  EXPECT_EQ(QueryAt(path, "PRAGMA user_version"), "1");
  // The missing column shows that changes to the tables were undone too, not just that the version
  // number stayed at 1.
  EXPECT_EQ(QueryAt(path, "SELECT count(*) FROM pragma_table_info('answers') WHERE name = 'run'"),
            "0");
  EXPECT_EQ(QueryAt(path, "SELECT count(*) FROM answers"), "3");
}

// The schema of version 4, with Leitner boxes: question 7 right, wrong the next day, right twice on
// the day after (once answered from another bank).
const char* const kVersion4 =
    "CREATE TABLE banks(id INTEGER PRIMARY KEY, identity TEXT NOT NULL UNIQUE);"
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, bank INTEGER NOT NULL REFERENCES banks(id),"
    " started INTEGER NOT NULL);"
    "CREATE TABLE answers(id INTEGER PRIMARY KEY, bank INTEGER NOT NULL REFERENCES banks(id),"
    " run INTEGER REFERENCES runs(id), time INTEGER NOT NULL, number INTEGER NOT NULL,"
    " question TEXT NOT NULL, choice INTEGER NOT NULL, right INTEGER NOT NULL,"
    " seconds REAL NOT NULL);"
    "CREATE TABLE boxes(question TEXT PRIMARY KEY, box INTEGER NOT NULL, last INTEGER NOT NULL)"
    " WITHOUT ROWID;"
    "INSERT INTO banks VALUES (1, 'bank'), (2, 'other');"
    "INSERT INTO runs VALUES (1, 1, 1800000000), (2, 1, 1800090000), (3, 2, 1800180000);"
    "INSERT INTO answers VALUES (1, 1, 1, 1800000000, 7, 'id7', 2, 1, 3.0),"
    " (2, 1, 2, 1800090000, 7, 'id7', 1, 0, 4.0), (3, 2, 3, 1800180000, 7, 'id7', 2, 1, 1.0),"
    " (4, 1, 3, 1800180500, 7, 'id7', 2, 1, 1.0);"
    "INSERT INTO boxes VALUES ('id7', 3, 1800180500);"
    "PRAGMA user_version = 4;";

// The old box number cannot be turned into a stability or difficulty, so the memory has to come
// from the answers. Question 7 has four, one of them from the bank "other", and all four count
// because memory belongs to the question and not to the bank.
TEST(StudyHistory, UpgradingTheBoxesReplaysEachQuestionsAnswers) {
  TempDir dir;
  const std::string path = dir / "history.db";
  ExecAt(path, kVersion4);
  History h = History::Open("bank", path);
  ASSERT_EQ(h.Problem(), "");
  EXPECT_EQ(QueryAt(path, "PRAGMA user_version"), std::to_string(History::kSchemaVersion));
  // The table of boxes must be gone once the memory has taken its place.
  EXPECT_EQ(QueryAt(path, "SELECT count(*) FROM sqlite_schema WHERE name = 'boxes'"), "0");
  const Fsrs fsrs;
  MemoryState replayed;
  // The same four answers as in the old file, in order. The last two are 500 seconds apart on one
  // UTC day, so the replay also covers a review after 0 days.
  for (const auto& [time, right] : {std::pair<std::int64_t, bool>{1800000000, true},
                                    {1800090000, false},
                                    {1800180000, true},
                                    {1800180500, true}}) {
    replayed = fsrs.Review(replayed, right ? Rating::kGood : Rating::kAgain, time);
  }
  const std::vector<QuestionMemory> memory = h.Memory();
  ASSERT_EQ(memory.size(), 1u);
  EXPECT_EQ(memory[0].questionId, "id7");
  EXPECT_EQ(memory[0].state.stability, replayed.stability);
  EXPECT_EQ(memory[0].state.difficulty, replayed.difficulty);
  EXPECT_EQ(memory[0].state.due, replayed.due);
  EXPECT_EQ(memory[0].state.reviews, 4);
  // The wrong second answer is the one lapse: it follows an earlier review, unlike a wrong first
  // answer.
  EXPECT_EQ(memory[0].state.lapses, 1);
  // The next answer goes on from there.
  h.Record(Answer(1800500000, 7, true));
  // Continues the replay by one review. Equal stability shows that the history built on the
  // upgraded state and did not start the question again.
  replayed = fsrs.Review(replayed, Rating::kGood, 1800500000);
  ASSERT_EQ(h.Memory().size(), 1u);
  EXPECT_EQ(h.Memory()[0].state.stability, replayed.stability);
}

TEST(StudyHistory, AFailedUpgradeOfTheBoxesLeavesTheFileAsItWas) {
  TempDir dir;
  const std::string path = dir / "history.db";
  // A view where the memory table is to go: the upgrade fails after the boxes are dropped.
  ExecAt(path, std::string(kVersion4) + "CREATE VIEW memory AS SELECT 1;");
  // Taken before the history is opened. SQLite's file header holds the version number and the
  // journal mode, so comparing all bytes also catches a change to either.
  const std::string before = ReadAll(path);
  History h = History::Open("bank", path);
  EXPECT_NE(h.Problem().find("could not be brought up to date"), std::string::npos) << h.Problem();
  h.Record(Answer(1800500000, 7, true));
  // Compared inside `EXPECT_TRUE` so that a failure does not print the binary contents of both
  // files.
  EXPECT_TRUE(ReadAll(path) == before);
}

TEST(StudyHistory, NewerOrForeignFilesAreLeftAlone) {
  const std::string newer = "CREATE TABLE answers(x); PRAGMA user_version = " +
                            std::to_string(History::kSchemaVersion + 1) + ";";
  // The first file carries a version one above the current one; the second has a table of some
  // other program and no version set. Both must be refused before anything is written to them.
  for (const std::string& sql :
       {newer, std::string("CREATE TABLE mine(x); INSERT INTO mine VALUES (1);")}) {
    TempDir dir;
    const std::string path = dir / "history.db";
    ExecAt(path, sql);
    const std::string before = ReadAll(path);
    History h = History::Open("bank", path);
    h.Record(Answer(1, 1, true));
    EXPECT_NE(h.Problem().find("left as it was"), std::string::npos) << h.Problem();
    EXPECT_TRUE(ReadAll(path) == before) << sql;
  }
}

// The damaged files beside path's history, by name.
std::set<std::string> Aside(const TempDir& dir) {
  std::set<std::string> names;
  for (const std::string& name : dir.Names()) {
    // Tests for the beginning of the name. The log moved along with a database begins the same
    // way, so it is counted as well.
    if (name.rfind("history.db.damaged-", 0) == 0) names.insert(name);
  }
  return names;
}

TEST(StudyHistory, ADamagedFileIsMovedAsideNeverOverwritten) {
  TempDir dir;
  const std::string path = dir / "history.db";
  // SQLite's header begins with these 15 characters and a zero byte. Here the 16th byte is 0x7f,
  // so the file looks like a database at first but is not accepted as one.
  const std::string damaged = "SQLite format 3" + std::string(200, '\x7f');
  std::ofstream(path, std::ios::binary) << damaged;
  // A log left beside the damaged file. If it stayed, SQLite could find it next to the new
  // database of the same name, so it has to move together with its own file.
  std::ofstream(path + "-wal", std::ios::binary) << "old log";
  {
    History h = History::Open("bank", path);
    EXPECT_NE(h.Problem().find("was damaged: it was moved to " + path + ".damaged-"),
              std::string::npos)
        << h.Problem();
    h.Record(Answer(1, 1, true));
    EXPECT_EQ(h.Answers().size(), 1u);  // a new history was begun
  }
  const std::set<std::string> aside = Aside(dir);
  ASSERT_EQ(aside.size(), 2u);
  // The set is sorted, and a name comes before the same name with "-wal" added, so the first entry
  // is the database itself.
  const std::string name = *aside.begin();
  // Compares the length alone, since the date and time in the name differ on each run.
  EXPECT_EQ(name.size(), std::string("history.db.damaged-YYYYMMDD-HHMMSS").size());
  EXPECT_TRUE(ReadAll(dir / name) == damaged);
  EXPECT_EQ(ReadAll(dir / (name + "-wal")), "old log");  // never played into the new one

  // Damaged again (within the same second, likely): another name, the first one kept.
  std::ofstream(path, std::ios::binary) << "not a database at all, and longer than a header";
  History::Open("bank", path);
  EXPECT_TRUE(ReadAll(dir / name) == damaged);
  // Two files from the first time and one from now. The second history was closed properly, which
  // removes its log, so there was no log to move this time.
  EXPECT_EQ(Aside(dir).size(), 3u);
}

TEST(StudyHistory, AnUnusablePlaceLetsTheQuizGoOnAndSaysSoOnce) {
  TempDir dir;
  std::ofstream(dir / "file") << "x";
  fs::create_directory(dir / "folder");
  // Two ways for a place to fail: a plain file stands where a folder is needed, or a folder stands
  // where the database should be.
  for (const std::string& path : {dir / "file/myolex/history.db", dir / "folder"}) {
    History h = History::Open("bank", path);
    const std::string problem = h.Problem();
    std::fprintf(stderr, "%s\n", problem.c_str());
    EXPECT_NE(problem.find("The study history was not kept: "), std::string::npos) << problem;
    EXPECT_EQ(problem.find('\n'), std::string::npos);
    h.Record(Answer(1, 1, true));
    h.Record(Answer(2, 2, false));
    EXPECT_TRUE(h.Answers().empty());
    // Nothing could be opened here, so the message does not count answers, unlike the one for a
    // disk that fills up later. Two more lost answers leave it unchanged.
    EXPECT_EQ(h.Problem(), problem);  // one line, however many answers went by
  }
  EXPECT_EQ(ReadAll(dir / "file"), "x");
}

TEST(StudyHistory, AFullDiskLosesOnlyTheAnswersItCannotHoldAndSaysSoOnce) {
  TempDir dir;
  const std::string path = dir / "history.db";
  { History::Open("bank", path).Record(Answer(1, 1, true)); }
  // A child process whose files may not grow: every write past their size fails, as on a full
  // disk. It reports through its exit status and a file it wrote before the limit.
  const pid_t child = fork();
  if (child == 0) {
    // Opened before the limit is set, so that the failures come from recording answers and not
    // from opening.
    History h = History::Open("bank", path);
    // By default this signal ends the process on a write past the limit. When it is ignored, the
    // write fails with an error instead, which is what the history has to deal with.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{0, 0};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Runs from 2 to 399, which makes 398 answers; the message below must count every one of them.
    for (int i = 2; i < 400; ++i) h.Record(Answer(i, i, i % 2 == 0));
    const std::string problem = h.Problem();
    const std::string says =
        "398 answers were not kept in the study history (keeping an answer in " + path + ": ";
    // One line that begins with the expected words. What follows the colon is the reason for the
    // failure and is not compared.
    const bool right = problem.find('\n') == std::string::npos && problem.rfind(says, 0) == 0;
    if (!right) std::fprintf(stderr, "%s\n", problem.c_str());
    // `_exit` skips the exit handlers and buffered output the child has inherited from the test
    // program, which are the parent's to run and write.
    _exit(right ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal fails here, and the raw status is printed, before its exit code is
  // looked at.
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // What was kept before is still there and whole, and the next run writes again.
  History h = History::Open("bank", path);
  EXPECT_EQ(h.Problem(), "");
  EXPECT_GE(h.Answers().size(), 1u);
  EXPECT_EQ(QueryAt(path, "PRAGMA integrity_check"), "ok");
  h.Record(Answer(500, 5, true));
  EXPECT_EQ(h.Answers().back().unixTime, 500);
}

TEST(StudyHistory, AHistoryThatIsNoRegularFileIsRefusedAndNothingIsMadeBesideIt) {
  // A directory was taken for a damaged file; through a link to /dev/null SQLite (as root)
  // made /dev/null-journal.
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas below capture nothing.
    void (*make)(const std::string& path);
  };
  const Case cases[] = {
      {"a directory", [](const std::string& path) { fs::create_directory(path); }},
      {"a link to /dev/null",
       [](const std::string& path) { fs::create_symlink("/dev/null", path); }},
  };
  // Lists what is in /dev under names starting with "null", so that a journal made beside
  // /dev/null would show up. Comparing before and after allows for such names being there already.
  auto devNulls = [] {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator("/dev")) {
      if (e.path().filename().string().starts_with("null")) names.insert(e.path().filename());
    }
    return names;
  };
  const std::set<std::string> nullsBefore = devNulls();
  for (const Case& c : cases) {
    for (const bool reading : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reading ? ", read" : ", written"));
      TempDir dir;
      const std::string path = dir / "history.db";
      c.make(path);
      History h = reading ? History::OpenForReading("bank", path) : History::Open("bank", path);
      // Also done on the history opened for reading: the attempt must leave its message as it was.
      h.Record(Answer(1, 1, true));
      EXPECT_EQ(h.Problem(), std::string(reading ? "The study history could not be read: "
                                                 : "The study history was not kept: ") +
                                 path + " is not a regular file; it is left as it was.");
      EXPECT_TRUE(h.Answers().empty());
      // The directory or link is still the sole entry: no journal was made beside it, and it was
      // not moved aside as damaged.
      EXPECT_EQ(dir.Names(), std::set<std::string>{"history.db"});
    }
  }
  EXPECT_EQ(devNulls(), nullsBefore);
}

TEST(StudyHistory, AHistoryReachedThroughALinkIsKeptInTheFileItLeadsTo) {
  TempDir dir;
  fs::create_directory(dir / "elsewhere");
  const std::string real = dir / "elsewhere/history.db";
  { History::Open("bank", real).Record(Answer(1, 1, true)); }
  fs::create_symlink(real, dir / "history.db");
  {
    History h = History::Open("bank", dir / "history.db");
    h.Record(Answer(2, 2, false));
    EXPECT_EQ(h.Problem(), "");
  }
  // Reads by the real path, so both answers being there shows that the one recorded through the
  // link went into the same file.
  EXPECT_EQ(History::OpenForReading("bank", real).Answers().size(), 2u);
  // The link must not have been replaced by a database file of its own.
  EXPECT_TRUE(fs::is_symlink(dir / "history.db"));
}

TEST(StudyHistory, WithoutAnAbsolutePlaceTheLineSaysWhatIsWrongWithTheVariables) {
  struct Case {
    const char* xdg;  // nullptr: unset
    const char* home;
    const char* why;
  };
  // An empty variable counts as unset, so the first two cases give the same line. When the two
  // variables fail for different reasons, each reason is named.
  const Case cases[] = {
      {nullptr, nullptr, "neither XDG_STATE_HOME nor HOME is set"},
      {"", "", "neither XDG_STATE_HOME nor HOME is set"},
      {"state", "home", "neither XDG_STATE_HOME nor HOME is an absolute path"},
      {"state", nullptr, "XDG_STATE_HOME is not an absolute path and HOME is not set"},
      {nullptr, "home", "XDG_STATE_HOME is not set and HOME is not an absolute path"},
  };
  const char* savedXdg = std::getenv("XDG_STATE_HOME");
  const char* savedHome = std::getenv("HOME");
  // Copied at once, because changing the environment may make the pointers from `getenv` invalid.
  // Later the pointers serve just to tell whether each variable was set.
  const std::string xdgBefore = savedXdg ? savedXdg : "";
  const std::string homeBefore = savedHome ? savedHome : "";
  auto set = [](const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    set("XDG_STATE_HOME", c.xdg);
    set("HOME", c.home);
    // An empty path stands for no usable default place. The reason is worked out from the
    // environment as it is at this moment, so both variables are set before the history is opened.
    EXPECT_EQ(History::Open("bank", "").Problem(),
              std::string("The study history was not kept: ") + c.why + ".");
    EXPECT_EQ(History::OpenForReading("bank", "").Problem(),
              std::string("The study history could not be read: ") + c.why + ".");
  }
  set("XDG_STATE_HOME", savedXdg ? xdgBefore.c_str() : nullptr);
  set("HOME", savedHome ? homeBefore.c_str() : nullptr);
}

TEST(StudyHistory, ANewHistoryOnAFullDiskSaysTheDiskIsFull) {
  // The line once read SQLite's message after the rollback that followed the failure: "cannot
  // rollback - no transaction is active". A full disk is a small file system of a child's own,
  // filled up (where the system lets a child mount one).
  TempDir dir;
  const std::string path = dir / "history.db";
  const pid_t child = fork();
  if (child == 0) {
    // Gives the child its own view of the mounts and makes it private all the way down, so the
    // small file system does not appear in the parent. It goes away when the child ends.
    if (unshare(CLONE_NEWNS) != 0 ||
        mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=16k") != 0) {
      // This status means that the system does not allow such a mount; the parent then skips the
      // test instead of failing it.
      _exit(77);
    }
    {
      std::ofstream fill(dir / "fill", std::ios::binary);
      const std::string block(4096, 'x');
      // Writes blocks until one fails, so no space is left when the history is opened.
      while (fill.write(block.data(), block.size())) {
      }
    }
    const std::string problem = History::Open("bank", path).Problem();
    const bool right =
        problem == "The study history was not kept: " + path + ": database or disk is full.";
    if (!right) std::fprintf(stderr, "%s\n", problem.c_str());
    _exit(right ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no file system of its own can be mounted here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(StudyHistory, TwoProgramsWriteAtOnce) {
  TempDir dir;
  const std::string path = dir / "myolex/history.db";
  constexpr int kEach = 150;
  // Each thread opens a history of its own, so the two use separate connections and have to wait
  // for each other as two programs would. The results leave through references, which are read
  // after both threads are joined.
  auto writer = [&](int first, std::int64_t& run, std::string& problem) {
    History h = History::Open("bank", path);
    // The numbers also serve as times. The writers use 1000 to 1149 and 5000 to 5149, so each
    // answer shows which of them wrote it.
    for (int i = 0; i < kEach; ++i) h.Record(Answer(first + i, first + i, i % 2 == 0));
    run = h.Run();
    problem = h.Problem();
  };
  std::int64_t run1 = 0, run2 = 0;
  std::string problem1, problem2;
  std::thread a(writer, 1000, std::ref(run1), std::ref(problem1));
  std::thread b(writer, 5000, std::ref(run2), std::ref(problem2));
  a.join();
  b.join();
  EXPECT_EQ(problem1, "");
  EXPECT_EQ(problem2, "");
  EXPECT_NE(run1, run2);
  const auto answers = History::OpenForReading("bank", path).Answers();
  ASSERT_EQ(answers.size(), 2u * kEach);
  std::set<int> numbers;
  for (const AnswerRecord& x : answers) {
    numbers.insert(x.number);
    EXPECT_EQ(x.run, x.number < 5000 ? run1 : run2);
  }
  // 300 different numbers among 300 answers: none was lost and none was stored twice.
  EXPECT_EQ(numbers.size(), 2u * kEach);
  // Both writers may try to add the bank to a new file at the same time; they must end up sharing
  // one row.
  EXPECT_EQ(QueryAt(path, "SELECT count(*) FROM banks"), "1");
}

}  // namespace
}  // namespace myolex::study
