// The quiz application: its whole state and the screens that work on it.
// Rows and columns are 1-based screen cells unless a comment says otherwise.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "mouse/mouse.h"
#include "quiz/bank/store.h"
#include "window/window.h"

namespace myolex {

// The eleven colour slots every quiz screen names instead of colour numbers.
struct PaletteSlots {
  int PaletteBlack = 0;
  int PaletteBlue = 0;
  int PaletteRed = 0;
  int PaletteBrown = 0;
  int PaletteWhite = 0;
  int PaletteLightGreen = 0;
  int PaletteLightCyan = 0;
  int PaletteLightMagenta = 0;
  int PaletteYellow = 0;
  int PaletteBrightWhite = 0;
  int PaletteFlashWhite = 0;
  bool operator==(const PaletteSlots&) const = default;
};

// The slot values for a colour display and for a monochrome one.
PaletteSlots ColourPalette();
PaletteSlots MonochromePalette();

// The speed class of a processor code of ProbeCpu (0-7): "Slow", "Medium" or "Fast".
std::string SpeedClassOf(int cpuCode);

// The praise and consolation texts of the verdict window, indexed 0-9.
extern const std::array<std::string_view, 10> PraiseTexts;
extern const std::array<std::string_view, 10> ConsolationTexts;

// Size of the missed-question memory at a test start; it grows past this when a test retrieves
// more questions. Entry k holds serial MissedBase + k (entry 0 unused).
inline constexpr int kMissedMemorySize = 2000;

// Everything the quiz keeps for the whole run. Numbers start at 0, texts empty, flags false.
// Invariants: MissedNumbers and MissedAnswers have the same size, always greater than
// AskedSerial - MissedBase; every serial up to MissedBase has an empty entry (the memory is
// emptied at each test start, so only the current test's serials are kept); MissingSeen has one
// entry per number of RangeLow..RangeHigh once a test has started, and MissingCount counts its true
// entries.
struct QuizState {
  int QuestionCount = 0;
  int RangeLow = 0;
  int RangeHigh = 0;
  // Wide counters: a run may ask more questions than 16 bits can count.
  std::int64_t QuestionsAsked = 0;
  std::int64_t QuestionsCorrect = 0;
  std::int64_t AskedSerial = 0;
  std::vector<std::string> MissedNumbers = std::vector<std::string>(kMissedMemorySize + 1);
  std::vector<std::string> MissedAnswers = std::vector<std::string>(kMissedMemorySize + 1);
  std::int64_t MissedBase = 0;  // the last serial before the current test
  // The memory's entries of a serial of the current test (MissedBase < serial).
  std::string& MissedNumberAt(std::int64_t serial) { return MissedNumbers[Slot(serial)]; }
  std::string& MissedAnswerAt(std::int64_t serial) { return MissedAnswers[Slot(serial)]; }
  // Reads an entry of any serial: those before the current test are empty.
  std::string MissedNumberOf(std::int64_t serial) const {
    return serial > MissedBase ? MissedNumbers[Slot(serial)] : std::string();
  }
  std::string MissedAnswerOf(std::int64_t serial) const {
    return serial > MissedBase ? MissedAnswers[Slot(serial)] : std::string();
  }
  std::size_t Slot(std::int64_t serial) const {
    return static_cast<std::size_t>(serial - MissedBase);
  }
  bool RepeatPending = false;
  bool LastAnswerCorrect = false;
  bool SkippedLast = false;
  bool QuestionMode = false;
  bool InstructionsMode = false;
  bool BackToMenu = false;
  std::string LastKey;
  std::string SeekKey;
  std::string CorrectChoice;  // "1".."5", or empty when the question marks no answer
  int CorrectRow = 0;         // 7, 10, 13, 16 or 19, or 0 when no answer is marked
  std::string CorrectText;    // the marked answer with its "*", 150 characters, or empty
  std::string EarlierAnswer;
  std::string Verdict;
  QuestionRecord Record;
  std::string SpeedClass;
  std::string DisplayKind;
  int VideoMode = 0;
  PaletteSlots Palette;
  std::string TodayText;

