// The question store: the table "AnatDat" of an SQLite database, read only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "bank/note.h"
#include "sqlite/sqlite.h"
#include "text/visible.h"

namespace myolex {

inline constexpr int kQnumWidth = 5;
inline constexpr int kQuestWidth = 255;
inline constexpr int kAnswerWidth = 150;

// One question: seven fixed-width CP437 columns, blank-padded (stored as QNUM, QUEST, AN1-AN5).
struct QuestionRecord {
  std::string number = std::string(kQnumWidth, ' ');
  std::string question = std::string(kQuestWidth, ' ');
  std::array<std::string, 5> answers = {
      std::string(kAnswerWidth, ' '), std::string(kAnswerWidth, ' '),
      std::string(kAnswerWidth, ' '), std::string(kAnswerWidth, ' '),
      std::string(kAnswerWidth, ' ')};
};

// The column names of the table, in their order.
inline constexpr std::array<std::string_view, 7> kColumnNames = {"QNUM", "QUEST", "AN1", "AN2",
                                                                 "AN3",  "AN4",   "AN5"};
// The widths of the columns, in CP437 characters.
inline constexpr std::array<int, 7> kColumnWidths = {
    kQnumWidth, kQuestWidth, kAnswerWidth, kAnswerWidth, kAnswerWidth, kAnswerWidth, kAnswerWidth};

// The record of "move to first": the first row in the order of index Q.
inline constexpr const char* kFirstSql =
    "SELECT QNUM, QUEST, AN1, AN2, AN3, AN4, AN5 FROM \"AnatDat\" ORDER BY QNUM LIMIT 1";
// The record of "seek equal": the range QNUM >= key AND QNUM < key || '!' lets index Q find the
// key followed by anything below "!" (blanks among it); rtrim then keeps only trailing blanks.
inline constexpr const char* kSeekSql =
    "SELECT QNUM, QUEST, AN1, AN2, AN3, AN4, AN5 FROM \"AnatDat\" "
    "WHERE QNUM >= ?1 AND QNUM < ?1 || '!' AND rtrim(QNUM, ' ') = ?1 LIMIT 1";

// The first question number stored as a blob, not as text, in the order of index Q.
inline constexpr const char* kBlobNumberSql =
    "SELECT QNUM FROM \"AnatDat\" WHERE QNUM >= x'' AND typeof(QNUM) = 'blob' LIMIT 1";

// One row as stored: the seven columns' UTF-8 text, unpadded (NULL reads as empty).
using StoredRow = std::array<std::string, 7>;

// The QNUMs of notes that no row has (QNUMs compared as stored), in QNUM order.
std::vector<std::string> NotesWithoutQuestion(const std::vector<StoredRow>& rows,
                                              const BankNotes& notes);

// A failure of the store; what() names the failure (main prefixes the file name). Names and
// messages taken from the file arrive in what() as VisibleText, never as control characters.
class StoreError : public std::runtime_error {
 public:
  explicit StoreError(const std::string& what) : std::runtime_error(VisibleText(what)) {}
};

// What the store says of the kind of file at path ("no such file", "is not a regular file", ...),
// looked at without opening it; "" for a regular file (through any links).
std::string FileKindFault(const std::string& path);

// The store operations the quiz uses. Every failure throws StoreError.
//
// The store reads the file in place, opened read-only, and holds no copy of it: each lookup is
// one read transaction under SQLite's locks (a writer's commit is waited for), so a running quiz
// costs no memory or disk in proportion to the bank, and no file is ever created beside it or
// anywhere else. A file replaced by another (a rename) is read as it was until Refresh; one
// changed through SQLite is read as it now is. A lookup that fails because the file has changed
// since it was read (overwritten in place, half-written) is no failure: the store reports
// Unreadable() and the next Refresh looks again. A failure of a file that has not changed is a
// failure of the store.
class QuestionStore {
 public:
  QuestionStore();
  ~QuestionStore();
  QuestionStore(const QuestionStore&) = delete;
  QuestionStore& operator=(const QuestionStore&) = delete;

