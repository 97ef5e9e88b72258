// The question store on a bank that other programs write: journals and logs left beside it,
// a file changed or replaced while it is held, and rows SQLite allows that the seeks must find.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "bank/store.h"
#include "helpers.h"

namespace myolex {
namespace {

using testing::Exec;
using testing::Fixture;
using testing::ReadFile;
using testing::RunTool;
using testing::TempDir;
using testing::WriteBankFile;
using testing::WriteFile;
namespace fs = testing::fs;

const StoredRow kRow = {"#1", "q", "*a", "b", "c", "d", "e"};

// Opens path as the quiz does: "N questions", or the store's message.
std::string OpenResult(const std::string& path) {
  try {
    QuestionStore store;
    store.Open(path, "AnatDat");
    return std::to_string(store.RecordCount()) + " questions";
  } catch (const StoreError& e) {
    return e.what();
  }
}

// OpenResult(path) in a child process that cannot write dir (made read-only; root drops to an
// unprivileged user, for whom permissions count).
std::string OpenResultInReadOnlyDir(const TempDir& dir, const std::string& path) {
  chmod(dir.path().c_str(), 0755);
  for (const auto& e : fs::directory_iterator(dir.path())) chmod(e.path().c_str(), 0644);
  chmod(dir.path().c_str(), 0555);
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    const std::string result = OpenResult(path);
    const bool ok =
        write(fds[1], result.data(), result.size()) == static_cast<ssize_t>(result.size());
    _exit(ok ? 0 : 3);
  }
  close(fds[1]);
  std::string result;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) result.append(buf, n);
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  chmod(dir.path().c_str(), 0755);
  return result;
}

// A writer of a one-question bank in source, still at work: copies of its files (the database
// and whichever of "-journal", "-wal" and "-shm" are named) show what a writer killed at this
// point leaves behind.
void CopyMidWrite(const TempDir& to, const std::vector<std::string>& companions,
                  const std::string& setup, const std::string& write) {
  TempDir source;
  const std::string path = source / "Anatomy.dat";
  WriteBankFile(path, {kRow});
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(db, setup);
  Exec(db, write);
  fs::copy_file(path, to / "Anatomy.dat");
  for (const std::string& c : companions) fs::copy_file(path + c, to / ("Anatomy.dat" + c));
  sqlite3_close(db);
}

const std::string kBigRows =
    "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
    "INSERT INTO AnatDat SELECT '#' || i, printf('%.200c', 'q'), '*a', 'b', 'c', 'd', 'e' FROM n";

TEST(ChangedBank, JournalsAndLogsLeftBesideTheFileAreReadOrNamedAndNoFileIsCreated) {
  const char* const kJournal =
      "the database was left half-written: its journal \"Anatomy.dat-journal\" must be applied by "
      "a program that may write the file";
  const char* const kLog =
      "the database has changes in its write-ahead log \"Anatomy.dat-wal\" that a program that "
      "may write the file must apply";
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> make;
    std::string result;
  };
  const Case cases[] = {
      {"rollback mode, nothing beside it",
       [](const TempDir& d) { WriteBankFile(d / "Anatomy.dat", {kRow}); }, "1 questions"},
      {"a hot journal",
       [](const TempDir& d) {
         CopyMidWrite(d, {"-journal"}, "PRAGMA cache_size = 2", "BEGIN;" + kBigRows);
       },
       kJournal},
      {"write-ahead-log mode, no log",
       [](const TempDir& d) {
         WriteBankFile(d / "Anatomy.dat", {kRow});
         sqlite3* db = nullptr;
         sqlite3_open((d / "Anatomy.dat").c_str(), &db);
         Exec(db, "PRAGMA user_version=1");
         Exec(db, "PRAGMA journal_mode = WAL");
         sqlite3_close(db);
       },
       "1 questions"},
      {"a log and its index",
       [](const TempDir& d) {
         CopyMidWrite(d, {"-wal", "-shm"}, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint=0",
                      kBigRows);
       },
       "400 questions"},
      {"a log without its index",
       [](const TempDir& d) {
         CopyMidWrite(d, {"-wal"}, "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint=0",
                      kBigRows);
       },
       kLog},
  };
  for (const Case& c : cases) {
    for (const bool readOnly : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (readOnly ? ", read-only directory" : ""));
      TempDir dir;
      c.make(dir);
      const auto names = dir.Names();
      std::vector<std::string> bytes;
      for (const std::string& n : names) bytes.push_back(ReadFile(dir / n));
      const std::string path = dir / "Anatomy.dat";
      EXPECT_EQ(readOnly ? OpenResultInReadOnlyDir(dir, path) : OpenResult(path), c.result);
      EXPECT_EQ(dir.Names(), names);
      std::size_t i = 0;
      // Readers share a log's index file ("-shm") and may write it; nothing else is written.
      for (const std::string& n : names) {
        EXPECT_TRUE(n.ends_with("-shm") || ReadFile(dir / n) == bytes[i]) << n << " changed";
        ++i;
      }
    }
  }
}

