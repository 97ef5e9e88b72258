/*
 * Passes SQLite handles between owners and hands SQLite's result codes back to the caller.
 * Opening, preparing and move-assigning first let go of the handle held before. A statement is
 * prepared, bound and stepped, and its columns are read before the next step.
 */
#include "sqlite/sqlite.h"

namespace myolex::sqlite {

Connection& Connection::operator=(Connection&& o) noexcept {
  if (this != &o) {
    Close();
    db_ = std::exchange(o.db_, nullptr);
  }
  return *this;
}

int Connection::Open(const std::string& name, int flags) {
  Close();
  return sqlite3_open_v2(name.c_str(), &db_, flags, nullptr);
}

void Connection::Close() {
  sqlite3_close(db_);
  db_ = nullptr;
}

std::string Connection::ErrorText(int code) const {
  return db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
}

Statement& Statement::operator=(Statement&& o) noexcept {
  if (this != &o) {
    Finalize();
    stmt_ = std::exchange(o.stmt_, nullptr);
  }
  return *this;
}

int Statement::Prepare(sqlite3* db, const char* sql, unsigned flags) {
  Finalize();
  const int rc = sqlite3_prepare_v3(db, sql, -1, flags, &stmt_, nullptr);
  if (rc != SQLITE_OK) Finalize();
  return rc;
}

void Statement::Finalize() {
  sqlite3_finalize(stmt_);
  stmt_ = nullptr;
}

Statement& Statement::Bind(int index, std::string_view text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  return *this;
}

Statement& Statement::BindStatic(int index, std::string_view text) {
  sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
  return *this;
}

Statement& Statement::Bind(int index, std::int64_t value) {
  sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

Statement& Statement::Bind(int index, double value) {
  sqlite3_bind_double(stmt_, index, value);
  return *this;
}

Statement& Statement::BindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

int Statement::Run() {
  // A row counts as success too, though only one step is made; the code is saved before the reset.
  const int rc = sqlite3_step(stmt_);
  sqlite3_reset(stmt_);
  return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
}

std::string_view Statement::TextView(int col) const {
  // The text is fetched before its size, so that sqlite3_column_bytes counts the UTF-8 form. The
  // view ends with the next step or reset.
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
  if (text == nullptr) return {};
  return {text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

int Transaction::Commit() {
  // After a failed BEGIN this answers that failure; a second Commit, or one after Rollback, gets
  // SQLITE_MISUSE.
  if (!open_) return code_ != SQLITE_OK ? code_ : SQLITE_MISUSE;
  const int rc = db_.Exec("COMMIT");
  // A failed COMMIT (SQLITE_BUSY, say) leaves open_ set, so it can be retried or rolled back.
  if (rc == SQLITE_OK) open_ = false;
  return rc;
}

void Transaction::Rollback() {
  if (!open_) return;
  open_ = false;
  if (db_.InTransaction()) db_.Exec("ROLLBACK");
}

}  // namespace myolex::sqlite