  // Opens path read-only (never creates it) and checks the table, its columns and index "Q".
  void Open(const std::string& path, std::string_view table);
  // When the file has changed or been replaced since it was read, opens it again and answers
  // true; no record is then current. A file that cannot be read now (half-written, removed)
  // leaves the file held as it was and answers false; the next Refresh tries again.
  bool Refresh();
  // The number of records; while the file cannot be read since it changed, the last count read.
  int RecordCount();
  void SelectIndex(std::string_view name);
  // The first record in index order becomes current; on an empty table EndOfTable() is true.
  void MoveFirst();
  // The record whose QNUM, trailing blanks ignored, equals key becomes current.
  void SeekEqual(std::string_view key);
  // How many seeks this store has made (for measurements).
  long long SeekCount() const { return seekCount_; }
  bool EndOfTable() const { return !current_; }
  // True when the last MoveFirst or SeekEqual found the file changed since it was read and
  // could not read it (EndOfTable() is then true as well): not a missing question, but a bank
  // to be looked at again by Refresh.
  bool Unreadable() const { return unreadable_; }
  // Copies the current record, every column converted to CP437 and padded to its width.
  void Retrieve(QuestionRecord& record);
  void CloseAll();
  bool IsOpen() const { return static_cast<bool>(db_); }

  // Every row as stored, in table order (for the bank tool's check and export).
  std::vector<StoredRow> StoredRows();
  // The same a row at a time, with its rowid (one row held, reused), and the rows of the
  // given rowids in their order (a rowid no row has is left out): for study mode, which keeps
  // the questions' identities, not the rows.
  void EachStoredRow(const std::function<void(std::int64_t rowid, const StoredRow&)>& each);
  void EachStoredRowOf(const std::vector<std::int64_t>& rowids,
                       const std::function<void(const StoredRow&)>& each);
  // The teaching notes as stored in the table "Notes" beside "AnatDat" (for the bank tool):
  // none when the bank has no such table. Throws StoreError when the table is not one of
  // notes: other columns than QNUM and NOTE, a value that is not text, a QNUM noted twice.
  BankNotes StoredNotes();
  // The note of the question numbered qnum (trailing blanks ignored), in CP437 and unpadded,
  // at most its first kNoteWidth characters (all that can be shown): only they are read. ""
  // when it has none. Never fails: a bank whose notes cannot be read has none. The notes table
  // is looked at on the first call after the bank was opened, never before (study mode only).
  std::string Note(std::string_view qnum);

  // What identifies one state of the file: the file's and its write-ahead log's identity, size
  // and times, and the database header (which holds the change counter and the journal mode).
  struct FileStamp {
    std::array<long long, 12> stat{};
    std::array<unsigned char, 100> header{};
    bool operator==(const FileStamp&) const = default;
  };

 private:
  // Opens path read-only, its table checked in one read transaction; stamp is the file's state
  // from before the open and immutable tells whether the connection reads without locks (the
  // file alone holding every change). held, stamped heldStamp, is the connection open now (or
  // nullptr): the header of the file it holds is read through it, as a descriptor of this
  // process's own would take its locks away on its close. Throws StoreError.
  static sqlite::Connection Load(const std::string& path, sqlite3* held, const FileStamp* heldStamp,
                                 FileStamp& stamp, bool& immutable);
  // Takes db as the connection held (closing the one held before) and prepares its statements;
  // path_ and stamp_ are left as they are.
  void Take(sqlite::Connection db, bool immutable);
  void RequireOpen() const;
  // Makes the connection held fit to read: a file changed since it was opened is opened again.
  // before is the file's state the read starts from. False when the file cannot be read now;
  // a file that another took the place of, or that was removed, is read as it was.
  bool Fresh(FileStamp& before);
  // Runs read (which throws StoreError) on a fresh connection, once more when the file changed
  // meanwhile. False when the file cannot be read now; throws when the file as it is fails.
  template <typename Read>
  bool ReadNow(Read read);
  // Runs the lookup stmt (first_ or seek_, bound to key) and keeps its row as the current
  // record, or makes the store Unreadable().
  void Lookup(sqlite::Statement& stmt, std::string_view key);
  // True when the notes table of the connection held can be read (looked at once for each).
  bool NotesReadable();

  std::string path_;
  FileStamp stamp_;  // the state of the file when the connection held was opened
  FileStamp seen_;   // the state of the file at the last Open or Refresh that read it
  sqlite::Connection db_;
  bool immutable_ = false;  // the connection reads without locks
  sqlite::Statement count_;
  sqlite::Statement first_;
  sqlite::Statement seek_;
  std::optional<QuestionRecord> current_;  // the current record, read by its lookup
  bool unreadable_ = false;
  int lastCount_ = 0;           // the last record count read
  sqlite3* notesOf_ = nullptr;  // the connection whose notes table was looked at
  bool notesReadable_ = false;
  long long seekCount_ = 0;
};

}  // namespace myolex
