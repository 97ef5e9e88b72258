// The quiz application: the screens and the steps of a test, over the quiz's state.
// Rows and columns are 1-based screen cells unless a comment says otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "bank/store.h"
#include "console/cell.h"
#include "console/console.h"
#include "mouse/mouse.h"
#include "quiz/report.h"
#include "quiz/state.h"
#include "testmode/testmode.h"
#include "window/window.h"

namespace myolex {

// The praise and consolation texts of the verdict window, indexed 0-9.
extern const std::array<std::string_view, 10> PraiseTexts;
extern const std::array<std::string_view, 10> ConsolationTexts;

// How the quiz loop was left.
enum class LoopExit {
  kMainMenu,   // Esc at the answer prompt, Esc on the notice that the area is empty, or the
               // key after the score of an empty table
  kAreaEmpty,  // the chosen area holds no question; the user was told so and chooses again
  kTestDone,   // the test mode ended the test (study mode: it has had its number of answers);
               // the user chooses again
};

// The first of the two screen rows of what a test mode shows after the score (study mode: the
// question's note).
inline constexpr int kNoteRow = 21;

// The quiz over its console, mouse, window system and question store.
class Quiz {
 public:
  // The tests are of mode: the quiz's plain test (PlainMode) or study mode's session; it
  // outlives the quiz (study mode's, for the summary). With report, each judged answer and each
  // test's end are told to it.
  Quiz(Console& console, Mouse& mouse, WindowSystem& windows, QuestionStore& store, TestMode& mode,
       std::string databasePath = "Anatomy.dat", AnswerReport* report = nullptr);

  // --- Flow ---
  // The whole run: start-up, main menu, tests; ends by throwing ProgramEnd from the end
  // screen. A store failure becomes FatalError(databasePath + ": " + message, 1).
  [[noreturn]] void Run();
  // The start-up sequence up to and including opening the question table.
  void StartUp();
  // Re-reads the question count, selects index "Q" and moves to the first record.
  void MainMenuEntry();
  // Draws the main menu and reads keys until a test is to start (the area is chosen by then).
  void MainMenuScreen();
  // The "Loading Questions.." box, the missed-question memory emptied, the screen cleared.
  void TestStart();

  // --- Machine profile ---
  void DetectMachine();
  // The end screen's border animation on rows 1-23 (202, 396 or 808 cells by speed class).
  void BorderSparkle();

  // --- Screen helpers ---
  // A box with the given corners, interior blank; leaves its colours set.
  void DrawBox(CellRect box, BoxStyle style, int fore, int back);
  // Prints text from (row, col), then puts the cursor back where it was.
  void PrintAt(int row, int col, std::string_view text);
  // Sets today's text: "January 05 1994" padded to 17 characters.
  void MakeTodayText();
  // The time as a 12-hour text: NumberText(hour) + ":MM:SS" + suffix.
  std::string ClockText(std::string_view morning, std::string_view afternoon);
  // Waits units of 1/40 clock tick on the monotonic clock; keys stay queued.
  void CalibratedDelay(int units);

  // --- Screens ---
  void DrawMainMenu();
  // Shows the area dialog until a button is chosen; sets the test's range.
  void ChooseArea();
  // Asks questions until Esc at the answer prompt or an empty area (the user is told so);
  // Esc after the score ends the program through the end screen. A bank that changed and
  // cannot be read now leads back to the main menu, the score kept.
  LoopExit QuestionLoop();
  // The hint lines of mode, the status line on row 25, the running clock; returns the key,
  // upper-cased (also LastKey()).
  const std::string& PromptKey(PromptMode mode);
  // The start-up banner (banner.cpp).
  void ShowBanner();
  // The instructions pages (instructions.cpp).
  InstructionsExit ShowInstructions();
  // The end screen (endscreen.cpp); ends the program by throwing ProgramEnd{0}.
  [[noreturn]] void ShowEndScreen();

