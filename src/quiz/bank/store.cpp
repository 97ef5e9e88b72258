// The question store on SQLite: opened read-only and immutable, so nothing is ever written.
#include "quiz/bank/store.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "console/cp437.h"

namespace myolex {

namespace {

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

// A file: URI for path that SQLite opens read-only and treats as immutable (no locks, no
// journal or WAL files beside it). Every byte but the unreserved ones and "/" is escaped.
std::string ImmutableUri(const std::string& path) {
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
  return uri + "?mode=ro&immutable=1";
}

std::uint32_t BigEndian(const unsigned char* p, int bytes) {
  std::uint32_t v = 0;
  for (int i = 0; i < bytes; ++i) v = (v << 8) | p[i];
  return v;
}

// Checks that path is a regular, non-empty SQLite file whose size matches its header.
void CheckFile(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) throw StoreError("no such file");
    throw StoreError(std::string("cannot be read (") + std::strerror(errno) + ")");
  }
  if (S_ISDIR(st.st_mode)) throw StoreError("not a question database (it is a directory)");
  if (!S_ISREG(st.st_mode)) throw StoreError("not a question database (not a regular file)");
  if (st.st_size == 0) throw StoreError("not a question database (the file is empty)");

  unsigned char header[100] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in) throw StoreError(std::string("cannot be read (") + std::strerror(errno) + ")");
  in.read(reinterpret_cast<char*>(header), sizeof header);
  if (in.gcount() < static_cast<std::streamsize>(sizeof header) ||
      std::memcmp(header, "SQLite format 3", 16) != 0) {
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

std::string VisibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char buf[16];
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = DecodeUtf8(text, i);
    const std::size_t len = step.length;
    if (!step.code) {
      for (std::size_t k = 0; k < len; ++k) {
        std::snprintf(buf, sizeof buf, "<%02X>", static_cast<unsigned char>(text[i + k]));
        out += buf;
      }
      i += len;
      continue;
    }
    const char32_t cp = *step.code;
    if (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F)) {
      std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(cp));
      out += buf;
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

QuestionStore::QuestionStore() = default;

QuestionStore::~QuestionStore() {
  CloseAll();
}

void QuestionStore::Fail(int code) {
  const std::string detail = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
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

void QuestionStore::RequireOpen() const {
  if (db_ == nullptr) throw StoreError("the question table is not open");
}

sqlite3_stmt* QuestionStore::Prepare(const char* sql) {
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    Fail(rc);
  }
  return stmt;
}

bool QuestionStore::Step(sqlite3_stmt* stmt) {
  const int rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  sqlite3_reset(stmt);
  Fail(rc);
}

namespace {

// Finalizes a statement when it goes out of scope (the layout checks' one-off queries).
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

std::string ColumnText(sqlite3_stmt* stmt, int col) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
  if (text == nullptr) return {};
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
}

}  // namespace

void QuestionStore::Open(const std::string& path, std::string_view table) {
  CloseAll();
  if (table != kTable) throw StoreError(Quoted(table) + " is not the question table");
  CheckFile(path);

  sqlite3* db = nullptr;
  const int rc = sqlite3_open_v2(ImmutableUri(path).c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) {
    const std::string detail = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close(db);
    throw StoreError("cannot be opened (" + detail + ")");
  }
  db_ = db;
  try {
    CheckLayout();
    count_ = Prepare("SELECT count(*) FROM \"AnatDat\"");
    first_ = Prepare(kFirstSql);
    seek_ = Prepare(kSeekSql);
    fetch_ =
        Prepare("SELECT QNUM, QUEST, AN1, AN2, AN3, AN4, AN5 FROM \"AnatDat\" WHERE rowid = ?1");
  } catch (...) {
    CloseAll();
    throw;
  }
  current_ = -1;
  eof_ = true;
}