  // Numbers of the current range already sought and found missing (index number - RangeLow).
  std::vector<bool> MissingSeen;
  int MissingCount = 0;
  // Seeks sent to the question store in this run (for measurements).
  std::int64_t SeekCount = 0;
};

// How the quiz loop was left.
enum class LoopExit {
  MainMenu,   // Esc at the answer prompt, Esc on the notice that the area is empty, or the
              // key after the score of an empty table
  AreaEmpty,  // the chosen area holds no question; the user was told so and chooses again
};

// The quiz over its console, mouse, window system and question store.
struct Quiz {
  Quiz(Console& console, Mouse& mouse, WindowSystem& windows, QuestionStore& store,
       std::string databasePath = "Anatomy.dat");

  Console& console;
  Mouse& mouse;
  WindowSystem& windows;
  QuestionStore& store;
  std::string databasePath;
  QuizState st;

  // --- Flow ---
  // The whole run: start-up, main menu, tests; ends by throwing ProgramEnd from the end
  // screen. A store failure becomes FatalError("Anatomy.dat: " + message, 1).
  [[noreturn]] void Run();
  // The start-up sequence up to and including opening the question table.
  void StartUp();
  // Re-reads QuestionCount, selects index "Q" and moves to the first record.
  void MainMenuEntry();
  // Draws the main menu and reads keys until a test is to start (the area is chosen by then).
  void MainMenuScreen();
  // The "Loading Questions.." box, the missed-question memory emptied, the screen cleared.
  void TestStart();

  // --- Machine profile ---
  void DetectMachine();
  // The end screen's border animation on rows 1-23 (202, 396 or 808 cells by SpeedClass).
  void BorderSparkle();

  // --- Screen helpers ---
  // A box with corners at (top, left) and (bottom, right), interior blank; leaves its colours set.
  void DrawBox(int left, int top, int right, int bottom, int style, int fore, int back);
  // Prints text from (row, col), then puts the cursor back where it was.
  void PrintAt(int row, int col, std::string_view text);
  // Sets TodayText: "January 05 1994" padded to 17 characters.
  void MakeTodayText();
  // The time as a 12-hour text: NumberText(hour) + ":MM:SS" + suffix.
  std::string ClockText(std::string_view morning, std::string_view afternoon);
  // Waits units of 1/40 clock tick on the monotonic clock; keys stay queued.
  void CalibratedDelay(int units);

  // --- Screens ---
  void DrawMainMenu();
  // Shows the area dialog until a button is chosen; sets RangeLow and RangeHigh.
  void ChooseArea();
  // Asks questions until Esc at the answer prompt or an empty area (the user is told so);
  // Esc after the score ends the program through the end screen.
  LoopExit QuestionLoop();
  // Hint lines by mode, the status line on row 25, the running clock; LastKey upper-cased.
  void PromptKey();
  // The start-up banner (banner.cpp).
  void ShowBanner();
  // The instructions pages (instructions.cpp); BackToMenu set when the user chose G.
  void ShowInstructions();
  // The end screen (endscreen.cpp); ends the program by throwing ProgramEnd{0}.
  [[noreturn]] void ShowEndScreen();

  // --- Steps of a turn ---
  // Draws numbers of the range until one is in the table (it is then current); false when
  // every number of the range has been found missing.
  bool DrawQuestion();
  // Retrieves the current record and counts it as asked.
  void RetrieveQuestion();
  // Looks the retrieved question up in the missed-question memory and records it.
  void CheckMissed();
  // Takes the "*" off the marked answer and remembers its digit, row and text.
  void TakeMarkOff();
  // Prints the number line, the question and the five answers.
  void ShowQuestion();
  // The alert telling that the question was missed before (when RepeatPending).
  void RepeatNotice();
  // Judges answer digit '1'..'5', shows verdict and score and waits for a key (score step).
  void Judge(char digit);
  // The score window and the prompt after it; answered is the digit judged, or 0 when no
  // question was asked. Esc ends the program.
  void ScoreStep(char answered);
  // Empties all entries of the missed-question memory.
  void EmptyMissedMemory();

 private:
  // Upper-cases the ASCII letters of a key.
  static std::string UpperKey(std::string key);
  // Grows the missed-question memory so that entry serial exists.
  void ReserveSerial(std::int64_t serial);
};

// Text of a 1..12 month number, "" for anything else.
std::string_view MonthName(int month);

}  // namespace myolex
