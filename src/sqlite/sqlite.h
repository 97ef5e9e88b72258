// The one layer over SQLite's C interface that the store, the bank writer and the history share: a
// connection, a statement with its bind and column helpers, and a transaction guard. Each owns
// what it holds and lets it go when it goes out of scope; none of them throws. A call answers
// SQLite's own result code (SQLITE_OK, SQLITE_ROW, SQLITE_DONE or the failure), so that each user
// words a failure its own way: the store as a StoreError, the writer as its error(), the history
// as its Problem().
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace myolex::sqlite {

// One connection to a database. Invariant: get() is the connection this object closes (nullptr
// when it holds none).
class Connection {
 public:
  Connection() = default;
  // Takes db (which may be nullptr) as the connection held.
  explicit Connection(sqlite3* db) : db_(db) {}
  ~Connection() { Close(); }
  Connection(Connection&& o) noexcept : db_(std::exchange(o.db_, nullptr)) {}
  Connection& operator=(Connection&& o) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens name (a path, ":memory:", or a file: URI where flags hold SQLITE_OPEN_URI) with flags
  // (SQLITE_OPEN_READONLY, ...); the connection held before is closed first. On a failure the
  // connection stays held as SQLite left it (so that ErrorText() says why) and the code is
  // answered; Close() lets it go.
  int Open(const std::string& name, int flags);
  void Close();
  // The connection, no longer closed by this object.
  sqlite3* Release() { return std::exchange(db_, nullptr); }
  sqlite3* get() const { return db_; }
  explicit operator bool() const { return db_ != nullptr; }

  // Runs sql, one or more statements, returning no rows.
  int Exec(const char* sql) const { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
  // The message of the last failure on the connection, or code's own text when none is held.
  std::string ErrorText(int code = SQLITE_ERROR) const;
  // The extended code of the last failure (code when no connection is held).
  int ExtendedCode(int code = SQLITE_ERROR) const {
    return db_ != nullptr ? sqlite3_extended_errcode(db_) : code;
  }
  bool InTransaction() const { return db_ != nullptr && sqlite3_get_autocommit(db_) == 0; }
  std::int64_t LastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }

 private:
  sqlite3* db_ = nullptr;
};

// One prepared statement. Invariant: get() is the statement this object finalizes (nullptr when
// it holds none). The binders return the statement, so that a statement's bindings read as one
// line; a failure to bind shows as the step's failure.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(Statement&& o) noexcept : stmt_(std::exchange(o.stmt_, nullptr)) {}
  Statement& operator=(Statement&& o) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Prepares sql on db (flags as sqlite3_prepare_v3's: SQLITE_PREPARE_PERSISTENT for one kept
  // for the life of the connection); the statement held before is finalized first. On a failure
  // none is held.
  int Prepare(sqlite3* db, const char* sql, unsigned flags = 0);
  int Prepare(const Connection& db, const char* sql, unsigned flags = 0) {
    return Prepare(db.get(), sql, flags);
  }
  void Finalize();
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }
  // The connection the statement was prepared on.
  sqlite3* Db() const { return sqlite3_db_handle(stmt_); }

  // Parameters are numbered from 1. Text is copied by SQLite, unless bound with BindStatic:
  // then the caller keeps it unchanged until the statement is reset or bound again.
  Statement& Bind(int index, std::string_view text);
  Statement& Bind(int index, const std::string& text) {
    return Bind(index, std::string_view(text));
  }
  // (A literal would otherwise be bound as the bool true.)
  Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
  Statement& BindStatic(int index, std::string_view text);
  Statement& Bind(int index, std::int64_t value);
  Statement& Bind(int index, int value) { return Bind(index, static_cast<std::int64_t>(value)); }
  Statement& Bind(int index, bool value) { return Bind(index, value ? 1 : 0); }
  Statement& Bind(int index, double value);
  Statement& BindNull(int index);

  // One step: SQLITE_ROW when a row is ready to read, SQLITE_DONE at the end, or the failure.
  int Step() { return sqlite3_step(stmt_); }
  // Steps a statement that returns no rows to its end and resets it: SQLITE_OK, or the failure.
  int Run();
  // Makes the statement ready to run again (its bindings are kept).
  void Reset() { sqlite3_reset(stmt_); }

  // The columns of the current row, numbered from 0. A NULL reads as empty text or zero.
  std::string_view TextView(int col) const;
  std::string Text(int col) const { return std::string(TextView(col)); }
  int Int(int col) const { return sqlite3_column_int(stmt_, col); }
  std::int64_t Int64(int col) const { return sqlite3_column_int64(stmt_, col); }
  double Double(int col) const { return sqlite3_column_double(stmt_, col); }
  bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// A transaction that is rolled back unless it was committed. Begin it with "BEGIN" (read, or
// write once needed) or "BEGIN IMMEDIATE" (the write lock taken at once).
class Transaction {
 public:
  explicit Transaction(const Connection& db, const char* begin = "BEGIN")
      : db_(db), code_(db.Exec(begin)), open_(code_ == SQLITE_OK) {}
  ~Transaction() { Rollback(); }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  // The code of the BEGIN: SQLITE_OK when the transaction is open.
  int Begun() const { return code_; }
  // Commits: SQLITE_OK, or the failure (the transaction is then rolled back when it goes out of
  // scope, or by Rollback).
  int Commit();
  // Rolls back when still open (SQLite may have done so itself after a failure).
  void Rollback();

 private:
  const Connection& db_;
  int code_;
  bool open_;
};

}  // namespace myolex::sqlite
