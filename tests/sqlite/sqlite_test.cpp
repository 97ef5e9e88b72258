// The SQLite layer: what its users count on beyond SQLite's own behaviour.
#include "sqlite/sqlite.h"

#include <gtest/gtest.h>

#include <string>

namespace myolex::sqlite {
namespace {

// Each in-memory connection has a database of its own, so every test starts with an empty table t.
Connection Memory() {
  Connection db;
  EXPECT_EQ(db.Open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY), SQLITE_OK);
  EXPECT_EQ(db.Exec("CREATE TABLE t(a, b)"), SQLITE_OK);
  return db;
}

// quote() keeps the kinds apart: text comes in quotes, numbers bare, and a null as NULL. With no
// rows group_concat gives null, but still one row, so an empty table reads as "".
std::string Rows(const Connection& db) {
  Statement st;
  EXPECT_EQ(st.Prepare(db, "SELECT group_concat(quote(a) || ':' || quote(b), ' ') FROM t"),
            SQLITE_OK);
  EXPECT_EQ(st.Step(), SQLITE_ROW);
  return st.Text(0);
}

TEST(SqliteStatement, BindsEachKindAndReadsItBackWithNullAsEmptyOrZero) {
  Connection db = Memory();
  Statement insert;
  ASSERT_EQ(insert.Prepare(db, "INSERT INTO t VALUES (?1, ?2)"), SQLITE_OK);
  const std::string kept = "kept";
  // SQLite refuses to bind to a statement that was stepped and not reset, so the rows below also
  // show that Run leaves it ready for the next values.
  EXPECT_EQ(insert.Bind(1, std::string("copied")).BindStatic(2, kept).Run(), SQLITE_OK);
  // A literal is text, not the bool it would convert to; a bool is 0 or 1.
  EXPECT_EQ(insert.Bind(1, "literal").Bind(2, true).Run(), SQLITE_OK);
  // 2 to the power 40 does not fit in 32 bits, so a narrowed value would show.
  EXPECT_EQ(insert.Bind(1, std::int64_t{1} << 40).Bind(2, 2.5).Run(), SQLITE_OK);
  EXPECT_EQ(insert.BindNull(1).Bind(2, 7).Run(), SQLITE_OK);
  EXPECT_EQ(Rows(db), "'copied':'kept' 'literal':1 1099511627776:2.5 NULL:7");

  Statement read;
  ASSERT_EQ(read.Prepare(db, "SELECT a, b FROM t WHERE b = 7"), SQLITE_OK);
  ASSERT_EQ(read.Step(), SQLITE_ROW);
  // Columns count from 0, whereas the parameters bound above count from 1.
  EXPECT_TRUE(read.IsNull(0));
  EXPECT_EQ(read.TextView(0), "");
  EXPECT_EQ(read.Int64(0), 0);
  EXPECT_EQ(read.Int(1), 7);
  EXPECT_EQ(read.Step(), SQLITE_DONE);
}

TEST(SqliteStatement, AFailedStepIsAnsweredAndTheStatementCanRunAgain) {
  Connection db = Memory();
  ASSERT_EQ(db.Exec("CREATE UNIQUE INDEX one ON t(a)"), SQLITE_OK);
  Statement insert;
  ASSERT_EQ(insert.Prepare(db, "INSERT INTO t VALUES (?1, 0)"), SQLITE_OK);
  EXPECT_EQ(insert.Bind(1, 1).Run(), SQLITE_OK);
  // Nothing is bound anew, so the 1 from the run before is inserted again. The mask reduces an
  // extended code to its primary one: 2067 & 0xff is 19, SQLITE_CONSTRAINT.
  EXPECT_EQ(insert.Run() & 0xff, SQLITE_CONSTRAINT);
  EXPECT_NE(db.ErrorText().find("UNIQUE"), std::string::npos) << db.ErrorText();
  EXPECT_EQ(insert.Bind(1, 2).Run(), SQLITE_OK);
  EXPECT_EQ(Rows(db), "1:0 2:0");

  Statement bad;
  EXPECT_NE(bad.Prepare(db, "SELECT nothing FROM nowhere"), SQLITE_OK);
  EXPECT_FALSE(bad);
}

TEST(SqliteTransaction, RollsBackUnlessCommittedAndCommitsOnce) {
  Connection db = Memory();
  {
    Transaction t(db, "BEGIN IMMEDIATE");
    ASSERT_EQ(t.Begun(), SQLITE_OK);
    ASSERT_EQ(db.Exec("INSERT INTO t VALUES (1, 1)"), SQLITE_OK);
    EXPECT_TRUE(db.InTransaction());
  }
  // The transaction's destructor has rolled back at the brace above.
  EXPECT_FALSE(db.InTransaction());
  EXPECT_EQ(Rows(db), "");
  {
    Transaction t(db);
    ASSERT_EQ(db.Exec("INSERT INTO t VALUES (2, 2)"), SQLITE_OK);
    EXPECT_EQ(t.Commit(), SQLITE_OK);
    EXPECT_EQ(t.Commit(), SQLITE_MISUSE);
  }
  EXPECT_EQ(Rows(db), "2:2");
  // One begun inside another fails, and its end leaves the outer one alone.
  Transaction outer(db);
  {
    Transaction inner(db);
    // SQLite does not nest BEGIN. A rollback by the inner object would end the outer transaction,
    // so it must not send one after a failed begin.
    EXPECT_NE(inner.Begun(), SQLITE_OK);
  }
  EXPECT_TRUE(db.InTransaction());
}

TEST(SqliteConnection, AFailedOpenSaysWhyAndMovesHandOverTheConnection) {
  Connection db;
  EXPECT_NE(db.Open("/nonexistent-folder/none.db", SQLITE_OPEN_READWRITE), SQLITE_OK);
  EXPECT_EQ(db.ErrorText(), "unable to open database file");
  db.Close();
  EXPECT_FALSE(db);
  // With a code given, the text comes from the code alone and needs no open connection.
  EXPECT_EQ(db.ErrorText(SQLITE_NOTADB), "file is not a database");

  Connection first = Memory();
  Connection second = std::move(first);
  EXPECT_FALSE(first);
  // The table lives only as long as its connection, so finding it here shows that the move did not
  // close it.
  EXPECT_EQ(Rows(second), "");
}

}  // namespace
}  // namespace myolex::sqlite
