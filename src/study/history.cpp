// The history database: one SQLite file per user, one transaction per judged answer.
//
// The schema (PRAGMA user_version) is kSchemaVersion:
//   banks(id, identity)                      one row per bank identity
//   runs(id, bank, started)                  one row per run of the program that kept an answer
//   memory(question, reviews, lapses, stability, difficulty, last, due)  each question's FSRS
//                                            memory, by the question's identity (whatever bank
//                                            it was asked from), kept with every answer so that
//                                            start-up reads one row per question, not every
//                                            answer (history_memory.h; versions 4 and 5 kept
//                                            Leitner boxes(question, box, last) instead)
//   answers(id, bank, run, time, number, question, choice, right, seconds)  read by a scan in
//                                            id order for the CSV, and by bank and question (the
//                                            index answers_by_question) for a bank's changed
//                                            questions
//   question_totals(bank, question, number, asked, correct, first_time, last_time)
//   run_totals(run, bank, asked, correct, started, first_answer, last_answer)
//                                            running totals, kept by the trigger answer_totals
//                                            as each answer is saved, so that the reports read
//                                            one row per question and per run, not every answer
// A new file is made as version 4 was (kCreateSql) and brought up by the steps after it; an
// older one by the steps it lacks. The steps are kSchemaSteps, one per version, all of a file's
// in one transaction (see Migrate).
//
// Commits use WAL with synchronous=NORMAL: a committed answer survives the program being killed
// or its terminal hung up (the log is in the system's hands once written); only a power cut can
// lose the last answers, and it cannot damage the file.
//
// In a web page the file lies in the page's memory, copied to the browser's storage after each
// answer, and only this program opens it. SQLite there has no WAL (its index needs shared memory
// the page lacks), so the page uses the rollback journal, deleted at every commit: after each
// commit the file alone is whole, and the copy that follows takes it so. SQLite never syncs the
// file there: a sync in the page waits for the browser's storage, and SQLite's code cannot wait.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <map>
#include <string_view>

#include "sqlite/sqlite.h"
#include "study/history_memory.h"
#include "study/study.h"
#include "text/file_kind.h"

