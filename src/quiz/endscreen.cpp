// The end screen: the run's score, the maker's panels, today's date and the running clock,
// left with the Space bar; the program ends here.
#include <string>
#include <string_view>

#include "console/exit.h"
#include "quiz/quiz.h"

namespace myolex {

namespace {

constexpr std::string_view kMaker = "Tarnwick Software";
constexpr std::string_view kProductLine = "MedStudy Tutorials";  // at most 18 characters
constexpr std::string_view kAddress1 = "  1400 Alder Court";     // at most 20 characters
constexpr std::string_view kAddress2 = "Fernhill, OR 97099";
static_assert(kProductLine.size() <= 18 && kAddress1.size() <= 20 && kAddress2.size() <= 20);

// The longest clock text (" 12:00:00 PM"); shorter ones are padded to it so that the clock
// leaves nothing of a longer one behind.
constexpr std::size_t kClockWidth = 12;
// Passes of the loop a second while the border sparkles. Every pass gives every cell of the
// border a new colour, 6-7 KB of terminal output; at the console's 30 frames a second that would
// be about 200 KB a second, so the animation runs at half that rate.
constexpr Nanos kSparklePass = 1'000'000'000 / 15;

}  // namespace

void Quiz::ShowEndScreen() {
  const PaletteSlots& p = st.Palette;
  console.ClearScreen();
  store.CloseAll();

  // Row 2: the score, only after a right answer (so QuestionsAsked >= QuestionsCorrect > 0).
  if (st.QuestionsCorrect > 0) {
    const std::int64_t percent = 100 * st.QuestionsCorrect / st.QuestionsAsked;
    console.MoveCursor(2, 11);
    console.PrintText("Your Score Was: ");
    console.PrintNumber(static_cast<double>(st.QuestionsCorrect));
    console.PrintText(" Correct out of ");
    console.PrintNumber(static_cast<double>(st.QuestionsAsked));
    console.PrintText("Questions or ");
    console.PrintNumber(static_cast<double>(percent));
    console.PrintLine("%");
  }
  console.PauseOrKey(3);

  // The panels, each over the ones before it.
  DrawBox(12, 4, 70, 19, 2, p.PaletteBrightWhite, p.PaletteBrown);
  DrawBox(21, 7, 60, 16, 2, p.PaletteBrightWhite, p.PaletteBlue);
  DrawBox(23, 8, 58, 15, 2, p.PaletteYellow, p.PaletteBlue);
  DrawBox(16, 5, 36, 7, 2, p.PaletteBrightWhite, p.PaletteLightMagenta);
  PrintAt(6, 18, kMaker);
  DrawBox(44, 5, 63, 7, 2, p.PaletteBrightWhite, p.PaletteLightGreen);
  PrintAt(6, 45, kProductLine);
  console.SetColours(p.PaletteBrightWhite, p.PaletteBlue);
  PrintAt(9, 25, "Todays date is: " + st.TodayText);
  PrintAt(13, 25, "We program to fill YOUR needs.");
  PrintAt(14, 25, "For more Info Contact:");
  DrawBox(30, 16, 52, 20, 2, p.PaletteBrightWhite, p.PaletteLightCyan);
  PrintAt(17, 33, kMaker);
  PrintAt(18, 32, kAddress1);
  PrintAt(19, 32, kAddress2);
  console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
  PrintAt(25, 24, "Press Space Bar To Continue....");

  // The clock runs and the border sparkles until Space; other keys are dropped.
  const bool sparkle = st.DisplayKind == "Color";
  Nanos nextPass = 0;  // when the next sparkling pass may start
  for (;;) {
    if (sparkle) {
      // Keys typed while a pass waits for its turn stay queued for the poll.
      if (console.backend().Monotonic() < nextPass) console.WaitUntil(nextPass);
      nextPass = console.backend().Monotonic() + kSparklePass;
    }
    std::string clock = ClockText(" AM", " PM");
    if (clock.size() < kClockWidth) clock.append(kClockWidth - clock.size(), ' ');
    console.SetColours(p.PaletteBrightWhite, p.PaletteBlue);
    PrintAt(11, 25, "Current time is: " + clock);
    if (sparkle) BorderSparkle();
    if (console.PollKey() == " ") break;
  }

  mouse.HidePointer();
  console.SetColours(7, 0);
  console.ClearScreen();
  throw ProgramEnd(ExitStatus::Done);
}

}  // namespace myolex
