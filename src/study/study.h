// Study mode's lasting part: the history of judged answers, the identity of a bank and of each
// of its questions, each question's memory (FSRS) from which a study draw is ordered (memory.h),
// and the texts the student reads in the shell (the summary after a run, "myolex --history" and
// its CSV).
//
// Nothing here draws on the screen and nothing here throws into the quiz: a history that cannot
// be opened or written keeps one line for Problem() and the quiz goes on without it.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "sqlite/sqlite.h"
#include "study/fsrs.h"

namespace myolex::study {

// One judged answer. run and bank are filled by History::Answers() (which run of the program gave
// it, and the identity of the bank it was asked from); Record ignores them, the history numbers
// its own run and knows its bank.
struct AnswerRecord {
  std::int64_t unixTime = 0;
  int number = 0;            // the question's number (QNUM without "#")
  std::string questionId{};  // QuestionIdentity of the question as it was asked
  int choice = 0;            // 1-5, the answer chosen by its number in the bank (AN1-AN5),
                             // not the place it was shown in (the answers are shuffled)
  bool right = false;
  double seconds = 0;  // from the question shown to the answer
  std::int64_t run = 0;
  std::string bank{};
};

// One question's memory (FSRS), as the history keeps it by the question's identity, whatever
// bank it was asked from.
struct QuestionMemory {
  std::string questionId;
  MemoryState state;
};

// The question texts of a bank by number (UTF-8, as stored), for the summaries.
using QuestionTexts = std::map<int, std::string>;

// Right answers of those asked.
struct Score {
  int right = 0;
  int asked = 0;
  void Add(bool isRight) {
    ++asked;
    right += isRight ? 1 : 0;
  }
  int Percent() const { return asked == 0 ? 0 : (200 * right + asked) / (2 * asked); }
};

// What the summary and "myolex --history" show of a history, gathered one answer at a time (in
// the order kept): its memory grows with the questions missed and the runs shown, never with
// the answers. Runs are told apart by their number in the history (0 for one not kept).
class HistoryTally {
 public:
  static constexpr std::size_t kRunsShown = 8;
  struct RunScore {
    std::int64_t run = 0;
    std::int64_t started = 0;  // the time of its first answer
    Score score;
  };

  HistoryTally();
  void Add(std::int64_t unixTime, int number, bool right, std::int64_t run);
  void Add(const AnswerRecord& a) { Add(a.unixTime, a.number, a.right, a.run); }

  // The same from the totals the history keeps, in place of the answers one at a time: the
  // answers to one question (its number, their score, the times of the first and the last), an
  // answer taken out again (its time stays counted in Earliest and Latest), and the runs (how
  // many, and the kRunsShown numbered last). A tally is made either way, never both.
  void AddQuestion(int number, const Score& score, std::int64_t first, std::int64_t last);
  void Remove(int number, bool right);
  void SetRuns(std::size_t count, std::map<std::int64_t, RunScore> last);

  const Score& All() const { return all_; }
  // By area of QuizAreas(), in its order.
  const std::vector<Score>& Areas() const { return areas_; }
  // The earliest and the latest answer by time (0 when there is none).
  std::int64_t Earliest() const { return earliest_; }
  std::int64_t Latest() const { return latest_; }
  // Wrong answers by question number.
  const std::map<int, int>& Missed() const { return missed_; }
  // How many runs gave an answer, and the kRunsShown numbered last, by their numbers.
  std::size_t RunCount() const { return runCount_; }
  const std::map<std::int64_t, RunScore>& LastRuns() const { return lastRuns_; }

 private:
  // Runs numbered 0 to this are told apart by one bit each, the others (a damaged file's) in a set.
  static constexpr std::int64_t kDenseRuns = std::int64_t{1} << 26;
  bool FirstOfRun(std::int64_t run);