namespace myolex::study {
namespace {

using sqlite::Connection;
using sqlite::Statement;
using sqlite::Transaction;

constexpr int kSchemaVersion = History::kSchemaVersion;
constexpr int kBusyMilliseconds = 5000;
#ifdef __EMSCRIPTEN__
// Set on every connection before its first transaction.
constexpr const char* kConnectionSql = "PRAGMA synchronous = OFF;";
constexpr const char* kJournalSql = "PRAGMA journal_mode = DELETE; PRAGMA synchronous = OFF;";
#else
constexpr const char* kConnectionSql = nullptr;
constexpr const char* kJournalSql = "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;";
#endif

// A new history as version kCreatedVersion made it; the steps after that version follow.
constexpr int kCreatedVersion = 4;
constexpr const char* kCreateSql =
    "CREATE TABLE banks(id INTEGER PRIMARY KEY, identity TEXT NOT NULL UNIQUE);"
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, bank INTEGER NOT NULL REFERENCES banks(id),"
    " started INTEGER NOT NULL);"
    "CREATE TABLE answers(id INTEGER PRIMARY KEY, bank INTEGER NOT NULL REFERENCES banks(id),"
    " run INTEGER REFERENCES runs(id), time INTEGER NOT NULL, number INTEGER NOT NULL,"
    " question TEXT NOT NULL, choice INTEGER NOT NULL, right INTEGER NOT NULL,"
    " seconds REAL NOT NULL);"
    "CREATE TABLE boxes(question TEXT PRIMARY KEY, box INTEGER NOT NULL, last INTEGER NOT NULL)"
    " WITHOUT ROWID;";

// One step of the schema: what brings a history of the version before to this version. Migrate
// runs the steps a file lacks in order, in one transaction, and sets its version after each.
struct SchemaStep {
  int version;      // the version the step brings the file to
  const char* sql;  // its statements ("" for a version whose changes a later step makes again)
  // What the step works out in C++ after its statements (none for most): SQLITE_OK or the
  // failure.
  int (*work)(const Connection& db) = nullptr;
};

// The steps, oldest first. A new version of the schema is one more step at the end (its version
// one past the last, History::kSchemaVersion raised to it): an older file and a new one both
// take it. Its statements work out what it adds from the answers kept, on an empty file too.
constexpr SchemaStep kSchemaSteps[] = {
    // 2: the runs table, and one run per bank and (UTC) day for the answers kept.
    {2,
     "CREATE TABLE runs(id INTEGER PRIMARY KEY, bank INTEGER NOT NULL REFERENCES banks(id),"
     " started INTEGER NOT NULL);"
     "ALTER TABLE answers ADD COLUMN run INTEGER REFERENCES runs(id);"
     "INSERT INTO runs(bank, started) SELECT bank, min(time) FROM answers"
     " GROUP BY bank, date(time, 'unixepoch') ORDER BY min(time);"
     "UPDATE answers SET run = (SELECT r.id FROM runs r WHERE r.bank = answers.bank"
     " AND date(r.started, 'unixepoch') = date(answers.time, 'unixepoch'));"},
    // 3 kept a box per bank and question: the step to 4 works every box out again.
    {3, ""},
    // 4: each question's box, by its identity, is one more than its right answers since its
    // last wrong one (box 1 for none), at most 5.
    {4,
     "DROP TABLE IF EXISTS boxes;"
     "CREATE TABLE boxes(question TEXT PRIMARY KEY, box INTEGER NOT NULL, last INTEGER NOT NULL)"
     " WITHOUT ROWID;"
     "INSERT INTO boxes(question, box, last)"
     " SELECT a.question, min(5, 1 + sum(a.id > w.lastWrong)), max(a.time)"
     " FROM answers a JOIN (SELECT question, max(CASE WHEN right THEN 0 ELSE id END) AS lastWrong"
     "  FROM answers GROUP BY question) w ON w.question = a.question GROUP BY a.question;"},
    // 5: the running totals by bank, question and number and by run and bank, worked out from
    // the answers kept and from then on kept by a trigger as each answer is saved; and the
    // answers by bank and the start of their question's identity (its first 8 characters: the
    // index holds what a tally reads of them, at a third of the size of the whole identity's). A
    // run's first answer is the one of lowest id (the order kept); an
    // answer of no run counts for run 0, as the reports read it. An answer is right as the
    // reports read it too: its value as an integer is not 0.
    {5,
     "CREATE TABLE question_totals(bank INTEGER NOT NULL, question TEXT NOT NULL,"
     " number INTEGER NOT NULL, asked INTEGER NOT NULL, correct INTEGER NOT NULL,"
     " first_time INTEGER NOT NULL, last_time INTEGER NOT NULL,"
     " PRIMARY KEY(bank, question, number)) WITHOUT ROWID;"
     "CREATE TABLE run_totals(run INTEGER NOT NULL, bank INTEGER NOT NULL,"
     " asked INTEGER NOT NULL, correct INTEGER NOT NULL, started INTEGER NOT NULL,"
     " first_answer INTEGER NOT NULL, last_answer INTEGER NOT NULL,"
     " PRIMARY KEY(run, bank)) WITHOUT ROWID;"
     "INSERT INTO question_totals SELECT bank, question, number, count(*),"
     " sum(CAST(right AS INTEGER) != 0), min(time), max(time)"
     " FROM answers GROUP BY bank, question, number;"
     "INSERT INTO run_totals SELECT g.run, g.bank, g.asked, g.correct, a.time, g.first, g.last"
     " FROM (SELECT ifnull(run, 0) AS run, bank, count(*) AS asked,"
     "  sum(CAST(right AS INTEGER) != 0) AS correct, min(id) AS first, max(id) AS last"
     "  FROM answers GROUP BY 1, 2) g JOIN answers a ON a.id = g.first;"
     "CREATE INDEX answers_by_question ON answers(substr(question, 1, 8), bank, run, right);"
     "CREATE TRIGGER answer_totals AFTER INSERT ON answers BEGIN"
     " INSERT INTO question_totals VALUES (new.bank, new.question, new.number, 1,"
     "  CAST(new.right AS INTEGER) != 0, new.time, new.time)"
     "  ON CONFLICT(bank, question, number) DO UPDATE SET asked = asked + 1,"
     "  correct = correct + excluded.correct,"
     "  first_time = min(first_time, excluded.first_time),"
     "  last_time = max(last_time, excluded.last_time);"
     " INSERT INTO run_totals VALUES (ifnull(new.run, 0), new.bank, 1,"
     "  CAST(new.right AS INTEGER) != 0, new.time, new.id, new.id)"
     "  ON CONFLICT(run, bank) DO UPDATE SET asked = asked + 1,"
     "  correct = correct + excluded.correct,"
     "  started = CASE WHEN excluded.first_answer < first_answer THEN excluded.started"
     "   ELSE started END,"
     "  first_answer = min(first_answer, excluded.first_answer),"
     "  last_answer = max(last_answer, excluded.last_answer);"
     " END;"},
    // 6: each question's FSRS memory in place of its box, worked out by replaying its answers.
    {6, "", history_memory::ReplayAnswers},
};
static_assert(std::size(kSchemaSteps) == kSchemaVersion - 1 &&
                  kSchemaSteps[std::size(kSchemaSteps) - 1].version == kSchemaVersion,
              "one step for each version after the first, the last one the schema's own");

bool Damaged(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Makes every missing folder of path's parent, 0700. Answers "" or what went wrong.
std::string MakeParents(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    const std::string folder = path.substr(0, slash);
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
      return folder + ": " + std::strerror(errno);
    }
  }
  return "";
}

// Moves the regular file from to the name to, which must not be taken: 0, or the errno of the
// failure (EEXIST when the name is taken). A link never replaces a file; where the file system
// has no links (the browser's, or FAT), a rename to a name found free stands in for it. Anything
// but a regular file (a folder, say, which link refuses with EPERM too) is never moved.
int MoveUnder(const std::string& from, const std::string& to) {
  if (link(from.c_str(), to.c_str()) == 0) {
    unlink(from.c_str());
    return 0;
  }
  const int linkFault = errno;
  if (linkFault != EMLINK && linkFault != EPERM && linkFault != ENOSYS && linkFault != EOPNOTSUPP) {
    return linkFault;
  }
  struct stat st {};
  if (lstat(from.c_str(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return linkFault;
  if (lstat(to.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The name a damaged file is moved to; never one that is already taken.
std::string MoveAside(const std::string& path) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  for (int n = 1; n < 100; ++n) {
    std::string aside = path + ".damaged-" + stamp;
    if (n > 1) aside += "-" + std::to_string(n);
    if (const int fault = MoveUnder(path, aside); fault != 0) {
      if (fault == EEXIST) continue;
      return "";
    }
    // The write-ahead log belongs to the damaged file: it goes with it, and must never be
    // played into the new one. The shared-memory index is rebuilt from nothing.
    const std::string wal = path + "-wal";
    if (access(wal.c_str(), F_OK) == 0) MoveUnder(wal, aside + "-wal");
    unlink((path + "-shm").c_str());
    return aside;
  }
  return "";
}

// Whether the file at path, when there is one, begins as an SQLite database does. SQLite takes a
// file too short for its header for an empty database and would write over it.
bool LooksLikeADatabase(const std::string& path) {
  FileKind kind = FileKind::kNone;
  const int fd = OpenRegularForReading(path, kind);
  if (fd < 0) return kind == FileKind::kNone || kind == FileKind::kUnknown;  // SQLite says why
  char header[16] = {};
  const ssize_t n = read(fd, header, sizeof header);
  close(fd);
  return n == 0 || (n == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0);
}

const std::string& BankIdentityOf(std::int64_t row,
                                  const std::map<std::int64_t, std::string>& names) {
  static const std::string kUnknown;
  const auto it = names.find(row);
  return it == names.end() ? kUnknown : it->second;
}

// How a line about a history that is not in use begins.
std::string NotKept(bool forReading) {
  return forReading ? "The study history could not be read: " : "The study history was not kept: ";
}

// The schema's version and how many objects it has, read together in one snapshot (two reads
// could fall either side of another program making the schema).
int UserVersion(const Connection& db, int& version, int& objects) {
  Statement st;
  int rc = st.Prepare(db,
                      "SELECT (SELECT user_version FROM pragma_user_version),"
                      " (SELECT count(*) FROM sqlite_schema)");
  if (rc == SQLITE_OK && (rc = st.Step()) == SQLITE_ROW) {
    version = st.Int(0);
    objects = st.Int(1);
    rc = SQLITE_OK;
  }
  return rc;
}

int SetUserVersion(const Connection& db, int version) {
  return db.Exec(("PRAGMA user_version = " + std::to_string(version)).c_str());
}

// Why there is no default place for the history: each variable unset or not absolute.
std::string NoPlaceText(const char* xdgStateHome, const char* home) {
  const bool xdgSet = xdgStateHome != nullptr && *xdgStateHome != '\0';
  const bool homeSet = home != nullptr && *home != '\0';
  if (!xdgSet && !homeSet) return "neither XDG_STATE_HOME nor HOME is set";
  if (xdgSet && homeSet) return "neither XDG_STATE_HOME nor HOME is an absolute path";
  return xdgSet ? "XDG_STATE_HOME is not an absolute path and HOME is not set"
                : "XDG_STATE_HOME is not set and HOME is not an absolute path";
}

// A history that is there but not a regular file (through any links): a FIFO would be waited
// on, a device such as /dev/null written beside, a directory taken for a damaged file.
bool ThereButNotRegular(const std::string& path) {
  const FileKind kind = KindOf(path);
  return kind == FileKind::kDirectory || kind == FileKind::kOther;
}

}  // namespace

std::string DefaultHistoryPath(const std::string& xdgStateHome, const std::string& home) {
  if (!xdgStateHome.empty() && xdgStateHome[0] == '/') return xdgStateHome + "/myolex/history.db";
  if (!home.empty() && home[0] == '/') return home + "/.local/state/myolex/history.db";
  return "";
}

History History::Open(const std::string& bankId, const std::string& path) {
  return Open(bankId, path, {});
}

History History::Open(const std::string& bankId, const std::string& path,
                      const std::vector<std::string>& questionIds) {
  History h;
  h.bankId_ = bankId;
  h.path_ = path;
  h.questionIds_.insert(questionIds.begin(), questionIds.end());
  h.OpenAt(false);
  return h;
}

History History::OpenForReading(const std::string& bankId, const std::string& path) {
  return OpenForReading(bankId, path, {});
}

History History::OpenForReading(const std::string& bankId, const std::string& path,
                                const std::vector<std::string>& questionIds) {
  History h;
  h.bankId_ = bankId;
  h.path_ = path;
  h.questionIds_.insert(questionIds.begin(), questionIds.end());
  h.OpenAt(true);
  return h;
}

History::History(History&& o) noexcept {
  *this = std::move(o);
}

History& History::operator=(History&& o) noexcept {
  if (this != &o) {
    Close();
    bankId_ = std::move(o.bankId_);
    path_ = std::move(o.path_);
    questionIds_ = std::move(o.questionIds_);
    db_ = std::move(o.db_);
    insert_ = std::move(o.insert_);
    readMemory_ = std::move(o.readMemory_);
    writeMemory_ = std::move(o.writeMemory_);
    fsrs_ = o.fsrs_;
    bankRow_ = o.bankRow_;
    run_ = o.run_;
    openProblem_ = std::move(o.openProblem_);
    lost_ = o.lost_;
    lostReason_ = std::move(o.lostReason_);
    problem_ = std::move(o.problem_);
  }
  return *this;
}

History::~History() {
  Close();
}

void History::Close() {
  insert_.Finalize();
  readMemory_.Finalize();
  writeMemory_.Finalize();
  db_.Close();
}

void History::Refuse(std::string problem) {
  openProblem_ = std::move(problem);
  Close();
  UpdateProblem();
}

void History::OpenAt(bool forReading) {
  if (!FindPlace(forReading)) return;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Looked at again each time: another program may have put something else there.
    if (ThereButNotRegular(path_)) {
      Refuse(NotKept(forReading) + path_ + " is not a regular file; it is left as it was.");
      return;
    }
    // The first failure's message: a rollback after it would leave its own in its place.
    std::string why;
    int rc = Connect(forReading);
    if (rc == SQLITE_OK && !Migrate(forReading, rc, why)) return;
    if (rc == SQLITE_OK) rc = Prepare(forReading);
    if (rc == SQLITE_OK) return;
    if (!Recover(forReading, attempt > 0, rc, why)) return;
  }
}

bool History::FindPlace(bool forReading) {
  if (path_.empty()) {
    const char* xdg = std::getenv("XDG_STATE_HOME");
    const char* home = std::getenv("HOME");
    path_ = DefaultHistoryPath(xdg ? xdg : "", home ? home : "");
    if (path_.empty()) {
      Refuse(NotKept(forReading) + NoPlaceText(xdg, home) + ".");
      return false;
    }
  }
  if (ThereButNotRegular(path_)) {
    Refuse(NotKept(forReading) + path_ + " is not a regular file; it is left as it was.");
    return false;
  }
  if (forReading) return KindOf(path_) != FileKind::kNone;  // none: no history yet
  if (const std::string fault = MakeParents(path_); !fault.empty()) {
    Refuse("The study history was not kept: cannot make the folder " + fault + ".");
    return false;
  }
  // A new history is private to its user from the start (SQLite's own logs take its mode).
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  return true;
}

int History::Connect(bool forReading) {
  // SQLite takes a file too short for its header for an empty database, and would write it.
  if (!LooksLikeADatabase(path_)) return SQLITE_NOTADB;
  // One connection per History, used by one thread at a time: no locking inside SQLite.
  const int flags =
      (forReading ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
  int rc = db_.Open(path_, flags);
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(db_.get(), 1);
  sqlite3_busy_timeout(db_.get(), kBusyMilliseconds);
  if (kConnectionSql) rc = db_.Exec(kConnectionSql);
  // A reader scans the answers once: a small cache, so that its memory is the same for a
  // short history and a long one.
  if (rc == SQLITE_OK && forReading) rc = db_.Exec("PRAGMA cache_size = -256");
  return rc;
}

bool History::Migrate(bool forReading, int& rc, std::string& why) {
  int version = 0;
  int objects = 0;
  rc = UserVersion(db_, version, objects);
  if (rc == SQLITE_OK && version == 0 && objects == 0) {
    if (forReading) {
      Close();  // an empty file: no history yet
      return false;
    }
    // New: made whole in one transaction (another program may be making it at once).
    Transaction make(db_, "BEGIN IMMEDIATE");
    rc = make.Begun();
    if (rc == SQLITE_OK) rc = UserVersion(db_, version, objects);
    if (rc == SQLITE_OK && version == 0 && objects == 0) {
      rc = db_.Exec(kCreateSql);
      version = kCreatedVersion;
      rc = rc == SQLITE_OK ? Upgrade(version) : rc;
    }
    if (rc == SQLITE_OK) rc = make.Commit();
    if (rc == SQLITE_OK) rc = UserVersion(db_, version, objects);
    if (rc != SQLITE_OK) {
      why = db_.ErrorText(rc);
      make.Rollback();
    }
  } else if (rc == SQLITE_OK && version >= 1 && version < kSchemaVersion && forReading) {
    // A reader of an older history brings it up to date first, as the next study run would,
    // and reads it then; a history it cannot write to is said to be older, as before.
    if (BroughtUpToDate()) rc = UserVersion(db_, version, objects);
  } else if (rc == SQLITE_OK && version >= 1 && version < kSchemaVersion && !forReading) {
    // Every step of the upgrade in one transaction: the file is either as it was or whole.
    Transaction upgrade(db_, "BEGIN IMMEDIATE");
    rc = upgrade.Begun();
    if (rc == SQLITE_OK) rc = UserVersion(db_, version, objects);  // another may have done it
    if (rc == SQLITE_OK && version >= 1) rc = Upgrade(version);
    if (rc == SQLITE_OK) rc = upgrade.Commit();
    if (rc != SQLITE_OK) {
      why = db_.ErrorText(rc);
      upgrade.Rollback();
      if (!Damaged(rc)) {
        Refuse(NotKept(forReading) + path_ + " could not be brought up to date (" + why +
               "); it is left as it was.");
        return false;
      }
    } else {
      rc = UserVersion(db_, version, objects);
    }
  }
  if (rc == SQLITE_OK && version != kSchemaVersion) {
    Refuse(NotKept(forReading) + path_ +
           (version > kSchemaVersion ? " is from a newer Myolex; it is left as it was."
            : version >= 1           ? " is older; the next study run brings it up to date."
                                     : " is not a Myolex study history; it is left as it was."));
    return false;
  }
  return true;
}

bool History::BroughtUpToDate() const {
  History writer;
  writer.bankId_ = bankId_;
  writer.path_ = path_;
  if (writer.Connect(false) != SQLITE_OK) return false;
  int rc = SQLITE_OK;
  std::string why;
  return writer.Migrate(false, rc, why) && rc == SQLITE_OK;
}

int History::Upgrade(int& version) {
  for (const SchemaStep& step : kSchemaSteps) {
    if (version >= step.version) continue;
    if (const int rc = db_.Exec(step.sql); rc != SQLITE_OK) return rc;
    if (step.work) {
      if (const int rc = step.work(db_); rc != SQLITE_OK) return rc;
    }
    if (const int rc = SetUserVersion(db_, step.version); rc != SQLITE_OK) return rc;
    version = step.version;
  }
  return SQLITE_OK;
}

int History::Prepare(bool forReading) {
  int rc = SQLITE_OK;
  if (!forReading) {
    // Only a history of this version is changed, so only now does it take the log.
    // Going over to the log takes the file to itself, and SQLite does not wait for that when
    // another program is making the same new history: it is tried again for a while.
    rc = db_.Exec(kJournalSql);
    for (int i = 0; (rc & 0xff) == SQLITE_BUSY && i < kBusyMilliseconds / 10; ++i) {
      sqlite3_sleep(10);
      rc = db_.Exec(kJournalSql);
    }
    if (rc == SQLITE_OK) {
      rc = insert_.Prepare(db_,
                           "INSERT INTO answers(bank, run, time, number, question, choice,"
                           " right, seconds) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    }
    if (rc == SQLITE_OK) rc = readMemory_.Prepare(db_, history_memory::kReadSql);
    if (rc == SQLITE_OK) rc = writeMemory_.Prepare(db_, history_memory::kWriteSql);
  }
  if (rc == SQLITE_OK) {
    // The bank's row, when it is known already (a new bank gets it with its first answer).
    Statement st;
    rc = st.Prepare(db_, "SELECT id FROM banks WHERE identity = ?1");
    if (rc == SQLITE_OK) {
      rc = st.Bind(1, bankId_).Step();
      if (rc == SQLITE_ROW) bankRow_ = st.Int64(0);
      rc = rc == SQLITE_ROW || rc == SQLITE_DONE ? SQLITE_OK : rc;
    }
  }
  return rc;
}

bool History::Recover(bool forReading, bool again, int rc, std::string why) {
  if (why.empty()) why = db_.ErrorText(rc);
  Close();
  if (!Damaged(rc) || forReading || again) {
    Refuse(NotKept(forReading) + path_ + ": " + why + ".");
    return false;
  }
  const std::string aside = MoveAside(path_);
  if (aside.empty()) {
    Refuse(NotKept(forReading) + path_ +
           " is damaged and could not be moved aside; it is left as it was.");
    return false;
  }
  openProblem_ = "The study history " + path_ + " was damaged: it was moved to " + aside +
                 " and a new one was begun.";
  UpdateProblem();
  const int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) close(fd);
  return true;
}

void History::Record(const AnswerRecord& a) {
  if (!db_ || !insert_) {
    // Closed after it was found damaged: the answers of the rest of the run are counted lost.
    // A history that never opened has said so already.
    if (!lostReason_.empty()) {
      ++lost_;
      UpdateProblem();
    }
    return;
  }
  Transaction keep(db_, "BEGIN IMMEDIATE");
  int rc = keep.Begun();
  if (rc == SQLITE_OK && bankRow_ == 0) {
    Statement st;
    rc = st.Prepare(db_, "INSERT INTO banks(identity) VALUES (?1) ON CONFLICT DO NOTHING");
    if (rc == SQLITE_OK) rc = st.Bind(1, bankId_).Run();
    if (rc == SQLITE_OK) rc = st.Prepare(db_, "SELECT id FROM banks WHERE identity = ?1");
    if (rc == SQLITE_OK) {
      rc = st.Bind(1, bankId_).Step();
      if (rc == SQLITE_ROW) {
        bankRow_ = st.Int64(0);
        rc = SQLITE_OK;
      } else if (rc == SQLITE_DONE) {
        rc = SQLITE_ERROR;
      }
    }
  }
  std::int64_t run = run_;
  if (rc == SQLITE_OK && run == 0) {
    Statement st;
    rc = st.Prepare(db_, "INSERT INTO runs(bank, started) VALUES (?1, ?2)");
    if (rc == SQLITE_OK) rc = st.Bind(1, bankRow_).Bind(2, a.unixTime).Run();
    if (rc == SQLITE_OK) run = db_.LastInsertRowid();
  }
  if (rc == SQLITE_OK) {
    rc = insert_.Bind(1, bankRow_)
             .Bind(2, run)
             .Bind(3, a.unixTime)
             .Bind(4, a.number)
             .Bind(5, a.questionId)
             .Bind(6, a.choice)
             .Bind(7, a.right)
             .Bind(8, std::isfinite(a.seconds) ? a.seconds : 0.0)
             .Run();
  }
  if (rc == SQLITE_OK) {
    rc =
        history_memory::Review(readMemory_, writeMemory_, a.questionId, a.right, a.unixTime, fsrs_);
  }
  if (rc == SQLITE_OK) rc = keep.Commit();
  if (rc == SQLITE_OK) {
    run_ = run;
    return;
  }
  Fail("keeping an answer", rc);
}

void History::Fail(const std::string& doing, int code) {
  const std::string why = db_.ErrorText(code);
  if (db_.InTransaction()) db_.Exec("ROLLBACK");
  if (bankRow_ != 0 && run_ == 0) bankRow_ = 0;  // the bank's row may have been rolled back
  ++lost_;
  lostReason_ = doing + " in " + path_ + ": " + why;
  if (Damaged(code)) {
    // Found damaged while running: never written again; moved aside so that the next run
    // begins a new history.
    Close();
    const std::string aside = MoveAside(path_);
    lostReason_ = aside.empty() ? path_ + " is damaged; it is left as it was"
                                : path_ + " is damaged; it was moved to " + aside;
  }
  UpdateProblem();
}

void History::UpdateProblem() {
  problem_ = openProblem_;
  if (lost_ > 0) {
    if (!problem_.empty()) problem_ += " ";
    problem_ += std::to_string(lost_) + (lost_ == 1 ? " answer was" : " answers were") +
                " not kept in the study history";
    problem_ += lostReason_.empty() ? "." : " (" + lostReason_ + ").";
  }
}

bool History::Scan(bool full, const std::function<void(const AnswerRecord&)>& each) const {
  if (!db_) return true;
  // By the bank's questions when they are known (whatever bank they were asked from), else by
  // the bank. Read in the order kept, one row at a time.
  const bool byQuestion = !questionIds_.empty();
  std::string sql = full ? "SELECT time, number, right, run, question, choice, seconds, bank"
                    : byQuestion ? "SELECT time, number, right, run, question"
                                 : "SELECT time, number, right, run";
  sql += byQuestion ? " FROM answers ORDER BY id"
                    : " FROM answers WHERE +bank = (SELECT id FROM banks WHERE identity = ?1)"
                      " ORDER BY id";
  Statement st;
  if (st.Prepare(db_, sql.c_str()) != SQLITE_OK) return false;
  st.Bind(1, bankId_);
  // The banks' identities by their rows, read once (there are few).
  std::map<std::int64_t, std::string> bankNames;
  if (full) {
    Statement banks;
    if (banks.Prepare(db_, "SELECT id, identity FROM banks") == SQLITE_OK) {
      while (banks.Step() == SQLITE_ROW) bankNames[banks.Int64(0)] = banks.Text(1);
    }
  }
  AnswerRecord a;
  std::int64_t bankRow = 0;
  bool bankKnown = false;
  int rc;
  while ((rc = st.Step()) == SQLITE_ROW) {
    if (full || byQuestion) {
      const std::string_view question = st.TextView(4);
      if (byQuestion && !questionIds_.contains(question)) continue;
      a.questionId.assign(question);
    }
    a.unixTime = st.Int64(0);
    a.number = st.Int(1);
    a.right = st.Int(2) != 0;
    a.run = st.Int64(3);
    if (full) {
      a.choice = st.Int(5);
      a.seconds = st.Double(6);
      const std::int64_t row = st.Int64(7);
      if (!bankKnown || row != bankRow) {
        a.bank = BankIdentityOf(row, bankNames);
        bankRow = row;
        bankKnown = true;
      }
    }
    each(a);
  }
  return rc == SQLITE_DONE;
}

bool History::EachAnswer(const std::function<void(const AnswerRecord&)>& each) const {
  return Scan(true, each);
}

HistoryTally History::Tally(std::int64_t leaveOut, bool* whole) const {
  HistoryTally tally;
  const bool read = !db_ || TallyTotals(leaveOut, tally);
  if (whole) *whole = read;
  return tally;
}

namespace {

// A question answered from a bank, as a tally looks its answers up.
struct AnsweredQuestion {
  std::string id;
  std::string start;  // the start of the identity that the index answers_by_question holds
  bool counts = false;
  bool alone = true;  // no other question of the bank begins with start
};

// How the answers of one bank count for a tally, by the questions answered from it.
struct BankShare {
  Score in;                                 // the answers that count
  Score out;                                // those that do not
  std::vector<AnsweredQuestion> questions;  // in the order of their identities, each once (a
                                            // question may have had more than one number)
  // Every answer counts, or none does: the bank's run totals are taken as they are.
  bool Whole() const { return out.asked == 0; }
  bool None() const { return in.asked == 0; }
};

// A run's answers to a question of a bank, by the index: those whose identity begins as the
// question's, and (for a question not alone in its start) of the identity itself. (The "+"
// keeps SQLite from putting the identity into the index's expression, which would then no
// longer be the index's.)
constexpr const char* kAnswersByStartSql =
    "SELECT ifnull(run, 0), right FROM answers WHERE bank = ?1 AND substr(question, 1, 8) = ?2";
constexpr const char* kAnswersByIdentitySql =
    "SELECT ifnull(run, 0), right FROM answers WHERE bank = ?1 AND substr(question, 1, 8) = ?2"
    " AND +question = ?3";

using RunBank = std::pair<std::int64_t, std::int64_t>;  // a run and a bank

// The answers of one run, read in the order kept (ids first to last).
int EachAnswerOfRun(const Connection& db, std::int64_t run, std::int64_t first, std::int64_t last,
                    const std::function<void(const Statement&)>& each) {
  Statement st;
  int rc = st.Prepare(db,
                      "SELECT time, right, question, bank, number FROM answers"
                      " WHERE id BETWEEN ?1 AND ?2 AND ifnull(run, 0) = ?3 ORDER BY id");
  if (rc != SQLITE_OK) return rc;
  st.Bind(1, first).Bind(2, last).Bind(3, run);
  while ((rc = st.Step()) == SQLITE_ROW) each(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

bool History::TallyTotals(std::int64_t leaveOut, HistoryTally& tally) const {
  // The answers of each question, by bank: those that count go to the tally.
  std::map<std::int64_t, BankShare> banks;
  {
    Statement st;
    if (st.Prepare(db_,
                   "SELECT bank, question, number, asked, correct, first_time, last_time,"
                   " substr(question, 1, 8) FROM question_totals ORDER BY bank, question") !=
        SQLITE_OK) {
      return false;
    }
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
      const std::int64_t bank = st.Int64(0);
      const std::string_view question = st.TextView(1);
      const Score score{.right = st.Int(4), .asked = st.Int(3)};
      BankShare& share = banks[bank];
      const bool counts = Counts(bank, question);
      Score& side = counts ? share.in : share.out;
      side.asked += score.asked;
      side.right += score.right;
      if (share.questions.empty() || share.questions.back().id != question) {
        share.questions.push_back(
            {.id = std::string(question), .start = st.Text(7), .counts = counts});
      }
      if (counts) tally.AddQuestion(st.Int(2), score, st.Int64(5), st.Int64(6));
    }
    if (rc != SQLITE_DONE) return false;
    // Identities that begin alike are next to one another in their order.
    for (auto& [bank, share] : banks) {
      std::vector<AnsweredQuestion>& q = share.questions;
      for (std::size_t i = 0; i < q.size(); ++i) {
        q[i].alone = (i == 0 || q[i - 1].start != q[i].start) &&
                     (i + 1 == q.size() || q[i + 1].start != q[i].start);
      }
    }
  }
  // The banks some of whose answers count: the runs' totals of the answers that count, from
  // those answers by question (or those that do not, when they are fewer).
  // By run and bank, where the bank is not whole: in order, each run and bank once.
  std::vector<std::pair<RunBank, Score>> counted;
  {
    Statement byStart;
    Statement byIdentity;
    if (byStart.Prepare(db_, kAnswersByStartSql) != SQLITE_OK ||
        byIdentity.Prepare(db_, kAnswersByIdentitySql) != SQLITE_OK) {
      return false;
    }
    for (const auto& [bank, share] : banks) {
      if (share.Whole() || share.None()) continue;
      const bool byIn = share.in.asked <= share.out.asked;
      for (const AnsweredQuestion& question : share.questions) {
        if (question.counts != byIn) continue;
        Statement& st = question.alone ? byStart : byIdentity;
        st.Reset();
        st.Bind(1, bank).Bind(2, question.start);
        if (!question.alone) st.Bind(3, question.id);
        int rc;
        // Counted down from the run's totals (added below) when read by the answers that do
        // not count.
        const int sign = byIn ? 1 : -1;
        while ((rc = st.Step()) == SQLITE_ROW) {
          counted.push_back(
              {{st.Int64(0), bank}, {.right = st.Int(1) != 0 ? sign : 0, .asked = sign}});
        }
        if (rc != SQLITE_DONE) return false;
      }
    }
    std::sort(counted.begin(), counted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::size_t kept = 0;
    for (std::size_t i = 0; i < counted.size(); ++i) {
      if (kept > 0 && counted[kept - 1].first == counted[i].first) {
        counted[kept - 1].second.asked += counted[i].second.asked;
        counted[kept - 1].second.right += counted[i].second.right;
      } else {
        counted[kept++] = counted[i];
      }
    }
    counted.resize(kept);
  }
  // Each run's answers that count, from its totals by bank, in the order of the runs' numbers:
  // how many runs have one, and the kRunsShown numbered last.
  struct CountedRun {
    std::int64_t run = 0;
    Score score;
    bool exact = true;  // false: some of its answers do not count
  };
  std::size_t runCount = 0;
  std::array<CountedRun, HistoryTally::kRunsShown> last;  // a ring, from runCount on
  {
    Statement st;
    if (st.Prepare(db_, "SELECT run, bank, asked, correct FROM run_totals ORDER BY run, bank") !=
        SQLITE_OK) {
      return false;
    }
    CountedRun now;
    std::size_t nextCounted = 0;
    std::int64_t shareBank = 0;
    const BankShare* share = nullptr;
    const auto endRun = [&] {
      if (now.score.asked > 0) last[runCount++ % last.size()] = now;
    };
    int rc;
    while ((rc = st.Step()) == SQLITE_ROW) {
      const std::int64_t run = st.Int64(0);
      const std::int64_t bank = st.Int64(1);
      if (run != now.run) {
        endRun();
        now = CountedRun{};
        now.run = run;
      }
      if (leaveOut != 0 && run == leaveOut) continue;
      if (share == nullptr || bank != shareBank) {
        const auto found = banks.find(bank);
        share = found == banks.end() ? nullptr : &found->second;
        shareBank = bank;
      }
      if (share == nullptr || share->None()) continue;
      Score score{.right = st.Int(3), .asked = st.Int(2)};
      if (!share->Whole()) {
        const RunBank key{run, bank};
        while (nextCounted < counted.size() && counted[nextCounted].first < key) ++nextCounted;
        const Score delta = nextCounted < counted.size() && counted[nextCounted].first == key
                                ? counted[nextCounted].second
                                : Score{};
        const bool byIn = share->in.asked <= share->out.asked;
        score = byIn
                    ? delta
                    : Score{.right = score.right + delta.right, .asked = score.asked + delta.asked};
        now.exact = false;
      }
      now.score.asked += score.asked;
      now.score.right += score.right;
    }
    if (rc != SQLITE_DONE) return false;
    endRun();
  }
  // The ids of a run's first and last answers, and the time of its first that counts when all
  // of its answers that count are of banks whose every answer counts.
  Statement spanOf;
  if (spanOf.Prepare(db_,
                     "SELECT bank, started, first_answer, last_answer FROM run_totals"
                     " WHERE run = ?1") != SQLITE_OK) {
    return false;
  }
  const auto span = [&](std::int64_t run, std::int64_t& first, std::int64_t& lastId,
                        std::int64_t& started) {
    first = std::numeric_limits<std::int64_t>::max();
    lastId = std::numeric_limits<std::int64_t>::min();
    std::int64_t firstCounted = std::numeric_limits<std::int64_t>::max();
    spanOf.Reset();
    spanOf.Bind(1, run);
    int rc;
    while ((rc = spanOf.Step()) == SQLITE_ROW) {
      first = std::min(first, spanOf.Int64(2));
      lastId = std::max(lastId, spanOf.Int64(3));
      const auto share = banks.find(spanOf.Int64(0));
      if (share != banks.end() && share->second.Whole() && !share->second.None() &&
          spanOf.Int64(2) < firstCounted) {
        firstCounted = spanOf.Int64(2);
        started = spanOf.Int64(1);
      }
    }
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  };
  // The answers of the run left out come out of the questions' totals.
  if (leaveOut != 0) {
    std::int64_t first = 0, lastId = 0, started = 0;
    if (span(leaveOut, first, lastId, started) != SQLITE_OK) return false;
    const int rc = first > lastId
                       ? SQLITE_OK
                       : EachAnswerOfRun(db_, leaveOut, first, lastId, [&](const Statement& a) {
                           if (Counts(a.Int64(3), a.TextView(2))) {
                             tally.Remove(a.Int(4), a.Int(1) != 0);
                           }
                         });
    if (rc != SQLITE_OK) return false;
  }
  // The last runs, each with the time of its first answer that counts: where some of its
  // answers do not count, read from its answers.
  std::map<std::int64_t, HistoryTally::RunScore> shown;
  for (std::size_t i = runCount > last.size() ? runCount - last.size() : 0; i < runCount; ++i) {
    const CountedRun& run = last[i % last.size()];
    std::int64_t first = 0, lastId = 0, started = 0;
    if (span(run.run, first, lastId, started) != SQLITE_OK) return false;
    if (!run.exact) {
      bool found = false;
      const int rc = EachAnswerOfRun(db_, run.run, first, lastId, [&](const Statement& a) {
        if (!found && Counts(a.Int64(3), a.TextView(2))) {
          found = true;
          started = a.Int64(0);
        }
      });
      if (rc != SQLITE_OK) return false;
    }
    shown.emplace(run.run, HistoryTally::RunScore{run.run, started, run.score});
  }
  tally.SetRuns(runCount, std::move(shown));
  return true;
}

std::vector<AnswerRecord> History::Answers() const {
  std::vector<AnswerRecord> answers;
  Scan(true, [&](const AnswerRecord& a) { answers.push_back(a); });
  return answers;
}

}  // namespace myolex::study

namespace myolex::study {

std::vector<QuestionMemory> History::Memory() const {
  return db_ ? history_memory::ReadAll(db_) : std::vector<QuestionMemory>();
}

}  // namespace myolex::study
