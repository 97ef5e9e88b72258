#include "quiz/bank/writer.h"

#include <sqlite3.h>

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

}  // namespace

std::optional<std::string> BankImage(const std::vector<StoredRow>& rows, std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr);
  sqlite3_stmt* insert = nullptr;
  auto fail = [&]() -> std::optional<std::string> {
    error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return std::nullopt;
  };
  if (rc != SQLITE_OK) return fail();
  rc = sqlite3_exec(db, kTableSql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail();
  rc = sqlite3_prepare_v2(db, "INSERT INTO AnatDat VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1,
                          &insert, nullptr);
  if (rc != SQLITE_OK) return fail();
  for (const StoredRow& row : rows) {
    for (int k = 0; k < 7; ++k) {
      const std::string& field = row[static_cast<std::size_t>(k)];
      sqlite3_bind_text(insert, k + 1, field.data(), static_cast<int>(field.size()), SQLITE_STATIC);
    }
    rc = sqlite3_step(insert);
    if (rc != SQLITE_DONE) return fail();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  insert = nullptr;
  rc = sqlite3_exec(db, kIndexSql, nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail();
  sqlite3_int64 size = 0;
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
  if (bytes == nullptr) {
    rc = SQLITE_NOMEM;
    return fail();
  }
  std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  sqlite3_free(bytes);
  sqlite3_close(db);
  return image;
}

std::optional<std::string> WriteBank(const std::string& path, const std::vector<StoredRow>& rows) {
  std::string error;
  const std::optional<std::string> image = BankImage(rows, error);
  if (!image) return error;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(image->data(), static_cast<std::streamsize>(image->size()));
  if (out) out.close();
  if (!out) return path + ": " + std::strerror(errno);
  return std::nullopt;
}

}  // namespace myolex
