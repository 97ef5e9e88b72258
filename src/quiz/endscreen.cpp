// The end screen: the run's score, the maker's panels, today's date and the running clock,
// left with the Space bar; the program ends here.
#include <cmath>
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
  const Palette& p = profile_.palette;
  console_.ClearScreen();
  store_.CloseAll();

  // Row 2: the score, only after a right answer (so asked >= correct > 0).
  if (score_.Correct() > 0) {
    const std::int64_t percent = 100 * score_.Correct() / score_.Asked();
    console_.MoveCursor(2, 11);
    console_.PrintText("Your Score Was: ");
    console_.PrintNumber(static_cast<double>(score_.Correct()));
    console_.PrintText(" Correct out of ");
    console_.PrintNumber(static_cast<double>(score_.Asked()));
    console_.PrintText("Questions or ");
    console_.PrintNumber(static_cast<double>(percent));
    console_.PrintLine("%");
  }
  console_.PauseOrKey(3);

  // The panels, each over the ones before it.
  DrawBox({.top = 4, .left = 12, .bottom = 19, .right = 70}, BoxStyle::kDouble, p.brightWhite,
          p.brown);
  DrawBox({.top = 7, .left = 21, .bottom = 16, .right = 60}, BoxStyle::kDouble, p.brightWhite,
          p.blue);
  DrawBox({.top = 8, .left = 23, .bottom = 15, .right = 58}, BoxStyle::kDouble, p.yellow, p.blue);
  DrawBox({.top = 5, .left = 16, .bottom = 7, .right = 36}, BoxStyle::kDouble, p.brightWhite,
          p.lightMagenta);
  PrintAt(6, 18, kMaker);
  DrawBox({.top = 5, .left = 44, .bottom = 7, .right = 63}, BoxStyle::kDouble, p.brightWhite,
          p.lightGreen);
  PrintAt(6, 45, kProductLine);
  console_.SetColours(p.brightWhite, p.blue);
  PrintAt(9, 25, "Todays date is: " + todayText_);
  PrintAt(13, 25, "We program to fill YOUR needs.");
  PrintAt(14, 25, "For more Info Contact:");
  DrawBox({.top = 16, .left = 30, .bottom = 20, .right = 52}, BoxStyle::kDouble, p.brightWhite,
          p.lightCyan);
  PrintAt(17, 33, kMaker);
  PrintAt(18, 32, kAddress1);
  PrintAt(19, 32, kAddress2);
  console_.SetColours(p.brightWhite, p.black);
  PrintAt(25, 24, "Press Space Bar To Continue....");

  // The clock runs and the border sparkles until Space; other keys are dropped.
  const bool sparkle = profile_.display == DisplayKind::kColour;
  Nanos nextPass = 0;  // when the next sparkling pass may start
  // The clock line is built again only when the second it shows has passed: every pass reads
  // the clock (the seconds counted as the time text counts them) and prints the line.
  std::string clockLine;
  long shownSecond = -1;
  for (;;) {
    if (sparkle) {
      // Keys typed while a pass waits for its turn stay queued for the poll.
      if (console_.backend().Monotonic() < nextPass) console_.WaitUntil(nextPass);
      nextPass = console_.backend().Monotonic() + kSparklePass;
    }
    if (const long second = std::lround(console_.SecondsSinceMidnight()) % 86'400;
        second != shownSecond) {
      shownSecond = second;
      std::string clock = ClockText(" AM", " PM");
      if (clock.size() < kClockWidth) clock.append(kClockWidth - clock.size(), ' ');
      clockLine = "Current time is: " + clock;
    }
    console_.SetColours(p.brightWhite, p.blue);
    PrintAt(11, 25, clockLine);
    if (sparkle) BorderSparkle();
    if (console_.PollKey() == " ") break;
  }

  mouse_.HidePointer();
  console_.SetColours(7, 0);
  console_.ClearScreen();
  throw ProgramEnd(ExitStatus::kDone);
}

}  // namespace myolex
