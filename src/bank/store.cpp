// The question store on SQLite: the file read in place, read-only, one read transaction for each
// lookup, so nothing is ever written to the bank, beside it or anywhere else.
#include "bank/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "sqlite/sqlite.h"
#include "text/cp437.h"
#include "text/file_kind.h"

namespace myolex {

namespace {

using sqlite::Connection;
using sqlite::Statement;

constexpr std::string_view kTable = "AnatDat";
constexpr std::string_view kIndex = "Q";

std::string Quoted(std::string_view name) {
  return "\"" + std::string(name) + "\"";
}

std::string TableText() {
  return "the table " + Quoted(kTable);
}

// ASCII case-insensitive equality, as SQLite compares names.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return false;
  }
  return true;
}

// A file: URI for path that SQLite opens read-only; immutable (no locks, no journal or WAL
// looked at) only where the file itself holds every change. Every byte but the unreserved ones
// and "/" is escaped.
std::string ReadOnlyUri(const std::string& path, bool immutable) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : path) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~' || c == '/') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

std::uint32_t BigEndian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// Reads the first bytes of path into buf (the rest left as it was); the count read, or -1 with
// errno set when the file cannot be opened. POSIX calls, not a stream: the header is 100 bytes.
// Anything but a regular file is not read at all (a FIFO or a terminal would be waited on).
long ReadStart(const std::string& path, unsigned char* buf, std::size_t size) {
  FileKind kind = FileKind::kNone;
  const int fd = OpenRegularForReading(path, kind);
  if (fd < 0) return -1;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = read(fd, buf + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  const int saved = errno;
  close(fd);
  errno = saved;
  return static_cast<long>(done);
}

}  // namespace

std::string FileKindFault(const std::string& path) {
  switch (KindOf(path)) {
    case FileKind::kRegular:
      return "";
    case FileKind::kNone:
      return "no such file";
    case FileKind::kDirectory:
      return "not a question database (it is a directory)";
    case FileKind::kOther:
      return "is not a regular file";
    case FileKind::kUnknown:
      break;
  }
  return std::string("cannot be read (") + std::strerror(errno) + ")";
}

namespace {

// Checks that path is a regular, non-empty SQLite file whose size matches its header, looking
// at its kind before anything opens it.
void CheckFile(const std::string& path) {
  if (const std::string fault = FileKindFault(path); !fault.empty()) throw StoreError(fault);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    throw StoreError(std::string("cannot be read (") + std::strerror(errno) + ")");
  }
  if (!S_ISREG(st.st_mode)) throw StoreError("is not a regular file");  // replaced meanwhile
  if (st.st_size == 0) throw StoreError("not a question database (the file is empty)");

  unsigned char header[100] = {};
  const long got = ReadStart(path, header, sizeof header);
  if (got < 0) throw StoreError(std::string("cannot be read (") + std::strerror(errno) + ")");
  if (got < static_cast<long>(sizeof header) || std::memcmp(header, "SQLite format 3", 16) != 0) {
    throw StoreError("not a question database (file is not a database)");
  }
  std::uint32_t pageSize = BigEndian(header + 16, 2);
  if (pageSize == 1) pageSize = 65536;
  if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
    throw StoreError("the database is damaged (bad page size)");
  }
  const auto size = static_cast<unsigned long long>(st.st_size);
  // The page count in the header is valid only while its change counter matches.
  const std::uint32_t pages = BigEndian(header + 28, 4);
  const bool pagesValid = pages != 0 && std::memcmp(header + 24, header + 92, 4) == 0;
  if (size % pageSize != 0 || (pagesValid && size < 1ULL * pages * pageSize)) {
    throw StoreError("the database is damaged (the file is truncated)");
  }
}

}  // namespace