  Score all_;
  std::vector<std::pair<int, int>> bounds_;  // of each area, both ends included
  std::vector<Score> areas_;
  std::int64_t earliest_ = 0;
  std::int64_t latest_ = 0;
  std::map<int, int> missed_;
  std::size_t runCount_ = 0;
  std::vector<bool> runsSeen_;  // by number, up to kDenseRuns
  std::unordered_set<std::int64_t> otherRunsSeen_;
  std::int64_t lastRun_ = 0;  // the run of the answer added last
  std::map<std::int64_t, RunScore> lastRuns_;
};

// "myolex --history --csv" written as the answers are read: every answer, a header row then one
// row each, as RFC 4180 has it but with LF line ends (as myolex-bank export writes). The bank
// column is the answer's own bank, bankId when it is not known; choice is the answer's column in
// the bank (AN1-AN5), not the key pressed. A text cell that a spreadsheet would run as a formula
// begins with "'". The text goes to write a piece at a time (about 64 KiB), in order; once
// write has said false nothing more is written.
class HistoryCsvWriter {
 public:
  using Write = std::function<bool(std::string_view)>;
  HistoryCsvWriter(std::string bankId, const QuestionTexts& questions, Write write);
  void Add(const AnswerRecord& a);
  // Writes what is left; false when any write failed.
  bool Finish();

 private:
  static constexpr std::size_t kPiece = 64 * 1024;
  void Flush();
  const std::string& QuestionCell(int number);

  std::string bankId_;
  const QuestionTexts& questions_;
  Write write_;
  bool failed_ = false;
  std::string out_;
  std::unordered_map<int, std::string> questionCells_;  // each question's cell, made once
  std::string lastBank_;
  std::string lastBankCell_;
  std::int64_t day_ = std::numeric_limits<std::int64_t>::min();  // the day whose date is in date_
  std::string date_;
};

// The history file: $XDG_STATE_HOME/myolex/history.db ($XDG_STATE_HOME only when absolute),
// else $HOME/.local/state/myolex/history.db; "" when neither can be used.
std::string DefaultHistoryPath(const std::string& xdgStateHome, const std::string& home);

// The answers of one bank in the per-user history database (SQLite, WAL mode, versioned schema).
// Opened once per run. Every judged answer is one short transaction of its own, so that a
// crash loses at most the answer being judged and two programs of one user both write safely.
// A damaged file is moved aside (history.db.damaged-YYYYMMDD-HHMMSS) and never written again;
// a file that cannot be opened or written leaves the quiz going and says so in Problem().
class History {
 public:
  // The version of the schema this program reads and writes (PRAGMA user_version).
  static constexpr int kSchemaVersion = 6;

  // Opens (making the folder 0700 and the file 0600 as needed) the history at path, "" being
  // DefaultHistoryPath of this process's environment. Never throws.
  static History Open(const std::string& bankId, const std::string& path);
  // The same, told the identities of the bank's questions: Answers() are then the answers to
  // those questions from whatever bank they were asked, so that a bank with one question
  // changed keeps the history of the others (with the bank alone, a changed bank starts afresh).
  static History Open(const std::string& bankId, const std::string& path,
                      const std::vector<std::string>& questionIds);
  // Opens an existing history read-only, for "myolex --history": creates nothing, and a file
  // that is not there reads as an empty history with no problem.
  static History OpenForReading(const std::string& bankId, const std::string& path);
  static History OpenForReading(const std::string& bankId, const std::string& path,
                                const std::vector<std::string>& questionIds);

  History(History&&) noexcept;
  History& operator=(History&&) noexcept;
  ~History();

