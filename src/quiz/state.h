// The quiz's state, split by how long it lives: the machine profile (the whole run), the run's
// score and missed-question memory (the whole run) and the current turn (one question); the
// test's range (one test) is testmode/testmode.h's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bank/store.h"
#include "testmode/testmode.h"

namespace myolex {

// How fast the machine is, which sets how much of the end screen's border sparkles.
enum class SpeedClass { kSlow, kMedium, kFast };

// The kind of display: a monochrome one gets no random colours and no sparkling border.
enum class DisplayKind { kColour, kMonochrome };

// The hint lines the answer prompt prints before it waits for a key.
enum class PromptMode {
  kContinue,      // how to leave the program, and the Space bar to go on
  kQuestion,      // "S" to skip, and which answer is correct
  kInstructions,  // none: the instructions page has its own key line
};

// How the instructions pages were left.
enum class InstructionsExit {
  kContinue,  // the user goes on to choose an area
  kMainMenu,  // G: back to the main menu, its count not re-read
};

// The border of a quiz box: blank, single line or double line.
enum class BoxStyle { kBlank = 0, kSingle = 1, kDouble = 2 };

// The eleven colour slots every quiz screen names instead of colour numbers.
struct Palette {
  int black = 0, blue = 0, red = 0, brown = 0, white = 0;
  int lightGreen = 0, lightCyan = 0, lightMagenta = 0, yellow = 0, brightWhite = 0;
  int flashWhite = 0;  // bright white, blinking

  // The slot values for a colour display and for a monochrome one.
  static constexpr Palette Colour() { return {0, 1, 4, 6, 7, 10, 11, 13, 14, 15, 31}; }
  static constexpr Palette Monochrome() { return {0, 0, 0, 7, 7, 0, 0, 0, 15, 15, 31}; }
  bool operator==(const Palette&) const = default;
};

// The speed class of a processor code of ProbeCpu (0-7).
SpeedClass SpeedClassOf(int cpuCode);

// What the quiz found out about the machine at start-up.
struct MachineProfile {
  SpeedClass speed = SpeedClass::kFast;
  DisplayKind display = DisplayKind::kColour;
  Palette palette = Palette::Colour();
};

// The missed-question memory's size in the original program: one entry for each question a test
// retrieves, up to this; here it grows past it when a test retrieves more questions, and it is
// made as the questions are retrieved.
inline constexpr int kMissedMemorySize = 2000;

// The run's score: the counters and the missed-question memory, kept from test to test.
// Invariants: the two memory vectors have the same size, always greater than serial - base;
// every serial up to base (the last serial before the current test) reads as an empty entry, so
// only the current test's serials are kept; entry k holds serial base + k (entry 0 unused).
class RunScore {
 public:
  RunScore();
  // A score that has counted correct right answers of asked questions; serial is the last
  // serial retrieved. The memory is empty.
  static RunScore WithCounts(std::int64_t correct, std::int64_t asked, std::int64_t serial = 0);

  // Wide counters: a run may ask more questions than 16 bits can count.
  std::int64_t Asked() const { return asked_; }
  std::int64_t Correct() const { return correct_; }
  std::int64_t Serial() const { return serial_; }
  bool LastAnswerCorrect() const { return lastAnswerCorrect_; }
  // True after a skip, until the next repeat notice it silences.
  bool SkipSilencesNotice() const { return skippedLast_; }
  bool RepeatPending() const { return repeatPending_; }
  std::size_t MemorySize() const { return missedNumbers_.size(); }
  // The memory's entries of any serial: those before the current test are empty.
  std::string MissedNumberOf(std::int64_t serial) const;
  std::string MissedAnswerOf(std::int64_t serial) const;

  // A test starts: its serials follow the last one, in an empty memory again.
  void StartTest();
  // A question was retrieved: one more asked, under the next serial.
  void Retrieved();
  // Looks question number qnum up among the current test's missed questions and records it under
  // the current serial. After a wrong last answer, a match makes a repeat pending and gives the
  // digit answered then, the answer's number in the bank (empty when none was recorded); the
  // last match wins.
  std::optional<std::string> RepeatOf(std::string_view qnum);
  // Takes the pending repeat: true when its notice is to be shown, false when a skip since the
  // last notice silences it (that skip is then used up). Only while RepeatPending().
  bool TakeRepeatNotice();
  // The current question was skipped: not counted, and forgotten.
  void Skipped();
  // The current question's answer was judged.
  void Judged(bool right);
  // After the score: a right answer forgets the question, a wrong one records digit (the
  // answer's number in the bank, whatever place it was shown in) with it.
  void Answered(char digit);

 private:
  std::size_t Slot(std::int64_t serial) const { return static_cast<std::size_t>(serial - base_); }
  // Grows the memory so that entry serial exists.
  void Reserve(std::int64_t serial);

  std::int64_t asked_ = 0;
  std::int64_t correct_ = 0;
  std::int64_t serial_ = 0;
  std::int64_t base_ = 0;
  std::vector<std::string> missedNumbers_;
  std::vector<std::string> missedAnswers_;
  bool repeatPending_ = false;
  bool lastAnswerCorrect_ = false;
  bool skippedLast_ = false;
};

// The question being asked; the next turn overwrites it.
struct CurrentTurn {
  QuestionRecord record;    // as retrieved, the "*" taken off its marked answer; the answers
                            // in the places of order once they are arranged
  int correctChoice = 0;    // the marked answer's place 1..5, or 0 when none is marked
  std::string correctText;  // the marked answer with its "*", 150 characters, or empty
  std::string verdict;
  std::string earlierAnswer;  // the answer (its number in the bank) when it was missed before
  AnswerOrder order;          // the order its answers are shown in
  std::int64_t shownAt = 0;   // when it was shown, on the device's monotonic clock

  // The screen row of the marked answer: 7, 10, 13, 16 or 19, or 0 when none is marked.
  int CorrectRow() const { return correctChoice == 0 ? 0 : 7 + 3 * (correctChoice - 1); }
  // The turn of a retrieved record: the "*" of every marked answer taken off (the text moved to
  // the start and padded again), the last marked one remembered as correct.
  static CurrentTurn Of(QuestionRecord record);
};

}  // namespace myolex