namespace {

std::string FileName(const std::string& path) {
  // What follows the last "/" (all of path when it has none).
  return path.substr(path.rfind('/') + 1);
}

// The failure code of db's last call (its extended code when it has one) as a StoreError.
[[noreturn]] void Fail(sqlite3* db, int code, const std::string& path = {}) {
  const int extended = db != nullptr ? sqlite3_extended_errcode(db) : code;
  const std::string detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  switch (extended) {
    case SQLITE_READONLY_ROLLBACK:
      throw StoreError("the database was left half-written: its journal \"" + FileName(path) +
                       "-journal\" must be applied by a program that may write the file");
    case SQLITE_READONLY_RECOVERY:
    case SQLITE_READONLY_CANTINIT:
    case SQLITE_READONLY_CANTLOCK:
      throw StoreError("the database has changes in its write-ahead log \"" + FileName(path) +
                       "-wal\" that a program that may write the file must apply");
    default:
      break;
  }
  switch (code & 0xff) {
    case SQLITE_NOTADB:
      throw StoreError("not a question database (" + detail + ")");
    case SQLITE_CORRUPT:
    case SQLITE_FORMAT:
    case SQLITE_RANGE:
      throw StoreError("the database is damaged (" + detail + ")");
    default:
      throw StoreError("the database cannot be read (" + detail + ")");
  }
}

// Prepares sql on db; preparing may read the schema of path, and fail as a step does.
Statement Prepare(sqlite3* db, const char* sql, const std::string& path = {}) {
  Statement s;
  if (const int rc = s.Prepare(db, sql, SQLITE_PREPARE_PERSISTENT); rc != SQLITE_OK) {
    Fail(db, rc, path);
  }
  return s;
}

// Runs one step of s; true when it produced a row. Throws StoreError on a failure.
bool Step(Statement& s, const std::string& path = {}) {
  const int rc = s.Step();
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  s.Reset();
  Fail(s.Db(), rc, path);
}

// Identity, size and times of path; all -1 when it cannot be looked at.
void StatInto(const std::string& path, long long* out) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    std::fill(out, out + 6, -1);
    return;
  }
  out[0] = static_cast<long long>(st.st_dev);
  out[1] = static_cast<long long>(st.st_ino);
  out[2] = static_cast<long long>(st.st_size);
  out[3] = static_cast<long long>(st.st_mtim.tv_sec);
  out[4] = static_cast<long long>(st.st_mtim.tv_nsec);
  out[5] = static_cast<long long>(st.st_ctim.tv_nsec);
}

// The identity, size and modification time of path into out, as StatInto, without the time of
// its last change of owner or mode: SQLite running as root gives a log it opens its database's
// owner again, each time.
void StatLogInto(const std::string& path, long long* out) {
  StatInto(path, out);
  out[5] = 0;
}

// Reads the first bytes of the file db holds into buf through db's own descriptor: a close of a
// descriptor of this process's own would take db's locks of the file away. False when db holds
// no file.
bool ReadStartVia(sqlite3* db, unsigned char* buf, int size) {
  sqlite3_file* file = nullptr;
  if (db == nullptr || sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != 0 ||
      file == nullptr || file->pMethods == nullptr) {
    return false;
  }
  const int rc = file->pMethods->xRead(file, buf, size, 0);
  return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;  // a short read fills with zeros
}

// The state of path now. held is a connection open on the file stamped as heldStamp (or
// nullptr): where path is still that file, its header is read through held.
QuestionStore::FileStamp StampOf(const std::string& path, sqlite3* held = nullptr,
                                 const QuestionStore::FileStamp* heldStamp = nullptr) {
  QuestionStore::FileStamp stamp;
  StatInto(path, stamp.stat.data());
  StatLogInto(path + "-wal", stamp.stat.data() + 6);
  const bool same = held != nullptr && heldStamp != nullptr && stamp.stat[1] != -1 &&
                    stamp.stat[0] == heldStamp->stat[0] && stamp.stat[1] == heldStamp->stat[1];
  if (!same || !ReadStartVia(held, stamp.header.data(), static_cast<int>(stamp.header.size()))) {
    ReadStart(path, stamp.header.data(), stamp.header.size());
  }
  return stamp;
}

long long FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<long long>(st.st_size) : -1;
}

