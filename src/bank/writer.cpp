#include "bank/writer.h"

#include <cerrno>
#include <cstring>
#include <fstream>

namespace myolex {

namespace {

// The question table, before the rows, and its index, after them. No journal: the image is only
// written out once complete.
constexpr const char* kTableSql =
    "PRAGMA journal_mode = OFF; BEGIN;"
    "CREATE TABLE AnatDat (QNUM CHAR(5), QUEST CHAR(255), AN1 CHAR(150), AN2 CHAR(150), "
    "AN3 CHAR(150), AN4 CHAR(150), AN5 CHAR(150));";
constexpr const char* kIndexSql = "CREATE UNIQUE INDEX Q ON AnatDat (QNUM); COMMIT;";
// The notes' table, made with the first note, and its index, made before the question table's.
constexpr const char* kNotesTableSql = "CREATE TABLE Notes (QNUM CHAR(5), NOTE CHAR(160));";
constexpr const char* kNotesIndexSql = "CREATE UNIQUE INDEX NotesQ ON Notes (QNUM);";

}  // namespace

BankWriter::BankWriter(const std::string& path) : inMemory_(path.empty()) {
  const int rc = path.empty() ? db_.Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY)
                              : db_.Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (rc != SQLITE_OK) {
    Fail(rc);
    return;
  }
  // A file is made safe on disk by whoever renames it into place.
  if (!path.empty() && db_.Exec("PRAGMA synchronous = OFF;") != SQLITE_OK) {
    Fail(SQLITE_ERROR);
    return;
  }
  if (const int r = db_.Exec(kTableSql); r != SQLITE_OK) {
    Fail(r);
    return;
  }
  if (const int r = insert_.Prepare(db_, "INSERT INTO AnatDat VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
      r != SQLITE_OK) {
    Fail(r);
  }
}

BankWriter::~BankWriter() {
  Close();
}

void BankWriter::Close() {
  insert_.Finalize();
  insertNote_.Finalize();
  db_.Close();
}

bool BankWriter::Fail(int rc) {
  if (!failed_) error_ = db_.ErrorText(rc);
  failed_ = true;
  Close();
  return false;
}

bool BankWriter::Add(const StoredRow& row, std::string_view note) {
  if (failed_ || !insert_) return Fail(SQLITE_MISUSE);
  for (int k = 0; k < 7; ++k) insert_.BindStatic(k + 1, row[static_cast<std::size_t>(k)]);
  if (const int rc = insert_.Run(); rc != SQLITE_OK) return Fail(rc);
  if (note.empty()) return true;
  if (!insertNote_) {
    if (const int r = db_.Exec(kNotesTableSql); r != SQLITE_OK) return Fail(r);
    if (const int r = insertNote_.Prepare(db_, "INSERT INTO Notes VALUES (?1, ?2)");
        r != SQLITE_OK) {
      return Fail(r);
    }
  }
  const int noted = insertNote_.BindStatic(1, row[0]).BindStatic(2, note).Run();
  return noted == SQLITE_OK || Fail(noted);
}

bool BankWriter::Finish() {
  if (failed_ || !insert_) return Fail(SQLITE_MISUSE);
  insert_.Finalize();
  if (insertNote_) {
    insertNote_.Finalize();
    if (const int rc = db_.Exec(kNotesIndexSql); rc != SQLITE_OK) return Fail(rc);
  }
  if (const int rc = db_.Exec(kIndexSql); rc != SQLITE_OK) return Fail(rc);
  if (!inMemory_) Close();
  return true;
}

std::optional<std::string> BankWriter::Image() {
  if (failed_ || !db_ || !inMemory_) return std::nullopt;
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db_.get(), "main", &size, 0);
  if (bytes == nullptr) {
    Fail(SQLITE_NOMEM);
    return std::nullopt;
  }
  std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  sqlite3_free(bytes);
  Close();
  return image;
}

std::optional<std::string> BankImage(const std::vector<StoredRow>& rows, std::string& error,
                                     const BankNotes& notes) {
  if (const std::vector<std::string> lost = NotesWithoutQuestion(rows, notes); !lost.empty()) {
    error = "a note of the QNUM \"" + lost.front() + "\", which no question has";
    return std::nullopt;
  }
  BankWriter writer("");
  bool ok = true;
  for (const StoredRow& row : rows) {
    const auto note = notes.find(row[0]);
    ok = writer.Add(row, note == notes.end() ? std::string_view() : std::string_view(note->second));
    if (!ok) break;
  }
  std::optional<std::string> image;
  if (ok && writer.Finish()) image = writer.Image();
  if (!image) error = writer.error();
  return image;
}

std::optional<std::string> WriteBank(const std::string& path, const std::vector<StoredRow>& rows,
                                     const BankNotes& notes) {
  std::string error;
  const std::optional<std::string> image = BankImage(rows, error, notes);
  if (!image) return error;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(image->data(), static_cast<std::streamsize>(image->size()));
  if (out) out.close();
  if (!out) return path + ": " + std::strerror(errno);
  return std::nullopt;
}

}  // namespace myolex