TEST(ChangedBank, RefreshReadsAChangedOrReplacedFileAndKeepsTheTableWhileItIsUnreadable) {
  TempDir dir;
  const std::string path = dir / "Anatomy.dat";
  const std::string onePerArea = ReadFile(Fixture("one_per_area"));
  const std::string sample = ReadFile(Fixture("sample"));
  WriteFile(path, onePerArea);
  QuestionStore store;
  store.Open(path, "AnatDat");
  EXPECT_FALSE(store.Refresh());
  store.SeekEqual("#80");
  QuestionRecord record;

  // Half-written in place: the record found stays, the count last read too; a lookup cannot
  // read the file now, which is no failure and no missing question.
  WriteFile(path, sample.substr(0, sample.size() / 2));
  store.Retrieve(record);
  EXPECT_EQ(record.number, "#80  ");
  EXPECT_FALSE(store.Refresh());
  EXPECT_EQ(store.RecordCount(), 3);
  store.SeekEqual("#155");
  EXPECT_TRUE(store.EndOfTable());
  EXPECT_TRUE(store.Unreadable());
  store.SeekEqual("#80");
  EXPECT_TRUE(store.Unreadable());

  // Written whole in place: read again, no record current.
  WriteFile(path, sample);
  EXPECT_TRUE(store.Refresh());
  EXPECT_EQ(store.RecordCount(), 1000);
  EXPECT_TRUE(store.EndOfTable());
  EXPECT_FALSE(store.Refresh());

  // Replaced by a rename, as the bank tool writes it: until then the file held is read; a
  // file put in its place that cannot be read leaves it held.
  WriteFile(dir / "new.dat", onePerArea);
  fs::rename(dir / "new.dat", path);
  EXPECT_TRUE(store.Refresh());
  EXPECT_EQ(store.RecordCount(), 3);
  WriteFile(dir / "new.dat", sample.substr(0, sample.size() / 2));
  fs::rename(dir / "new.dat", path);
  EXPECT_FALSE(store.Refresh());
  store.SeekEqual("#155");
  ASSERT_FALSE(store.EndOfTable());
  EXPECT_FALSE(store.Unreadable());
  WriteFile(dir / "new.dat", onePerArea);
  fs::rename(dir / "new.dat", path);
  EXPECT_TRUE(store.Refresh());

  // Changed by another program's SQLite, size and all else alike but the change counter.
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  Exec(db, "UPDATE AnatDat SET QUEST = 'Changed' WHERE QNUM = '#80'");
  sqlite3_close(db);
  EXPECT_TRUE(store.Refresh());
  store.SeekEqual("#80");
  store.Retrieve(record);
  EXPECT_EQ(record.question.substr(0, 8), "Changed ");

  // Changed by another program's SQLite during a test: the next lookup reads it as it is.
  sqlite3_open(path.c_str(), &db);
  Exec(db, "UPDATE AnatDat SET QUEST = 'Changed again' WHERE QNUM = '#80'");
  sqlite3_close(db);
  store.SeekEqual("#80");
  store.Retrieve(record);
  EXPECT_EQ(record.question.substr(0, 14), "Changed again ");
  EXPECT_TRUE(store.Refresh());

  // Removed: the file held is still read.
  fs::remove(path);
  EXPECT_FALSE(store.Refresh());
  EXPECT_EQ(store.RecordCount(), 3);
  store.SeekEqual("#1");
  EXPECT_FALSE(store.EndOfTable());
}

TEST(ChangedBank, TheQuizAndTheCheckAgreeOnNegativeRowidsAndBlobNumbers) {
  {
    SCOPED_TRACE("negative and zero rowids: a sound bank");
    TempDir dir;
    WriteBankFile(dir / "Anatomy.dat", {{"#1", "q", "*a", "b", "c", "d", "e"},
                                        {"#80", "q", "*a", "b", "c", "d", "e"},
                                        {"#155", "q", "*a", "b", "c", "d", "e"}});
    sqlite3* db = nullptr;
    sqlite3_open((dir / "Anatomy.dat").c_str(), &db);
    Exec(db,
         "UPDATE AnatDat SET rowid = CASE QNUM WHEN '#1' THEN -7 WHEN '#80' THEN -1 ELSE 0 END");
    sqlite3_close(db);
    QuestionStore store;
    store.Open(dir / "Anatomy.dat", "AnatDat");
    QuestionRecord record;
    store.MoveFirst();
    store.Retrieve(record);
    EXPECT_EQ(record.number, "#1   ");
    for (const char* qnum : {"#1", "#80", "#155"}) {
      store.SeekEqual(qnum);
      ASSERT_FALSE(store.EndOfTable()) << qnum;
      store.Retrieve(record);
      EXPECT_EQ(record.number.substr(0, record.number.find(' ')), qnum);
    }
    const auto run = RunTool(dir, "check Anatomy.dat");
    EXPECT_EQ(run.status, 0) << run.err;
    for (const char* area :
         {"(1-79): 1 question;", "(80-154): 1 question;", "(155-304): 1 question;"}) {
      EXPECT_NE(run.out.find(area), std::string::npos) << run.out;
    }
  }
  {
    SCOPED_TRACE("a question number stored as a blob: refused by both");
    TempDir dir;
    WriteBankFile(dir / "Anatomy.dat", {kRow});
    sqlite3* db = nullptr;
    sqlite3_open((dir / "Anatomy.dat").c_str(), &db);
    Exec(db, "INSERT INTO AnatDat VALUES (CAST('#80' AS BLOB), 'q', '*a', 'b', 'c', 'd', 'e')");
    sqlite3_close(db);
    const std::string message = "the question number \"#80\" is stored as a blob, not as text";
    EXPECT_EQ(OpenResult(dir / "Anatomy.dat"), message);
    const auto run = RunTool(dir, "check Anatomy.dat");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "myolex-bank: Anatomy.dat: " + message + "\n");
  }
}

}  // namespace
}  // namespace myolex
