// Banks in the formats of learning management systems (GIFT, Aiken, Moodle XML): the questions as
// read from such a file, and the rules that make them the rows of a bank.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/csv.h"
#include "bank/format.h"
#include "bank/plain.h"

namespace myolex {

// Text read from a file, with where each of its pieces came from, so that a fault at any byte of
// it is reported at its line and column in the file. Invariant: anchors_ are in rising order of
// offset, the first at 0 once there is text; between two anchors the text is one run of the
// file's characters on one line (columns count characters, as in a CSV).
class SourceText {
 public:
  // Appends piece, which stands at where in the file.
  void Append(std::string_view piece, CsvPosition where);
  // Appends piece, a view of the file's own bytes at where (the file outlives this text).
  void AppendFromFile(std::string_view piece, CsvPosition where);
  // Appends piece as part of the run before it (one character of the file or none).
  void Extend(std::string_view piece);
  // The file's own bytes that are this text, when it is one stretch of them as they stand
  // (no escape, entity, markup or line joined in it); else nothing.
  std::optional<std::string_view> Raw() const;
  const std::string& text() const { return text_; }
  bool empty() const { return text_.empty(); }
  // Where byte offset of the text came from.
  CsvPosition PositionAt(std::size_t offset) const;
  // Where the run of the file's text that holds byte offset ends (the next piece's offset).
  std::size_t RunEnd(std::size_t offset) const;
  // Drops the blanks, tabs and line ends at both ends.
  void Trim();
  // Replaces the typographic characters (see MakePlain), counting them in counts.
  void MakePlainText(PlainCounts* counts);

 private:
  struct Anchor {
    std::size_t offset;
    CsvPosition where;
  };
  // Anchors in one block, the first kept inline: most texts are one piece of the file.
  // Invariant: the anchors are one_ alone while size_ <= 1, else many_.
  class AnchorList {
   public:
    bool empty() const { return size_ == 0; }
    std::size_t size() const { return size_; }
    const Anchor* begin() const { return data(); }
    const Anchor* end() const { return data() + size_; }
    const Anchor& operator[](std::size_t k) const { return data()[k]; }
    Anchor& back() { return size_ <= 1 ? one_ : many_.back(); }
    void push_back(const Anchor& a) {
      if (size_ == 1) {
        many_.reserve(4);
        many_.push_back(one_);
      }
      if (size_ == 0) {
        one_ = a;
      } else {
        many_.push_back(a);
      }
      ++size_;
    }
    void pop_back() {
      if (--size_ == 1) {
        one_ = many_.front();
        many_.clear();
      } else if (size_ > 1) {
        many_.pop_back();
      }
    }

