// The bank writer's failures: each is reported, and no file is left that a quiz could open.
#include "bank/writer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "helpers.h"

namespace myolex {
namespace {

using testing::TempDir;

// Both cases name a path inside a new temporary folder, so a file found there afterwards can only
// have come from this call. Listing the same row twice gives two questions the number "#1", which
// the unique index on QNUM refuses.
TEST(BankWriter, FailuresAreReportedAndWriteNothing) {
  TempDir dir;
  const StoredRow one = {"#1", "q", "*a", "b", "c", "d", "e"};
  struct Case {
    const char* what;
    std::string path;
    std::vector<StoredRow> rows;
    const char* message;
  };
  const Case cases[] = {
      {"two rows with one number", dir / "twice.dat", {one, one}, "UNIQUE constraint failed"},
      {"a folder that is not there", dir / "none/Anatomy.dat", {one}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto error = WriteBank(c.path, c.rows);
    // The next line dereferences the result, so a missing error has to end the test here.
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(c.message), std::string::npos) << *error;
    EXPECT_FALSE(std::filesystem::exists(c.path));
  }
  std::string message;
  // The same clash without a file: the in-memory build returns no image and puts its reason in the
  // caller's string.
  EXPECT_FALSE(BankImage({one, one}, message).has_value());
  EXPECT_NE(message.find("UNIQUE constraint failed"), std::string::npos) << message;
}

// The bytes of rows written as the writer wrote every bank before it had notes: the table, the
// rows, the index, in one transaction without a journal.
std::string ImageWithoutNotes(const std::vector<StoredRow>& rows) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  // The image is compared byte for byte, and SQLite keeps the text of CREATE statements in the
  // database, so even the spacing inside the column list counts.
  std::string sql =
      "PRAGMA journal_mode = OFF; BEGIN;"
      "CREATE TABLE AnatDat (QNUM CHAR(5), QUEST CHAR(255), AN1 CHAR(150), AN2 CHAR(150), "
      "AN3 CHAR(150), AN4 CHAR(150), AN5 CHAR(150));";
  for (const StoredRow& row : rows) {
    sql += "INSERT INTO AnatDat VALUES (";
    // The first value opens with a quote alone and later ones with a comma too, as in '#1','q'.
    // Values go in unescaped, so rows given here must hold no single quote.
    for (std::size_t k = 0; k < row.size(); ++k) sql += (k ? ",'" : "'") + row[k] + "'";
    sql += ");";
  }
  testing::Exec(db, sql + "CREATE UNIQUE INDEX Q ON AnatDat (QNUM); COMMIT;");
  sqlite3_int64 size = 0;
  // With flags 0 SQLite hands over a copy that the caller owns. It is copied again into the
  // string, by length because it contains zero bytes, and then released with sqlite3_free.
  unsigned char* bytes = sqlite3_serialize(db, "main", &size, 0);
  std::string image(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(size));
  sqlite3_free(bytes);
  sqlite3_close(db);
  return image;
}

TEST(BankWriter, NotesGoInATableOfTheirOwnAndABankWithoutThemIsAsBefore) {
  const std::vector<StoredRow> rows = {testing::QuestionRow(1, 1), testing::QuestionRow(2, 3),
                                       testing::QuestionRow(80, 5)};
  std::string error;
  EXPECT_EQ(BankImage(rows, error), ImageWithoutNotes(rows)) << error;

  testing::TempDir dir;
  testing::WriteBankFile(dir / "Anatomy.dat", rows,
                         {{"#2", "A note, \"quoted\"."}, {"#80", "Another."}});
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open((dir / "Anatomy.dat").c_str(), &db), SQLITE_OK);
  std::vector<std::string> seen;
  const char* sql =
      "SELECT type || ' ' || name FROM sqlite_schema ORDER BY name;"
      "SELECT QNUM || '=' || NOTE FROM Notes ORDER BY QNUM;"
      "SELECT count(*) FROM AnatDat;";
  // The callback runs for each result row of all three statements in turn, so one list collects
  // them in order. Each query yields a single column, hence values[0]; returning anything but 0
  // would abort the run.
  sqlite3_exec(
      db, sql,
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
        return 0;
      },
      &seen, nullptr);
  sqlite3_close(db);
  EXPECT_EQ(seen,
            (std::vector<std::string>{"table AnatDat", "table Notes", "index NotesQ", "index Q",
                                      "#2=A note, \"quoted\".", "#80=Another.", "3"}));

  // A note of a number no question has is refused, not dropped.
  EXPECT_FALSE(BankImage(rows, error, {{"#7", "Lost?"}}).has_value());
  // The message has to quote the number that matched no question, here "#7", since the rows hold
  // only 1, 2 and 80.
  EXPECT_NE(error.find("\"#7\""), std::string::npos) << error;
}

}  // namespace
}  // namespace myolex
