// The question store: its operations, end-of-table semantics, broken files and query plans.
#include "bank/store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "helpers.h"

namespace myolex {
namespace {

using testing::Fixture;
using testing::kOneQuestionSql;
using testing::MakeDatabase;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteBankFile;
using testing::WriteFile;

// Cuts as well as fills, since resize works both ways. It counts bytes, so expected text must
// already be in CP437, one byte to a character: a UTF-8 "é" would take two places of the width.
std::string Padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// Walks the store through a whole session: open, count, choose the index, move, seek, retrieve,
// close. The later steps depend on the earlier ones, so the ASSERTs on EndOfTable stop the test
// before a Retrieve with no current record, which throws.
TEST(QuestionStore, RunsTheQuizsCallingOrderOnOneQuestionPerArea) {
  QuestionStore store;
  store.Open(Fixture("one_per_area"), "AnatDat");
  EXPECT_EQ(store.RecordCount(), 3);
  store.SelectIndex("Q");
  store.MoveFirst();
  ASSERT_FALSE(store.EndOfTable());
  QuestionRecord record;
  store.Retrieve(record);
  EXPECT_EQ(record.number, "#1   ");

  // The key goes in without padding, while the number comes back filled to five places: "#80" is
  // asked for and "#80  " retrieved.
  store.SeekEqual("#80");
  ASSERT_FALSE(store.EndOfTable());
  store.Retrieve(record);
  EXPECT_EQ(record.number, "#80  ");
  EXPECT_EQ(record.question,
            Padded("What is the origin of the long head of the triceps brachii muscle?", 255));
  EXPECT_EQ(record.answers[3], Padded("*Infraglenoid tubercle of the scapula", 150));
  for (const std::string& answer : record.answers) EXPECT_EQ(answer.size(), 150u);

  // A failed seek sets the end of the table; the next successful one clears it.
  store.SeekEqual("#2");
  EXPECT_TRUE(store.EndOfTable());
  store.SeekEqual("#155");
  ASSERT_FALSE(store.EndOfTable());
  store.Retrieve(record);
  store.Retrieve(record);  // retrieving does not move
  EXPECT_EQ(record.number, "#155 ");
  EXPECT_EQ(record.answers[4], Padded("*Abducens nerve", 150));

  // A closed store must refuse work with a StoreError. A count of 0 would look the same as an open
  // but empty bank.
  store.CloseAll();
  EXPECT_FALSE(store.IsOpen());
  EXPECT_THROW(store.RecordCount(), StoreError);
}

// An empty table opens without error. MoveFirst reports it through EndOfTable, and a caller that
// skips that check gets a StoreError from Retrieve, not a blank record.
TEST(QuestionStore, EmptyTableCountsZeroAndMoveFirstSetsEndOfTable) {
  QuestionStore store;
  store.Open(Fixture("empty"), "AnatDat");
  EXPECT_EQ(store.RecordCount(), 0);
  store.SelectIndex("Q");
  store.MoveFirst();
  EXPECT_TRUE(store.EndOfTable());
  QuestionRecord record;
  EXPECT_THROW(store.Retrieve(record), StoreError);
}

TEST(QuestionStore, SeekIgnoresTrailingBlanksOfTheStoredNumberOnly) {
  TempDir dir;
  const std::string path = dir / "Anatomy.dat";
  std::vector<StoredRow> rows;
  // The numbers are chosen to be mistaken for one another: "#120" begins with "#12", "#80" begins
  // with "#8", and "#13" is followed by a tab, which does not count as a blank.
  for (const char* qnum : {"#12  ", "#120", "#1 ", "#13\t", "#7", "#80"}) {
    rows.push_back({qnum, std::string("row ") + qnum, "*a", "b", "c", "d", "e"});
  }
  WriteBankFile(path, rows);
  QuestionStore store;
  store.Open(path, "AnatDat");
  store.SelectIndex("Q");

  struct Case {
    const char* key;
    const char* found;  // the stored QNUM, or nullptr for end of table
  };
  // Blanks at the end of the key do not have to agree in number with the stored ones: "#12 " with
  // one blank finds "#12  " with two. A key that is just the beginning of a stored number, such as
  // "#8" or "#", must end at the end of the table and not on the nearest row.
  const Case cases[] = {{"#12", "#12  "}, {"#120", "#120"}, {"#1", "#1 "},
                        {"#13", nullptr}, {"#7", "#7"},     {"#8", nullptr},
                        {"#70", nullptr}, {"#", nullptr},   {"#12 ", "#12  "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    store.SeekEqual(c.key);
    ASSERT_EQ(store.EndOfTable(), c.found == nullptr);
    if (c.found == nullptr) continue;
    QuestionRecord record;
    store.Retrieve(record);
    // The question text tells which row was found. Padding hides the blanks at its end, but no two
    // rows here differ in blanks alone, so the rows stay distinct.
    EXPECT_EQ(record.question, Padded(std::string("row ") + c.found, 255));
  }
}

TEST(QuestionStore, RetrievalConvertsToCp437AndCutsOrPadsEveryColumn) {
  TempDir dir;
  const std::string path = dir / "Anatomy.dat";
  std::string wide;
  // 300 characters make 600 bytes. The cut to 255 has to come after the conversion: 255 bytes of
  // the UTF-8 would hold just 127 whole characters and half of another, not the 255 bytes of 0x82
  // expected below.
  for (int i = 0; i < 300; ++i) wide += "\xC3\xA9";  // é, two bytes in UTF-8
  // The first answer of #1 is 152 characters long, 151 of x and a y, so the cut at 150 drops the y
  // and one x.
  WriteBankFile(path,
                {{"#1", "M\xC3\xBCller\xE2\x80\x99s muscle: \xC3\xA9 \xE2\x98\xBA \xE2\x82\xAC",
                  std::string(151, 'x') + "y", "*b", "\xCE\xB1", "d", "e"},
                 {"#2", wide, "*a", "b", "c", "d", "e"}});
  // A NULL answer reads as blanks.
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  testing::Exec(db, "UPDATE AnatDat SET AN5 = NULL WHERE QNUM = '#1'");
  sqlite3_close(db);

  QuestionStore store;
  store.Open(path, "AnatDat");
  QuestionRecord record;
  // Neither SelectIndex nor MoveFirst comes before this, so a seek must work straight after Open.
  store.SeekEqual("#1");
  store.Retrieve(record);
  // ü is 0x81, é 0x82, ☺ 0x01, α 0xE0; the right quote and the euro sign are not in CP437.
  EXPECT_EQ(record.question, Padded("M\x81ller?s muscle: \x82 \x01 ?", 255));
  EXPECT_EQ(record.answers[0], std::string(150, 'x'));
  // The two UTF-8 bytes of α become one byte before the padding is measured, leaving 149 blanks
  // after it.
  EXPECT_EQ(record.answers[2], Padded("\xE0", 150));
  EXPECT_EQ(record.answers[4], std::string(150, ' '));
  store.SeekEqual("#2");
  store.Retrieve(record);
  EXPECT_EQ(record.question, std::string(255, '\x82'));
}

// How a broken database file is made in a directory, and the store's message for it.
struct BrokenCase {
  const char* name;
  std::function<std::string(const TempDir&)> make;  // returns the path to open
  const char* message;
};

// Ignores the directory it is given and leaves the fixture where it lies. The lambda keeps the
// pointer and not a copy of the text, so name must outlive it, as a string literal does.
std::function<std::string(const TempDir&)> FromFixture(const char* name) {
  return [name](const TempDir&) { return Fixture(name); };
}

// The lambda holds its own copy of schema, because callers pass temporaries that are gone by the
// time the case is run.
std::function<std::string(const TempDir&)> WithSchema(const std::string& schema) {
  return [schema](const TempDir& dir) {
    MakeDatabase(dir / "Anatomy.dat", schema);
    return dir / "Anatomy.dat";
  };
}

TEST(QuestionStore, BrokenFilesEachNameTheirFailure) {
  // The unfinished start of a CREATE TABLE, up to AN2. The renamed-column case completes it with
  // ANS3 in the place of AN3, so the number of columns is right and just the name is wrong.
  const std::string anSix =
      "CREATE TABLE AnatDat (QNUM CHAR(5), QUEST CHAR(255), AN1 CHAR(150), AN2 CHAR(150), ";
  // Messages are compared whole, so a change of wording in the store must be made here too.
  // Columns are counted from one: AN2 straight after QNUM and QUEST is column 3. In a quoted name,
  // control characters are spelled out, so the bytes C2 9B, one character in UTF-8, show as
  // <U+009B>, while the lone byte FF, which is not valid UTF-8, shows as <FF>.
  const BrokenCase cases[] = {
      {"missing", FromFixture("missing"), "no such file"},
      {"empty file", FromFixture("empty_file"), "not a question database (the file is empty)"},
      {"random bytes", FromFixture("random_bytes"),
       "not a question database (file is not a database)"},
      {"truncated", FromFixture("truncated"), "the database is damaged (the file is truncated)"},
      {"wrong table", FromFixture("wrong_table"), "the table \"AnatDat\" is missing"},
      {"no index", FromFixture("no_index"), "the table \"AnatDat\" has no index \"Q\""},
      {"missing column", FromFixture("missing_column"),
       "the table \"AnatDat\" has no column \"AN5\""},
      {"columns out of order",
       WithSchema("CREATE TABLE AnatDat (QNUM, QUEST, AN2, AN1, AN3, AN4, AN5);"
                  "CREATE UNIQUE INDEX Q ON AnatDat (QNUM);"),
       "column 3 of the table \"AnatDat\" is \"AN2\", expected \"AN1\""},
      {"renamed column",
       WithSchema(anSix + "ANS3 CHAR(150), AN4 CHAR(150), AN5 CHAR(150));"
                          "CREATE UNIQUE INDEX Q ON AnatDat (QNUM);"),
       "the table \"AnatDat\" has no column \"AN3\""},
      {"extra column",
       WithSchema("CREATE TABLE AnatDat (QNUM, QUEST, AN1, AN2, AN3, AN4, AN5, NOTE);"
                  "CREATE UNIQUE INDEX Q ON AnatDat (QNUM);"),
       "the table \"AnatDat\" has an extra column \"NOTE\""},
      {"control characters in a column name",
       WithSchema("CREATE TABLE AnatDat (QNUM, QUEST, AN1, AN2, AN3, AN4, AN5, "
                  "\"N\x1B]0;x\x07\xC2\x9B\xFF\");"
                  "CREATE UNIQUE INDEX Q ON AnatDat (QNUM);"),
       "the table \"AnatDat\" has an extra column \"N<U+001B>]0;x<U+0007><U+009B><FF>\""},
      {"index not unique",
       WithSchema("CREATE TABLE AnatDat (QNUM, QUEST, AN1, AN2, AN3, AN4, AN5);"
                  "CREATE INDEX Q ON AnatDat (QNUM);"),
       "the index \"Q\" is not unique"},
      {"index on another column",
       WithSchema("CREATE TABLE AnatDat (QNUM, QUEST, AN1, AN2, AN3, AN4, AN5);"
                  "CREATE UNIQUE INDEX Q ON AnatDat (QUEST);"),
       "the index \"Q\" is not on the column \"QNUM\" alone"},
      {"a directory",
       [](const TempDir& dir) {
         testing::fs::create_directory(dir / "Anatomy.dat");
         return dir / "Anatomy.dat";
       },
       "not a question database (it is a directory)"},
  };
  for (const BrokenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    // Made outside the try, so that a failure in building the file ends the test as an error of
    // its own and is not compared with the message expected of the store.
    const std::string path = c.make(dir);
    QuestionStore store;
    try {
      store.Open(path, "AnatDat");
      ADD_FAILURE() << "opened";
    } catch (const StoreError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
    // An Open that throws must leave the store closed, with no half-opened bank behind it.
    EXPECT_FALSE(store.IsOpen());
  }
  // Opening a missing file did not create it.
  EXPECT_FALSE(testing::fs::exists(Fixture("missing")));
}

TEST(QuestionStore, DamageFoundDuringSeeksAndRetrievalsIsAStoreError) {
  TempDir dir;
  const std::string path = dir / "Anatomy.dat";
  std::vector<StoredRow> rows;
  for (int n = 1; n <= 60; ++n) {
    rows.push_back({"#" + std::to_string(n), std::string(200, 'q'), "*" + std::string(120, 'a'),
                    std::string(120, 'b'), "c", "d", "e"});
  }
  WriteBankFile(path, rows);
  // Overwrite two pages of table data, keeping the file's size and header.
  std::string bytes = ReadFile(path);
  // The bytes overwritten below end at 5 * 4096 = 20480. A file of more than 24576 bytes holds
  // them all, so its size stays the same and the damage cannot be reported as a truncated file.
  ASSERT_GT(bytes.size(), 6u * 4096);
  for (std::size_t i = 3 * 4096; i < 5 * 4096; ++i) bytes[i] = static_cast<char>(0xA5);
  WriteFile(path, bytes);

  QuestionStore store;
  bool failed = false;
  // One try covers the whole session, because the damage may show itself at any step, depending on
  // which pages that step reads. What matters is that it comes out as a StoreError that speaks of
  // damage.
  try {
    store.Open(path, "AnatDat");
    store.RecordCount();
    QuestionRecord record;
    for (int n = 1; n <= 60; ++n) {
      store.SeekEqual("#" + std::to_string(n));
      // Retrieve at the end of the table throws a StoreError too, which would end the loop before
      // the damage was met.
      if (!store.EndOfTable()) store.Retrieve(record);
    }
  } catch (const StoreError& e) {
    failed = true;
    EXPECT_NE(std::string(e.what()).find("damaged"), std::string::npos) << e.what();
  }
  EXPECT_TRUE(failed);
}

TEST(QuestionStore, WritesNothingBesideTheFileNorIntoIt) {
  struct Case {
    const char* name;
    const char* journal;
  };
  // The WAL setting is kept in the database file itself, so an ordinary opening of such a file
  // would put -wal and -shm files beside it.
  for (const Case& c : {Case{"rollback journal", "DELETE"}, Case{"write-ahead log", "WAL"}}) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "Anatomy.dat";
    WriteBankFile(path, {{"#1", "q", "*a", "b", "c", "d", "e"}});
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    testing::Exec(db, "PRAGMA user_version = 1");
    testing::Exec(db, std::string("PRAGMA journal_mode = ") + c.journal);
    sqlite3_close(db);
    // Taken after sqlite3_close, since SQLite brings the log into the file and removes it when the
    // last connection closes. Names are then compared after opening, after reading and after
    // closing, as a side file might exist just while the store is open.
    const auto names = dir.Names();
    const std::string bytes = ReadFile(path);

    QuestionStore store;
    store.Open(path, "AnatDat");
    EXPECT_EQ(dir.Names(), names);
    EXPECT_EQ(store.RecordCount(), 1);
    store.SelectIndex("Q");
    store.MoveFirst();
    QuestionRecord record;
    store.SeekEqual("#1");
    store.Retrieve(record);
    EXPECT_EQ(dir.Names(), names);
    store.CloseAll();
    EXPECT_EQ(dir.Names(), names);
    EXPECT_EQ(ReadFile(path), bytes);
  }
}

// Sets TMPDIR for the life of this, as it was afterwards.
class TmpdirSetting {
 public:
  explicit TmpdirSetting(const std::string& value) {
    const char* was = std::getenv("TMPDIR");
    // Copied into a string, because the setenv that follows may invalidate the pointer getenv
    // returned.
    if (was != nullptr) was_ = was;
    setenv("TMPDIR", value.c_str(), 1);
  }
  ~TmpdirSetting() {
    if (was_) {
      setenv("TMPDIR", was_->c_str(), 1);
    } else {
      unsetenv("TMPDIR");
    }
  }
  // A copy would restore TMPDIR a second time, perhaps while another setting is in force.
  TmpdirSetting(const TmpdirSetting&) = delete;
  TmpdirSetting& operator=(const TmpdirSetting&) = delete;

 private:
  // Empty when TMPDIR was not set at all, which the destructor restores with unsetenv. A variable
  // set to an empty string is a different case and is set again as such.
  std::optional<std::string> was_;
};

// The files this process holds open whose names lie in dir (removed ones among them).
std::vector<std::string> OpenFilesIn(const std::string& dir) {
  std::vector<std::string> found;
  for (const auto& e : testing::fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // An entry whose link cannot be read is passed over, since a descriptor may be closed during
    // the listing. For a removed file Linux still gives the old path, with a mark after it, so the
    // test of the beginning finds it.
    const std::string target = testing::fs::read_symlink(e.path(), ec).string();
    if (!ec && target.rfind(dir + "/", 0) == 0) found.push_back(target);
  }
  return found;
}

// The bank is read where it is: no copy of it in the temporary directory, nor in memory where
// none can be made there.
TEST(QuestionStore, ReadsTheBankInPlaceWithNoCopyOnDiskOrInMemory) {
  TempDir dir;
  const std::string path = dir / "Anatomy.dat";
  std::vector<StoredRow> rows;
  for (int n = 1; n <= 2000; ++n) {
    rows.push_back({"#" + std::to_string(n), std::string(255, 'q'), "*" + std::string(149, 'a'),
                    std::string(150, 'b'), std::string(150, 'c'), std::string(150, 'd'), "e"});
  }
  WriteBankFile(path, rows);
  const auto bankBytes = static_cast<sqlite3_int64>(testing::fs::file_size(path));
  ASSERT_GT(bankBytes, 2'000'000);
  TempDir tmp;
  // In the first pass a copy on disk is possible and would be seen. In the second the directory
  // does not exist, so a copy could be made just in memory, where the high-water mark shows it.
  for (const std::string& tmpdir : {tmp.path().string(), tmp / "missing"}) {
    SCOPED_TRACE(tmpdir);
    const TmpdirSetting setting(tmpdir);
    const sqlite3_int64 before = sqlite3_memory_used();
    // The argument 1 resets the mark to the present use, and the 0 further down reads it without
    // resetting, so the difference from before is the peak of this pass alone.
    sqlite3_memory_highwater(1);
    QuestionStore store;
    store.Open(path, "AnatDat");
    EXPECT_EQ(store.RecordCount(), 2000);
    store.MoveFirst();
    QuestionRecord record;
    // Steps of 7 from 1 end at 1 + 285 * 7 = 1996, the number checked after the loop. The seeks
    // are spread over the whole bank, so reading it piece by piece is truly put to work.
    for (int n = 1; n <= 2000; n += 7) {
      store.SeekEqual("#" + std::to_string(n));
      store.Retrieve(record);
    }
    EXPECT_EQ(record.number, "#1996");
    EXPECT_EQ(store.Note("#1"), "");
    EXPECT_FALSE(store.Refresh());
    EXPECT_TRUE(tmp.Names().empty());
    EXPECT_EQ(OpenFilesIn(tmp.path().string()), std::vector<std::string>{});
    // The page cache and the statements, far less than the bank.
    EXPECT_LT(sqlite3_memory_highwater(0) - before, bankBytes / 4);
  }
}

TEST(QuestionStore, SeekAndMoveFirstUseIndexQ) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(Fixture("sample").c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
            SQLITE_OK);
  for (const char* sql : {kSeekSql, kFirstSql}) {
    SCOPED_TRACE(sql);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, (std::string("EXPLAIN QUERY PLAN ") + sql).c_str(), -1, &stmt,
                                 nullptr),
              SQLITE_OK);
    std::string plan;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      // Column 3 of EXPLAIN QUERY PLAN holds the readable text of a step.
      plan += reinterpret_cast<const char*>(sqlite3_column_text(stmt, 3));
      plan += '\n';
    }
    sqlite3_finalize(stmt);
    EXPECT_NE(plan.find(" INDEX Q"), std::string::npos) << plan;
    // SQLite names a TEMP B-TREE in the plan when it has to sort for itself. Its absence shows
    // that the order comes from the index.
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
    // Compares pointers, not text, which works because the loop takes its values from these same
    // constants. The seek must go down the index (SEARCH) and not walk along it (SCAN); the
    // statement for the first record is not held to that.
    if (sql == kSeekSql) {
      EXPECT_EQ(plan.rfind("SEARCH ", 0), 0u) << plan;
    }
  }
  sqlite3_close(db);
}