// Checks the table, its columns, its index "Q" and the type of its question numbers.
void CheckLayout(sqlite3* db) {
  {
    Statement s = Prepare(db,
                          "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 "
                          "COLLATE NOCASE");
    s.BindStatic(1, kTable);
    if (!Step(s)) throw StoreError(TableText() + " is missing");
  }
  {
    Statement s = Prepare(db, "SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    s.BindStatic(1, kTable);
    std::vector<std::string> names;
    while (Step(s)) names.push_back(s.Text(0));
    auto has = [&](std::string_view name) {
      for (const auto& n : names)
        if (SameName(n, name)) return true;
      return false;
    };
    for (std::size_t i = 0; i < kColumnNames.size(); ++i) {
      const std::string_view want = kColumnNames[i];
      if (i < names.size() && SameName(names[i], want)) continue;
      if (!has(want)) throw StoreError(TableText() + " has no column " + Quoted(want));
      throw StoreError("column " + std::to_string(i + 1) + " of " + TableText() + " is " +
                       Quoted(names[i]) + ", expected " + Quoted(want));
    }
    if (names.size() > kColumnNames.size()) {
      throw StoreError(TableText() + " has an extra column " + Quoted(names[kColumnNames.size()]));
    }
  }
  std::string indexName;
  {
    Statement s = Prepare(db, "SELECT name, \"unique\" FROM pragma_index_list(?1)");
    s.BindStatic(1, kTable);
    bool unique = false;
    while (Step(s)) {
      if (SameName(s.Text(0), kIndex)) {
        indexName = s.Text(0);
        unique = s.Int(1) != 0;
      }
    }
    if (indexName.empty()) throw StoreError(TableText() + " has no index " + Quoted(kIndex));
    if (!unique) throw StoreError("the index " + Quoted(kIndex) + " is not unique");
  }
  {
    Statement s = Prepare(db, "SELECT name FROM pragma_index_info(?1)");
    s.Bind(1, indexName);
    std::vector<std::string> cols;
    while (Step(s)) cols.push_back(s.Text(0));
    if (cols.size() != 1 || !SameName(cols[0], "QNUM")) {
      throw StoreError("the index " + Quoted(kIndex) + " is not on the column \"QNUM\" alone");
    }
  }
  {
    // A number stored as a blob never equals a text key: no seek could find it. Blobs sort
    // after all text in index Q.
    Statement s = Prepare(db, kBlobNumberSql);
    if (Step(s)) {
      throw StoreError("the question number " + Quoted(s.Text(0)) +
                       " is stored as a blob, not as text");
    }
  }
}

}  // namespace

QuestionStore::QuestionStore() = default;

QuestionStore::~QuestionStore() {
  CloseAll();
}

namespace {

// The page cache of the connection: enough for the index's upper pages and a few questions; the
// rest is read from the file (the system keeps it in its file cache). Sorting and grouping stay
// in memory: nothing is ever written to the temporary directory.
constexpr const char* kSettingsSql = "PRAGMA cache_size = -256; PRAGMA temp_store = MEMORY";

// The question columns of a lookup's row into record, each converted to CP437 and padded.
void RecordOf(const Statement& stmt, QuestionRecord& record) {
  std::string* fields[7] = {&record.number,     &record.question,   &record.answers[0],
                            &record.answers[1], &record.answers[2], &record.answers[3],
                            &record.answers[4]};
  for (int i = 0; i < 7; ++i) {
    const std::string_view utf8 = stmt.TextView(i);
    std::string& field = *fields[i];
    // ASCII is the same in CP437; only other text needs converting.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) {
      field.assign(utf8);
    } else {
      field = Utf8ToCp437(utf8);
    }
    field.resize(static_cast<std::size_t>(kColumnWidths[static_cast<std::size_t>(i)]), ' ');
  }
}

}  // namespace

void QuestionStore::RequireOpen() const {
  if (!db_) throw StoreError("the question table is not open");
}