void QuestionStore::CheckLayout() {
  {
    Statement s{
        Prepare("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = ?1 "
                "COLLATE NOCASE")};
    sqlite3_bind_text(s.stmt, 1, kTable.data(), static_cast<int>(kTable.size()), SQLITE_STATIC);
    if (!Step(s.stmt)) throw StoreError(TableText() + " is missing");
  }
  {
    Statement s{Prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid")};
    sqlite3_bind_text(s.stmt, 1, kTable.data(), static_cast<int>(kTable.size()), SQLITE_STATIC);
    std::vector<std::string> names;
    while (Step(s.stmt)) names.push_back(ColumnText(s.stmt, 0));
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
    Statement s{Prepare("SELECT name, \"unique\" FROM pragma_index_list(?1)")};
    sqlite3_bind_text(s.stmt, 1, kTable.data(), static_cast<int>(kTable.size()), SQLITE_STATIC);
    bool unique = false;
    while (Step(s.stmt)) {
      if (SameName(ColumnText(s.stmt, 0), kIndex)) {
        indexName = ColumnText(s.stmt, 0);
        unique = sqlite3_column_int(s.stmt, 1) != 0;
      }
    }
    if (indexName.empty()) throw StoreError(TableText() + " has no index " + Quoted(kIndex));
    if (!unique) throw StoreError("the index " + Quoted(kIndex) + " is not unique");
  }
  {
    Statement s{Prepare("SELECT name FROM pragma_index_info(?1)")};
    sqlite3_bind_text(s.stmt, 1, indexName.c_str(), static_cast<int>(indexName.size()),
                      SQLITE_TRANSIENT);
    std::vector<std::string> cols;
    while (Step(s.stmt)) cols.push_back(ColumnText(s.stmt, 0));
    if (cols.size() != 1 || !SameName(cols[0], "QNUM")) {
      throw StoreError("the index " + Quoted(kIndex) + " is not on the column \"QNUM\" alone");
    }
  }
}

int QuestionStore::RecordCount() {
  RequireOpen();
  sqlite3_reset(count_);
  const int count = Step(count_) ? sqlite3_column_int(count_, 0) : 0;
  sqlite3_reset(count_);
  return count;
}

void QuestionStore::SelectIndex(std::string_view name) {
  RequireOpen();
  if (!SameName(name, kIndex)) throw StoreError(TableText() + " has no index " + Quoted(name));
}

void QuestionStore::MoveFirst() {
  RequireOpen();
  current_ = -1;
  eof_ = true;
  sqlite3_reset(first_);
  if (Step(first_)) {
    current_ = sqlite3_column_int64(first_, 0);
    eof_ = false;
  }
  sqlite3_reset(first_);
}

void QuestionStore::SeekEqual(std::string_view key) {
  RequireOpen();
  current_ = -1;
  eof_ = true;
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  sqlite3_reset(seek_);
  sqlite3_bind_text(seek_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (Step(seek_)) {
    current_ = sqlite3_column_int64(seek_, 0);
    eof_ = false;
  }
  sqlite3_reset(seek_);
}

void QuestionStore::Retrieve(QuestionRecord& record) {
  RequireOpen();
  if (current_ < 0) throw StoreError("no current record");
  sqlite3_reset(fetch_);
  sqlite3_bind_int64(fetch_, 1, current_);
  if (!Step(fetch_)) {
    sqlite3_reset(fetch_);
    throw StoreError("the database is damaged (the current record is gone)");
  }
  std::string* fields[7] = {&record.QNUM,  &record.QUEST, &record.AN[0], &record.AN[1],
                            &record.AN[2], &record.AN[3], &record.AN[4]};
  for (int i = 0; i < 7; ++i) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(fetch_, i));
    const std::string_view utf8(bytes != nullptr ? bytes : "",
                                static_cast<std::size_t>(sqlite3_column_bytes(fetch_, i)));
    std::string& field = *fields[i];
    // ASCII is the same in CP437; only other text needs converting.
    if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return (c & 0x80) == 0; })) {
      field.assign(utf8);
    } else {
      field = Utf8ToCp437(utf8);
    }
    field.resize(static_cast<std::size_t>(kColumnWidths[static_cast<std::size_t>(i)]), ' ');
  }
  sqlite3_reset(fetch_);
}

std::vector<StoredRow> QuestionStore::StoredRows() {
  RequireOpen();
  Statement s{
      Prepare("SELECT QNUM, QUEST, AN1, AN2, AN3, AN4, AN5 FROM \"AnatDat\" ORDER BY rowid")};
  std::vector<StoredRow> rows;
  while (Step(s.stmt)) {
    StoredRow& row = rows.emplace_back();
    for (int i = 0; i < 7; ++i) row[static_cast<std::size_t>(i)] = ColumnText(s.stmt, i);
  }
  return rows;
}

void QuestionStore::CloseAll() {
  for (sqlite3_stmt** stmt : {&count_, &first_, &seek_, &fetch_}) {
    sqlite3_finalize(*stmt);
    *stmt = nullptr;
  }
  sqlite3_close(db_);
  db_ = nullptr;
  current_ = -1;
  eof_ = true;
}

}  // namespace myolex