TEST(QuestionStore, RefusesAnotherTableOrIndexName) {
  QuestionStore store;
  EXPECT_THROW(store.Open(Fixture("sample"), "Questions"), StoreError);
  // The same store is used again on purpose: a refused Open does not keep a later one from
  // succeeding.
  store.Open(Fixture("sample"), "AnatDat");
  try {
    store.SelectIndex("QUEST");
    ADD_FAILURE() << "selected";
  } catch (const StoreError& e) {
    EXPECT_STREQ(e.what(), "the table \"AnatDat\" has no index \"QUEST\"");
  }
}

TEST(QuestionStore, NotesAreReadFromTheirOwnTableOnlyWhenAsked) {
  TempDir dir;
  const std::vector<StoredRow> rows = {testing::QuestionRow(1, 1), testing::QuestionRow(2, 2)};
  // Stored in UTF-8, given to the quiz in CP437 and unpadded.
  WriteBankFile(dir / "Anatomy.dat", rows, {{"#2", "Caf\xC3\xA9 au lait \xE2\x98\xBA"}});
  QuestionStore store;
  store.Open(dir / "Anatomy.dat", "AnatDat");
  EXPECT_EQ(store.StoredNotes(), (BankNotes{{"#2", "Caf\xC3\xA9 au lait \xE2\x98\xBA"}}));
  // The key carries its padding, as a number from Retrieve does, and still finds the note stored
  // under "#2".
  EXPECT_EQ(store.Note("#2   "), "Caf\x82 au lait \x01");
  EXPECT_EQ(store.Note("#1"), "");

  // A bank without the table has no notes.
  QuestionStore plain;
  plain.Open(Fixture("one_per_area"), "AnatDat");
  EXPECT_EQ(plain.StoredNotes(), BankNotes{});
  EXPECT_EQ(plain.Note("#1"), "");
}