  // Commits one answer; a failure is remembered for Problem() and the quiz goes on.
  void Record(const AnswerRecord& a);
  // This bank's answers (or its questions', see Open), oldest first; empty when the history
  // could not be read. Every answer in memory: for a long history, use EachAnswer or Tally.
  std::vector<AnswerRecord> Answers() const;
  // Calls each with the answers of Answers() in the same order, one at a time (one record,
  // reused): memory stays the same however long the history. False when the history could not
  // be read to its end.
  bool EachAnswer(const std::function<void(const AnswerRecord&)>& each) const;
  // The tally of the answers of Answers() but those of run leaveOut (none left out for 0), from
  // the totals the history keeps: what is read grows with the questions and the runs, not with
  // the answers (only the answers of leaveOut and of the last runs are read, and, for the
  // questions of another bank, their answers by question). Earliest and Latest still count the
  // times of leaveOut's answers. whole (when given) tells whether every read succeeded.
  HistoryTally Tally(std::int64_t leaveOut = 0, bool* whole = nullptr) const;
  // The memory of every question ever answered, by its identity, whatever bank it was asked
  // from: what a study draw needs, one row per question however long the history
  // (Schedule::FromMemory). A changed question has a new identity and so no memory yet.
  std::vector<QuestionMemory> Memory() const;
  // The desired retention the memory's due times are worked out for as answers are kept
  // (Fsrs::kDefaultRetention unless told).
  void UseRetention(double retention) { fsrs_ = Fsrs(retention); }
  // This run's number in the history (0 until its first answer is kept).
  std::int64_t Run() const { return run_; }
  const std::string& BankId() const { return bankId_; }
  const std::string& Path() const { return path_; }
  // "" or the one line to print when the program ends.
  const std::string& Problem() const { return problem_; }
  // Whether answers are being kept (false once the history failed to open or was found damaged).
  bool Keeping() const { return static_cast<bool>(insert_); }

 private:
  History() = default;
  void Close();
  // Opening, in its parts: OpenAt finds the place, then connects, migrates and prepares, and
  // recovers from a damaged file by beginning a new one (once).
  void OpenAt(bool forReading);
  // Settles path_ (the default place), refuses what is not a regular file, and for writing
  // makes the folders and an empty private file. False when the open ends here.
  bool FindPlace(bool forReading);
  // Opens the connection and sets it up: SQLITE_OK or the failure.
  int Connect(bool forReading);
  // Makes a new file's schema or brings an older one up to kSchemaVersion (for writing only).
  // False when the open ends here (an empty file read, or a problem said); else rc is SQLITE_OK
  // or the failure, why its message when a rollback would have replaced it.
  bool Migrate(bool forReading, int& rc, std::string& why);
  // An older history brought up to date through a connection of its own that may write.
  bool BroughtUpToDate() const;
  // Runs the schema's steps after version, in the transaction open, and sets version to each.
  int Upgrade(int& version);
  // Takes the log and prepares the statements (for writing), and finds the bank's row.
  int Prepare(bool forReading);
  // After the failure rc: a damaged file is moved aside and true answered, to begin a new one
  // (not again, nor for reading); anything else is the problem said, and false answered.
  bool Recover(bool forReading, bool again, int rc, std::string why);
  // Ends the open with problem as the reason the history is not in use.
  void Refuse(std::string problem);
  // Takes the failure of the last call on the database: remembers it and, for a damaged file,
  // moves the file aside.
  void Fail(const std::string& doing, int code);
  void UpdateProblem();
  // Reads the answers as EachAnswer does; full: also choice, seconds and bank (else they are
  // left as they are).
  bool Scan(bool full, const std::function<void(const AnswerRecord&)>& each) const;
  // Tally from the totals; false when a read failed (what was read is in tally).
  bool TallyTotals(std::int64_t leaveOut, HistoryTally& tally) const;
  // Whether an answer of bank (a row of banks) to question counts for this history: one to one
  // of its questions, or with no questions given, one from its bank.
  bool Counts(std::int64_t bank, std::string_view question) const {
    return questionIds_.empty() ? bank == bankRow_ : questionIds_.contains(question);
  }

  // Looks a question identity up without making a string of it.
  struct IdHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
  };

  std::string bankId_;
  std::string path_;
  // empty: answers are chosen by the bank
  std::unordered_set<std::string, IdHash, std::equal_to<>> questionIds_;
  sqlite::Connection db_;
  sqlite::Statement insert_;
  sqlite::Statement readMemory_;   // one question's memory
  sqlite::Statement writeMemory_;  // and its memory after an answer
  Fsrs fsrs_;
  std::int64_t bankRow_ = 0;
  std::int64_t run_ = 0;
  std::string openProblem_;  // why the history is not in use, or what happened at opening
  int lost_ = 0;             // answers that could not be kept
  std::string lostReason_;
  std::string problem_;
};