   private:
    const Anchor* data() const { return size_ <= 1 ? &one_ : many_.data(); }
    Anchor one_{};
    std::vector<Anchor> many_;
    std::size_t size_ = 0;
  };
  std::string text_;
  AnchorList anchors_;
  // While the text is one stretch of the file's bytes: that stretch (raw_.size() == text_.size()).
  std::string_view raw_;
};

// One answer as read: its text and its weight (100 the right answer, 0 a wrong one, anything
// else partial credit).
struct ImportedAnswer {
  SourceText text;
  double weight = 0;
  CsvPosition where;  // its marker or element, for a fault of its weight
};

// One question as read from a file.
struct ImportedQuestion {
  CsvPosition where;       // its first character
  std::size_t offset = 0;  // its first byte, where ReadImportedQuestion reads it again
  std::string refusal;     // why the quiz cannot ask it ("" when it can)
  CsvPosition refusalAt;
  std::string category;  // the category it is in ("" for none)
  int named = 0;         // the number its name gives ("#12"), else 0
  SourceText text;
  std::vector<ImportedAnswer> answers;
  CsvPosition answersAt;          // where its answers begin, for a fault of their count
  SourceText note;                // its general feedback, the bank's teaching note
  std::vector<BankFault> faults;  // of its text as read (markup that is more than plain text)
};

using QuestionSink = std::function<void(ImportedQuestion&&)>;
using FaultSink = std::function<void(BankFault&&)>;

// The readers of the three formats: every question in file order to question (refused ones with
// their refusal), the faults of the file's syntax to fault. Given `from` (a question's offset),
// only the one question that starts there (whose position is then unknown).
inline constexpr std::size_t kWholeFile = std::string_view::npos;
void ScanGift(std::string_view text, const QuestionSink& question, const FaultSink& fault,
              std::size_t from = kWholeFile);
void ScanAiken(std::string_view text, const QuestionSink& question, const FaultSink& fault,
               std::size_t from = kWholeFile);
void ScanMoodle(std::string_view text, const QuestionSink& question, const FaultSink& fault,
                std::size_t from = kWholeFile);
// The question that starts at byte offset of text, as the scan of format read it.
ImportedQuestion ReadImportedQuestion(std::string_view text, BankFormat format, std::size_t offset);

// The test areas a question can be put in.
enum class BankArea { kLower, kUpper, kGeneral };
// "lower", "upper" or "general".
std::optional<BankArea> AreaNamed(std::string_view name);
// The area of a category: the last part of its path names the area's button ("Lower Extremity
// O&I", "Upper Extremity O&I"); any other is the general area.
BankArea AreaOfCategory(std::string_view category);
// The category path export writes for an area ("$course$/top/Myolex/Lower Extremity O&I").
std::string CategoryOfArea(BankArea area);
// The area whose range holds number (1-79, 80-154, 155 and up).
BankArea AreaOfNumber(int number);

struct ImportOptions {
  std::optional<BankArea> area;  // every question in this area, whatever its category
  PlainCounts* plain = nullptr;  // replace typographic characters, counting them here
};

// Where a question's row is found again: the question's first byte, and when each of its texts
// stands in the file as it is (no escape, entity, markup or joined line in it), those texts.
struct ImportedPlace {
  std::size_t offset = 0;
  bool raw = false;
  std::array<std::string_view, 7> texts{};  // QUEST, AN1-AN5 (without the "*"), the note
  std::size_t right = 0;                    // the right answer, 0-4
};

// Reads and checks a bank in format (not CSV) in one pass: fault(f) for every fault (in file
// order, the faults of an area that overflows its range at the end), and row(r, note, place)
// for every question that the quiz can ask, numbered: a question named by its number keeps it,
// any other takes the number after the last one of its area (starting at 1, 80 and 155).
void ScanImportedBank(
    std::string_view text, BankFormat format, const ImportOptions& options, const FaultSink& fault,
    const std::function<void(StoredRow&&, std::string&&, const ImportedPlace&)>& row);

// The row and note of the question at place (as ScanImportedBank gave it) numbered number: from
// its texts when they are raw, else read again.
void ImportedRowAt(std::string_view text, BankFormat format, const ImportedPlace& place, int number,
                   bool plain, StoredRow& row, std::string& note);

// The bank written in a format: rows in order of question number; GIFT and Moodle XML with the
// areas' categories, each question named by its number and its note as general feedback, so that
// reading it back gives the same bank. Aiken has no place for names or notes.
std::string WriteGift(std::vector<StoredRow> rows, const BankNotes& notes);
std::string WriteAiken(std::vector<StoredRow> rows);
std::string WriteMoodle(std::vector<StoredRow> rows, const BankNotes& notes);

// The text with every line end, and the blanks around it, made one blank (text that is not
// HTML keeps no line end: the bank has none).
SourceText JoinLines(const SourceText& text);

// HTML as Moodle keeps question text: entities and simple inline tags become plain text (a
// paragraph or a line break a blank, runs of blanks one); an image, a table, a list or any other
// markup that is more than plain text is a fault at its tag.
SourceText PlainOfHtml(const SourceText& html, std::vector<BankFault>& faults);

}  // namespace myolex