sqlite::Connection QuestionStore::Load(const std::string& path, sqlite3* held,
                                       const FileStamp* heldStamp, FileStamp& stamp,
                                       bool& immutable) {
  stamp = StampOf(path, held, heldStamp);
  try {
    CheckFile(path);
  } catch (const StoreError&) {
    // A writer stopped midway may have left the file short or torn: name the journal.
    if (FileSize(path + "-journal") > 0) {
      throw StoreError("the database was left half-written: its journal \"" + FileName(path) +
                       "-journal\" must be applied by a program that may write the file");
    }
    throw;
  }
  // In write-ahead-log mode a reader needs the log's index file beside it, which SQLite would
  // create: without both files the database file alone holds every change (an empty or no
  // log) and is read without locks, every lookup making sure first and after that it has not
  // changed; or it cannot be read without a writer (a log with no index).
  immutable = false;
  if (stamp.header[18] == 2 || stamp.header[19] == 2) {
    const long long log = FileSize(path + "-wal");
    const bool index = FileSize(path + "-shm") >= 0;
    if (log > 0 && !index) {
      throw StoreError("the database has changes in its write-ahead log \"" + FileName(path) +
                       "-wal\" that a program that may write the file must apply");
    }
    immutable = !(log >= 0 && index);
  }

  Connection file;
  if (const int rc =
          file.Open(ReadOnlyUri(path, immutable), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
      rc != SQLITE_OK) {
    throw StoreError("cannot be opened (" + file.ErrorText(rc) + ")");
  }
  sqlite3_extended_result_codes(file.get(), 1);
  // No lookaside memory: the few statements run as fast without it.
  sqlite3_db_config(file.get(), SQLITE_DBCONFIG_LOOKASIDE, nullptr, 0, 0);
  sqlite3_busy_timeout(file.get(), 2000);  // a writer's commit is waited for, not read halfway
  file.Exec(kSettingsSql);
  sqlite::Transaction read(file);
  if (read.Begun() != SQLITE_OK) Fail(file.get(), read.Begun(), path);
  {
    // The read transaction starts here: locks, the journal and the log are looked at.
    Statement s = Prepare(file.get(), "SELECT count(*) FROM sqlite_schema", path);
    Step(s, path);
  }
  CheckLayout(file.get());
  read.Commit();
  return file;
}

void QuestionStore::Take(sqlite::Connection db, bool immutable) {
  Statement count = Prepare(db.get(), "SELECT count(*) FROM \"AnatDat\"");
  Statement first = Prepare(db.get(), kFirstSql);
  Statement seek = Prepare(db.get(), kSeekSql);
  CloseAll();
  db_ = std::move(db);
  immutable_ = immutable;
  count_ = std::move(count);
  first_ = std::move(first);
  seek_ = std::move(seek);
}

void QuestionStore::Open(const std::string& path, std::string_view table) {
  CloseAll();
  if (table != kTable) throw StoreError(Quoted(table) + " is not the question table");
  FileStamp stamp;
  bool immutable = false;
  sqlite::Connection db = Load(path, nullptr, nullptr, stamp, immutable);
  path_ = path;
  stamp_ = stamp;
  seen_ = stamp;
  Take(std::move(db), immutable);
  lastCount_ = 0;
  try {
    lastCount_ = RecordCount();
  } catch (const StoreError&) {
    CloseAll();
    throw;
  }
}

bool QuestionStore::Fresh(FileStamp& before) {
  before = StampOf(path_, db_.get(), &stamp_);
  if (before == stamp_) return true;
  FileStamp stamp;
  bool immutable = false;
  try {
    Take(Load(path_, db_.get(), &stamp_, stamp, immutable), immutable);
  } catch (const StoreError&) {
    // The file held is still whole where another took its place or it was removed (no program
    // writes a file no name leads to); one changed in place cannot be read now.
    return before.stat[0] != stamp_.stat[0] || before.stat[1] != stamp_.stat[1];
  }
  stamp_ = stamp;
  before = stamp;
  return true;
}

bool QuestionStore::Refresh() {
  RequireOpen();
  if (StampOf(path_, db_.get(), &stamp_) == seen_) return false;
  // A file that cannot be read now, or the file held in place of one that cannot: the next
  // Refresh looks again.
  FileStamp before;
  if (!Fresh(before) || before != stamp_) return false;
  seen_ = stamp_;
  current_.reset();
  unreadable_ = false;
  return true;
}

template <typename Read>
bool QuestionStore::ReadNow(Read read) {
  // A file that changes while it is read (by a program that does not take SQLite's locks) is
  // read once more from its new state; one that goes on changing cannot be read now.
  for (int attempt = 0; attempt < 2; ++attempt) {
    FileStamp before;
    if (!Fresh(before)) return false;
    try {
      read();
    } catch (const StoreError&) {
      if (StampOf(path_, db_.get(), &stamp_) == before) throw;  // the file as it is is at fault
      continue;
    }
    if (StampOf(path_, db_.get(), &stamp_) == before) return true;
  }
  return false;
}

int QuestionStore::RecordCount() {
  RequireOpen();
  int count = 0;
  const bool read = ReadNow([&] {
    count_.Reset();
    count = Step(count_, path_) ? count_.Int(0) : 0;
    count_.Reset();
  });
  if (read) lastCount_ = count;
  return lastCount_;
}

void QuestionStore::SelectIndex(std::string_view name) {
  RequireOpen();
  if (!SameName(name, kIndex)) throw StoreError(TableText() + " has no index " + Quoted(name));
}

void QuestionStore::Lookup(Statement& stmt, std::string_view key) {
  current_.reset();
  unreadable_ = false;
  std::optional<QuestionRecord> found;
  // stmt is a member: a fresh connection taken meanwhile has put its own statement there.
  const bool read = ReadNow([&] {
    found.reset();
    stmt.Reset();
    if (&stmt == &seek_) stmt.Bind(1, key);
    if (Step(stmt, path_)) RecordOf(stmt, found.emplace());
    stmt.Reset();
  });
  if (!read) {
    unreadable_ = true;
    return;
  }
  current_ = std::move(found);
}

void QuestionStore::MoveFirst() {
  RequireOpen();
  Lookup(first_, {});
}

void QuestionStore::SeekEqual(std::string_view key) {
  RequireOpen();
  ++seekCount_;
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  Lookup(seek_, key);
}

void QuestionStore::Retrieve(QuestionRecord& record) {
  RequireOpen();
  if (!current_) throw StoreError("no current record");
  record = *current_;
}

std::vector<StoredRow> QuestionStore::StoredRows() {
  std::vector<StoredRow> rows;
  EachStoredRow([&rows](std::int64_t, const StoredRow& row) { rows.push_back(row); });
  return rows;
}

void QuestionStore::EachStoredRow(
    const std::function<void(std::int64_t rowid, const StoredRow&)>& each) {
  RequireOpen();
  Statement s =
      Prepare(db_.get(),
              "SELECT QNUM, QUEST, AN1, AN2, AN3, AN4, AN5, rowid FROM \"AnatDat\" ORDER BY rowid");
  StoredRow row;
  while (Step(s)) {
    for (int i = 0; i < 7; ++i) row[static_cast<std::size_t>(i)] = s.TextView(i);
    each(s.Int64(7), row);
  }
}

void QuestionStore::EachStoredRowOf(const std::vector<std::int64_t>& rowids,
                                    const std::function<void(const StoredRow&)>& each) {
  RequireOpen();
  Statement s = Prepare(
      db_.get(), "SELECT QNUM, QUEST, AN1, AN2, AN3, AN4, AN5 FROM \"AnatDat\" WHERE rowid = ?1");
  StoredRow row;
  for (const std::int64_t rowid : rowids) {
    s.Reset();
    s.Bind(1, rowid);
    if (!Step(s)) continue;
    for (int i = 0; i < 7; ++i) row[static_cast<std::size_t>(i)] = s.TextView(i);
    each(row);
  }
}

namespace {

constexpr std::string_view kNotesTable = "Notes";

// Whether db has a table "Notes"; throws StoreError when it has one of other columns than QNUM
// and NOTE.
bool HasNotesTable(sqlite3* db) {
  {
    Statement s = Prepare(db,
                          "SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 "
                          "COLLATE NOCASE");
    s.BindStatic(1, kNotesTable);
    if (!Step(s)) return false;
  }
  Statement s = Prepare(db, "SELECT name FROM pragma_table_info('Notes') ORDER BY cid");
  std::vector<std::string> names;
  while (Step(s)) names.push_back(s.Text(0));
  if (names.size() != 2 || !SameName(names[0], "QNUM") || !SameName(names[1], "NOTE")) {
    std::string list;
    for (const std::string& n : names) list += (list.empty() ? "" : ", ") + Quoted(n);
    throw StoreError("the table " + Quoted(kNotesTable) + " has the columns " + list +
                     ", expected \"QNUM\", \"NOTE\"");
  }
  return true;
}

// Whether db's notes can be read one at a time: a table "Notes" of text values, no QNUM noted
// twice (trailing blanks ignored), as ReadNotes would have it. Only the rows' headers and
// numbers are read (typeof needs no note's text). Throws StoreError.
bool NotesTableReadable(sqlite3* db) {
  if (!HasNotesTable(db)) return false;
  {
    Statement s = Prepare(db,
                          "SELECT 1 FROM \"Notes\" WHERE typeof(QNUM) <> 'text' OR "
                          "typeof(NOTE) <> 'text' LIMIT 1");
    if (Step(s)) return false;
  }
  Statement s = Prepare(db,
                        "SELECT 1 FROM \"Notes\" GROUP BY rtrim(QNUM, ' ') HAVING count(*) > 1 "
                        "LIMIT 1");
  return !Step(s);
}

// The note of qnum (without trailing blanks) in db's readable notes table, in CP437: at most
// its first kNoteWidth characters, of which no more than their bytes are read. "" when none.
std::string ShownNote(const Connection& db, std::string_view qnum) {
  // The number's row and its note read in one read transaction (which only reads: its end,
  // committed or rolled back, is the same).
  sqlite::Transaction read(db);
  if (read.Begun() != SQLITE_OK) Fail(db.get(), read.Begun());
  sqlite3_int64 row = 0;
  {
    Statement s = Prepare(db.get(),
                          "SELECT rowid FROM \"Notes\" WHERE QNUM >= ?1 AND QNUM < ?1 || '!' "
                          "AND rtrim(QNUM, ' ') = ?1 LIMIT 1");
    s.Bind(1, qnum);
    if (!Step(s)) return {};
    row = s.Int64(0);
  }
  sqlite3_blob* blob = nullptr;
  int rc = sqlite3_blob_open(db.get(), "main", "Notes", "NOTE", row, 0, &blob);
  if (rc != SQLITE_OK) {
    sqlite3_blob_close(blob);
    Fail(db.get(), rc);
  }
  // A character is at most four bytes of UTF-8, and a byte that is none gives one '?'.
  const int size = std::min(sqlite3_blob_bytes(blob), kNoteWidth * 4);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  rc = sqlite3_blob_read(blob, utf8.data(), size, 0);
  sqlite3_blob_close(blob);
  if (rc != SQLITE_OK) Fail(db.get(), rc);
  std::string note = Utf8ToCp437(utf8);
  if (note.size() > static_cast<std::size_t>(kNoteWidth)) {
    note.resize(static_cast<std::size_t>(kNoteWidth));
  }
  return note;
}

// The notes of db's table "Notes" as stored; none without the table. Throws StoreError.
BankNotes ReadNotes(sqlite3* db) {
  const std::string table = "the table " + Quoted(kNotesTable);
  if (!HasNotesTable(db)) return {};
  BankNotes notes;
  std::map<std::string, std::string, std::less<>> trimmed;  // QNUM without trailing blanks
  Statement s = Prepare(db,
                        "SELECT QNUM, NOTE, typeof(QNUM) = 'text', typeof(NOTE) = 'text' "
                        "FROM \"Notes\" ORDER BY rowid");
  while (Step(s)) {
    std::string qnum = s.Text(0);
    if (s.Int(2) == 0) {
      throw StoreError(table + " holds a QNUM " + Quoted(qnum) + " that is not text");
    }
    if (s.Int(3) == 0) {
      throw StoreError(table + " holds a note of " + Quoted(qnum) + " that is not text");
    }
    std::string key = qnum.substr(0, qnum.find_last_not_of(' ') + 1);
    if (!trimmed.emplace(key, qnum).second) {
      throw StoreError(table + " holds two notes of " + Quoted(key));
    }
    std::string note = s.Text(1);
    if (!note.empty()) notes.emplace(std::move(qnum), std::move(note));
  }
  return notes;
}

}  // namespace

std::vector<std::string> NotesWithoutQuestion(const std::vector<StoredRow>& rows,
                                              const BankNotes& notes) {
  std::vector<std::string_view> asked;
  asked.reserve(rows.size());
  for (const StoredRow& row : rows) asked.push_back(row[0]);
  std::sort(asked.begin(), asked.end());
  std::vector<std::string> lost;
  for (const auto& entry : notes) {
    if (!std::binary_search(asked.begin(), asked.end(), std::string_view(entry.first))) {
      lost.push_back(entry.first);
    }
  }
  return lost;
}

BankNotes QuestionStore::StoredNotes() {
  RequireOpen();
  return ReadNotes(db_.get());
}

bool QuestionStore::NotesReadable() {
  if (notesOf_ != db_.get()) {
    notesOf_ = db_.get();
    notesReadable_ = false;
    try {
      notesReadable_ = NotesTableReadable(db_.get());
    } catch (const StoreError&) {
    }
  }
  return notesReadable_;
}

std::string QuestionStore::Note(std::string_view qnum) {
  if (!db_) return {};
  while (!qnum.empty() && qnum.back() == ' ') qnum.remove_suffix(1);
  std::string note;
  try {
    const bool read = ReadNow([&] {
      note.clear();
      if (NotesReadable()) note = ShownNote(db_, qnum);
    });
    if (!read) return {};
  } catch (const StoreError&) {
    return {};  // notes the quiz cannot read are no notes
  }
  return note;
}

void QuestionStore::CloseAll() {
  for (Statement* stmt : {&count_, &first_, &seek_}) stmt->Finalize();
  db_.Close();
  notesOf_ = nullptr;
  current_.reset();
  unreadable_ = false;
}

}  // namespace myolex