// The identity of a bank: SHA-256 (64 lower-case hex digits) over its rows in number order,
// each row's seven columns as stored with trailing blanks dropped, each column written as its
// length in decimal, ":" and its bytes. The same questions rebuilt keep the identity.
std::string BankIdentity(const std::vector<std::array<std::string, 7>>& rowsByNumber);
// The identity of one question: the first 128 bits (32 hex digits) of the SHA-256 of its row,
// written as above. A changed question gets a new one and starts afresh.
inline constexpr std::size_t kQuestionIdentityDigits = 32;
std::string QuestionIdentity(const std::array<std::string, 7>& row);
// SHA-256 of bytes, in lower-case hex.
std::string Sha256Hex(const std::string& bytes);

// SHA-256 fed in pieces. Invariant: buffer_ holds fewer than 64 bytes not yet compressed.
class Sha256 {
 public:
  void Add(std::string_view bytes);
  // The digest in lower-case hex; the hash is used up.
  std::string Hex();

 private:
  void Compress();
  std::array<std::uint32_t, 8> state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                         0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
  std::array<std::uint8_t, 64> buffer_{};
  std::size_t fill_ = 0;
  std::uint64_t length_ = 0;
};
// A bank's identity a row at a time: the rows added in the order BeforeInIdentity gives (by
// number, then by QNUM as stored, rows alike kept in table order), the digest is BankIdentity's.
void AddIdentityRow(Sha256& hash, const std::array<std::string, 7>& row);
bool BeforeInIdentity(const std::string& qnumA, const std::string& qnumB);

// A test area by its range of question numbers (both ends included).
struct StudyArea {
  std::string name;
  int low;
  int high;
};
// The quiz's three areas.
std::vector<StudyArea> QuizAreas();

// The characters the shell's texts are written in: UTF-8 (bars of block characters), or ASCII
// (bars of "#", "..." for a cut) for a terminal whose locale is not UTF-8, as the quiz screen
// falls back to ASCII there. Data (the questions' texts) is written as it is either way.
enum class Charset { kUtf8, kAscii };

// The texts' bar charts are kBarCells cells wide. A bar of eighths of a cell, padded to the
// chart's width (in ASCII, in whole cells of "#").
inline constexpr int kBarCells = 20;
std::string BarOfEighths(int eighths, Charset charset);

// The summary printed in the shell when a study run ends: this run's score per area, the five
// questions missed most often over the whole history, and the last runs' scores as a bar chart.
// thisRun: the answers judged in this run; others: the tally of the bank's other answers
// (History::Tally(thisRunId)), thisRunId this run's number in the history (0: not kept).
std::string SummaryTextFrom(const std::vector<AnswerRecord>& thisRun, const HistoryTally& others,
                            std::int64_t thisRunId, const QuestionTexts& questions,
                            Charset charset = Charset::kUtf8);
// The numbers of the questions that summary shows as missed most often, in its order.
std::vector<int> MissedMostOften(const std::vector<AnswerRecord>& thisRun,
                                 const HistoryTally& others);
// The same from the bank's answers (this run's among them or not: those of run thisRunId are
// left out in favour of thisRun).
std::string SummaryText(const std::vector<AnswerRecord>& thisRun,
                        const std::vector<AnswerRecord>& history, std::int64_t thisRunId,
                        const QuestionTexts& questions, Charset charset = Charset::kUtf8);
// "myolex --history": the whole record of the bank in the same form, from the tally of all its
// answers or from the answers.
std::string HistoryTextFrom(const HistoryTally& all, const QuestionTexts& questions,
                            Charset charset = Charset::kUtf8);
std::string HistoryText(const std::vector<AnswerRecord>& history, const QuestionTexts& questions,
                        Charset charset = Charset::kUtf8);
// "myolex --history --csv" of the answers, in one string (see HistoryCsvWriter).
std::string HistoryCsv(const std::vector<AnswerRecord>& history, const std::string& bankId,
                       const QuestionTexts& questions);

}  // namespace myolex::study