  // --- Steps of a turn ---
  // Draws a question of the range as the test mode draws (it is then current); false when the
  // area holds no question, or the bank cannot be read now.
  bool DrawQuestion();
  // Retrieves the current record and counts it as asked.
  void RetrieveQuestion();
  // Looks the retrieved question up in the missed-question memory and records it.
  void CheckMissed();
  // Takes the "*" off the marked answer and remembers its digit, row and text, then puts the
  // answers in the test mode's order, the marked one followed.
  void TakeMarkOff();
  // Prints the number line, the question and the five answers.
  void ShowQuestion();
  // The alert telling that the question was missed before (when a repeat is pending), the
  // earlier answer named by the place it is shown in now.
  void RepeatNotice();
  // Judges the answer in place digit '1'..'5', tells the test mode, shows verdict and score and
  // waits for a key (score step).
  void Judge(char digit);
  // The score window, what the test mode shows after it, and the prompt; answered is the digit
  // of the answer judged by its number in the bank, or 0 when no question was asked. Esc ends
  // the program.
  void ScoreStep(char answered);
  // Empties all entries of the missed-question memory.
  void EmptyMissedMemory();

  // --- State, read ---
  const RunScore& Score() const { return score_; }
  const CurrentTurn& Turn() const { return turn_; }
  const MachineProfile& Profile() const { return profile_; }
  const TestRange& Range() const { return range_; }
  int QuestionCount() const { return questionCount_; }
  const std::string& TodayText() const { return todayText_; }
  const std::string& LastKey() const { return lastKey_; }

  // --- Seams: states a test or a measurement cannot reach by keys in reasonable time ---
  void Preset(const RunScore& score) { score_ = score; }
  // A new range, none of its numbers found missing yet.
  void Preset(const TestRange& range) { range_ = range; }
  void Preset(SpeedClass speed) { profile_.speed = speed; }
  void Preset(const CurrentTurn& turn) { turn_ = turn; }
  void PresetQuestionCount(int count) { questionCount_ = count; }

 private:
  // How one turn of the quiz loop ended.
  enum class TurnEnd {
    kJudged,   // an answer was judged and its score read: the next question on a clear screen
    kSkipped,  // S: the next question drawn over this one
    kLeft,     // Esc: back to the main menu
  };
  // Retrieves, looks up and shows the drawn question, with the repeat notice when it is due.
  void ShowTurn();
  // The answers of the current turn put in the order the test mode gives.
  void ArrangeAnswers();
  // The test mode's text after the score, wrapped on rows kNoteRow and the one below, in the
  // colours set; nothing when it has none.
  void ShowAfterScore();
  // Reads keys at the answer prompt until S, Esc or a digit 1-5; judges a digit.
  TurnEnd AskAnswer();
  // The box of a wait in the middle of the screen: text flashing on row 12 from col, bright
  // white on blue; presented at once, as the work after it shows nothing.
  void ShowWaitBox(int col, std::string_view text);
  // The notice that the chosen area holds no question; how the user left it.
  LoopExit EmptyAreaNotice();
  // The notice that the test mode ended the test, with its score.
  void TestOverNotice();
  // An alert of text in the notice box (rows 9-15, columns 14-65), bright white on blue and
  // an "OK" button; returns the alert's answer (0 for Esc).
  int ShowNotice(const std::string& text);
  // Draws one instructions page (its box down to row boxBottom, the help lines, the key line
  // at row 24) and reads the user's key.
  template <class Lines>
  const std::string& ShowHelpPage(int boxBottom, const Lines& lines, int keysCol,
                                  std::string_view keys);
  // Upper-cases the ASCII letters of a key.
  static std::string UpperKey(std::string key);

  Console& console_;
  Mouse& mouse_;
  WindowSystem& windows_;
  QuestionStore& store_;
  std::string databasePath_;
  TestMode& mode_;
  AnswerReport* report_;  // none unless someone follows the answers

  int questionCount_ = 0;
  std::string todayText_;
  std::string lastKey_;
  MachineProfile profile_;
  RunScore score_;
  TestRange range_;
  CurrentTurn turn_;
};

// The score window's percentage: right answers of those asked, rounded down; 0 when none asked.
std::int64_t ScorePercentage(const RunScore& score);

// Text of a 1..12 month number, "" for anything else.
std::string_view MonthName(int month);

}  // namespace myolex