TEST(QuestionStore, ANotesTableOfAnotherMakeGivesTheQuizNoNotesAndTheToolItsFault) {
  struct Case {
    const char* name;
    std::string notes;
    const char* fault;
  };
  // The first table is created as "notes" and still taken for the notes table, so the case of its
  // name does not matter. In the last case "#1" and "#1 " are one question, as they are to a seek.
  const Case cases[] = {
      {"other columns", "CREATE TABLE notes (QNUM, TEXT); INSERT INTO notes VALUES ('#1', 'x');",
       "the table \"Notes\" has the columns \"QNUM\", \"TEXT\", expected \"QNUM\", \"NOTE\""},
      {"a note as a blob",
       "CREATE TABLE Notes (QNUM, NOTE); INSERT INTO Notes VALUES ('#1', x'41');",
       "the table \"Notes\" holds a note of \"#1\" that is not text"},
      {"a number as a number",
       "CREATE TABLE Notes (QNUM, NOTE); INSERT INTO Notes VALUES (1, 'x');",
       "the table \"Notes\" holds a QNUM \"1\" that is not text"},
      {"one question noted twice",
       "CREATE TABLE Notes (QNUM, NOTE); INSERT INTO Notes VALUES ('#1', 'x'), ('#1 ', 'y');",
       "the table \"Notes\" holds two notes of \"#1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    MakeDatabase(dir / "Anatomy.dat", std::string(kOneQuestionSql) + c.notes);
    QuestionStore store;
    store.Open(dir / "Anatomy.dat", "AnatDat");
    // The same fault is silent here and thrown by StoredNotes below: a bad notes table must not
    // stop a quiz, but the tool has to be able to say what is wrong.
    EXPECT_EQ(store.Note("#1"), "");
    store.SeekEqual("#1");
    EXPECT_FALSE(store.EndOfTable()) << "the quiz goes on as ever";
    try {
      store.StoredNotes();
      ADD_FAILURE() << "read";
    } catch (const StoreError& e) {
      EXPECT_STREQ(e.what(), c.fault);
    }
  }
}

// A note is read only as far as it can be shown: a bank whose notes are megabytes long costs
// the quiz no more memory than one of short notes.
TEST(QuestionStore, ANoteIsReadOnlyAsFarAsItIsShown) {
  TempDir dir;
  const std::string path = dir / "Anatomy.dat";
  // The recursion makes notes for #1 to #5. In each, printf repeats x 2,000,000 times and replace
  // turns every x into é, two bytes in UTF-8. The question table holds #1 alone, so the note of #5
  // is found without a question to go with it.
  MakeDatabase(path, std::string(kOneQuestionSql) +
                         "CREATE TABLE Notes (QNUM, NOTE);"
                         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                         "WHERE i < 5) INSERT INTO Notes SELECT '#' || i, "
                         "replace(printf('%.*c', 2000000, 'x'), 'x', char(233)) FROM n;");
  QuestionStore store;
  store.Open(path, "AnatDat");
  const sqlite3_int64 before = sqlite3_memory_used();
  sqlite3_memory_highwater(1);
  // 4 MB of "é" in UTF-8 each; the first 160 in CP437.
  for (const char* qnum : {"#1", "#5 "}) {
    const std::string note = store.Note(qnum);
    ASSERT_EQ(note.size(), static_cast<std::size_t>(kNoteWidth)) << qnum;
    EXPECT_EQ(note, std::string(kNoteWidth, '\x82')) << qnum;
  }
  EXPECT_EQ(store.Note("#6"), "");
  // The limit is a quarter of a single note of 4,000,000 bytes, so loading even one of them whole
  // would break it.
  EXPECT_LT(sqlite3_memory_highwater(0) - before, 1'000'000);
}

}  // namespace
}  // namespace myolex
