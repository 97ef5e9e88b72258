// The console's printing, cursor, scrolling, numbers, keys, clock, pacing and low memory.
#include "console/console.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "support/headless.h"
#include "support/pictures.h"
#include "support/stack.h"

namespace myolex {
namespace {

constexpr Nanos kSecond = 1'000'000'000;
// The length is given because the text begins with a zero byte; without it the string would end
// before its first character.
const std::string kUp("\0H", 2);
// The letters of the attribute pictures.
const AttributeLegend kColours{{
    {'g', 0x07},  // grey on black: the blank screen
    {'Y', 0x1E},  // yellow on blue
    {'R', 0x4F},  // bright white on red
    {'I', 0x70},  // black on grey
}};

// A console on a fresh headless device.
struct ConsoleTest : ::testing::Test, testing::ConsoleStack<> {
  std::string Rows(int row1, int row2) const { return ScreenRows(console.Cells(), row1, row2); }
  // The attribute bytes of row, columns col1..col2, as hex.
  std::string Attrs(int row, int col1, int col2) const {
    // The helper ends the row with a line end, which is cut off so that a test can compare with
    // bare hex such as "9C".
    std::string line = AttributeRows(console.Cells(), CellRect{row, col1, row, col2});
    line.pop_back();
    return line;
  }
  // The attributes of row, columns col1..col2, in the letters of kColours.
  std::string Colours(int row, int col1, int col2) const {
    // The picture ends with a key to the letters it used, as in "ggYYYYYY  g=07 Y=1E", so expected
    // texts carry both the letters and their values.
    return AttributePicture(console.Cells(), CellRect{row, col1, row, col2}, kColours);
  }
  std::pair<int, int> At() const { return console.CursorPosition(); }
  // Writes text at column 1 of each row from row1 on, without moving anything else.
  void Fill(int row1, std::initializer_list<std::string> lines) {
    // The characters go straight into the cells. Attributes and cursor stay as they were, so
    // filled rows keep the blank screen's grey on black and a test can tell them from printed
    // ones.
    int row = row1;
    for (const auto& line : lines) {
      for (std::size_t i = 0; i < line.size(); ++i) {
        console.Cells()[CellIndex(row, static_cast<int>(i) + 1)].ch =
            static_cast<std::uint8_t>(line[i]);
      }
      ++row;
    }
  }
};

// Columns 75 to 80 take the six letters "abcdef" and the other two wrap to row 4, leaving the
// cursor at column 3. Colours 14 on 1 make the attribute 0x1E, background in the high half.
TEST_F(ConsoleTest, PrintsInCurrentColoursAndWrapsAfterColumn80) {
  console.SetColours(14, 1);
  console.MoveCursor(3, 75);
  console.PrintText("abcdefgh");
  EXPECT_EQ(Rows(3, 4), std::string(74, ' ') + "abcdef\ngh\n");
  EXPECT_EQ(Colours(3, 73, 80), "ggYYYYYY  g=07 Y=1E\n");
  EXPECT_EQ(Colours(4, 1, 3), "YYg  g=07 Y=1E\n");
  EXPECT_EQ(At(), std::make_pair(4, 3));
}

// Adding 16 to the foreground sets the blink bit, 0x80. Background 9 loses its high bit and
// becomes 1, so the byte is 0x80 + 0x10 + 0x0C = 0x9C. The second call leaves out the background,
// which stays 1, and drops the blink, giving 0x12.
TEST_F(ConsoleTest, BlinkingForegroundAndHighBackgroundMakeTheAttribute) {
  console.SetColours(16 + 12, 9);  // blinking light red on 9, shown as blue
  console.PrintText("x");
  EXPECT_EQ(Attrs(1, 1, 1), "9C");
  console.SetColours(2);  // the background stays
  console.PrintText("y");
  EXPECT_EQ(Attrs(1, 2, 2), "12");
}

// Bell, tab, line feed and carriage return have no effect of their own here: each of the six codes
// fills one cell and moves the cursor one column, from 1 to 7.
TEST_F(ConsoleTest, ControlCodesAreStoredAsGlyphs) {
  console.MoveCursor(2, 1);
  console.PrintText("\a\t\n\r\x1C\x0F");
  const TextBuffer& cells = console.Cells();
  const std::uint8_t want[] = {7, 9, 10, 13, 28, 15};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(cells[CellIndex(2, i + 1)].ch, want[i]) << i;
  EXPECT_EQ(At(), std::make_pair(2, 7));
  EXPECT_EQ(Rows(1, 1), "\n");
}

// After the 80th character the move to the next row is held back. The position already reports
// where the next character would go, but a line end that follows uses up the pending move instead
// of adding a second one.
TEST_F(ConsoleTest, CursorWaitsAtTheRowsEnd) {
  const std::string full(80, '=');
  struct Case {
    int top, bottom, row;
    std::pair<int, int> waiting;  // what CursorPosition reports after 80 characters
    std::pair<int, int> afterLineEnd;
  };
  const Case cases[] = {
      {1, 24, 5, {6, 1}, {6, 1}},     // one line end, not two
      {1, 24, 22, {23, 1}, {23, 1}},  // the banner's corner: PrintLine at (22, 80)
      {4, 10, 10, {10, 1}, {10, 1}},  // on the region's bottom row the line end scrolls
      {1, 24, 25, {25, 1}, {25, 1}},  // row 25 never scrolls
  };
  // A new device and console for each case, so that no pending move, region or text carries over
  // from the case before.
  for (const Case& c : cases) {
    HeadlessBackend dev;
    Console con(dev);
    con.SetScrollRegion(c.top, c.bottom);
    con.MoveCursor(c.row, 1);
    con.PrintText(full);
    EXPECT_EQ(con.CursorPosition(), c.waiting) << c.row;
    con.PrintLine("");
    EXPECT_EQ(con.CursorPosition(), c.afterLineEnd) << c.row;
  }
}

// Printing one character at column 80 fills the row, and the line end then moves down once, not
// twice. The byte 0xBA is the double vertical bar of the PC character set, which the row helper
// gives as UTF-8.
TEST_F(ConsoleTest, PrintLineFromTheLastColumnGoesToTheNextRow) {
  console.MoveCursor(22, 80);
  console.PrintLine("\xBA");
  EXPECT_EQ(At(), std::make_pair(23, 1));
  console.PrintText("ab");
  EXPECT_EQ(Rows(22, 23), std::string(79, ' ') + "║\nab\n");
}

// Filling the last cell of the region must not scroll by itself, or a full bottom row could never
// stay on screen in place. Only the next character, "?", pushes row 2 out, moves row 3 up and
// lands in column 1. Rows 1 and 4 lie outside the region and show that it alone moves.
TEST_F(ConsoleTest, WaitingCursorOnTheRegionsBottomScrollsBeforeTheNextCharacter) {
  console.SetScrollRegion(2, 3);
  Fill(1, {"top", "r2", "r3", "r4"});
  console.MoveCursor(3, 80);
  console.PrintText("!");
  EXPECT_EQ(Rows(1, 4), "top\nr2\nr3" + std::string(77, ' ') + "!\nr4\n");
  console.PrintText("?");
  EXPECT_EQ(Rows(1, 4), "top\nr3" + std::string(77, ' ') + "!\n?\nr4\n");
}

// The text first overwrites "row6", then the line end scrolls rows 4 to 6: "row4" is lost, "row5"
// and "new6" move up one. Rows 3 and 7 are the untouched neighbours.
TEST_F(ConsoleTest, LineEndOnTheRegionsBottomScrollsOnlyTheRegion) {
  Fill(3, {"row3", "row4", "row5", "row6", "row7"});
  console.SetScrollRegion(4, 6);
  console.SetColours(15, 4);
  console.MoveCursor(6, 1);
  console.PrintLine("new6");
  EXPECT_EQ(Rows(3, 7), "row3\nrow5\nnew6\n\nrow7\n");
  EXPECT_EQ(Colours(5, 1, 5), "RRRRg  g=07 R=4F\n");  // the printed row moved up with its colours
  EXPECT_EQ(Colours(6, 1, 80),
            std::string(80, 'R') + "  R=4F\n");  // the new row is blank in the current colours
  EXPECT_EQ(Attrs(7, 1, 1), "07");
  EXPECT_EQ(At(), std::make_pair(6, 1));
}

// The letters "abc" fill columns 78 to 80, then "de" wraps to the start of the same row and "f"
// follows at column 3. Its line end returns to column 1 without scrolling, so "g" replaces "d" and
// the row begins with "gef".
TEST_F(ConsoleTest, Row25LineEndNeitherScrollsNorCorrupts) {
  Fill(1, {"first"});
  Fill(24, {"row24"});
  console.MoveCursor(25, 78);
  console.PrintText("abcde");  // wraps onto row 25 itself
  console.PrintLine("f");
  console.PrintLine("g");
  EXPECT_EQ(Rows(1, 1), "first\n");
  EXPECT_EQ(Rows(24, 25), "row24\ngef" + std::string(74, ' ') + "abc\n");
  EXPECT_EQ(At(), std::make_pair(25, 1));
}

// Clearing uses the current colours, 0 on 7, so cleared cells get 0x70 while rows 4 and 24 keep
// 0x07. The cursor goes to the top of the region, row 2, not to row 1.
TEST_F(ConsoleTest, ClearScreenBlanksTheRegionAndRow25Only) {
  Fill(1, {"one", "two", "three", "four"});
  Fill(24, {"24", "25"});
  console.SetScrollRegion(2, 3);
  console.SetColours(0, 7);
  console.ClearScreen();
  EXPECT_EQ(Rows(1, 4), "one\n\n\nfour\n");
  EXPECT_EQ(Rows(24, 25), "24\n\n");
  EXPECT_EQ(Colours(2, 1, 2) + Colours(3, 79, 80) + Colours(25, 1, 1) + Colours(4, 1, 1) +
                Colours(24, 1, 1),
            "II  I=70\n"
            "II  I=70\n"
            "I  I=70\n"
            "g  g=07\n"
            "g  g=07\n");
  EXPECT_EQ(At(), std::make_pair(2, 1));
}

TEST_F(ConsoleTest, MoveCursorKeepsWhatIsLeftOutAndRejectsRowsOutsideTheRegion) {
  console.SetScrollRegion(5, 10);
  console.MoveCursor(7, 20);
  console.MoveCursor(std::nullopt, 30);
  EXPECT_EQ(At(), std::make_pair(7, 30));
  console.MoveCursor(9, std::nullopt, 0);
  EXPECT_EQ(At(), std::make_pair(9, 30));
  EXPECT_FALSE(console.CursorVisible());
  // Row 25 is accepted although it lies outside the region of rows 5 to 10.
  console.MoveCursor(25, std::nullopt, 1);
  EXPECT_EQ(At(), std::make_pair(25, 30));
  EXPECT_TRUE(console.CursorVisible());
  console.MoveCursor(4, 81);  // above the region, off the row: both ignored
  EXPECT_EQ(At(), std::make_pair(25, 30));
  // The device learns of the cursor only when the console presents, so its position is checked
  // after this call.
  console.Present();
  EXPECT_EQ(device.Cursor().row, 25);
  EXPECT_EQ(device.Cursor().col, 30);
}

TEST_F(ConsoleTest, SetScrollRegionHomesTheCursorAndIgnoresBadRegions) {
  console.MoveCursor(12, 40);
  console.SetScrollRegion(4, 22);
  EXPECT_EQ(At(), std::make_pair(4, 1));
  // The three bad regions start above row 1, reach into row 25 and end before they start. After
  // each one the earlier region, 4 to 22, must still be in force.
  for (auto [top, bottom] : {std::pair{0, 10}, {5, 25}, {9, 8}}) {
    console.SetScrollRegion(top, bottom);
    EXPECT_EQ(console.ScrollTop(), 4);
    EXPECT_EQ(console.ScrollBottom(), 22);
  }
}

// Numbers that are not negative get a blank in the sign's place, and a zero before the point is
// dropped. Seven significant digits are kept: 9999999.6 rounds to 10000000, which needs eight, so
// it turns into " 1E+07". Small values stay plain down to .0001, while .00001 takes an exponent.
TEST(NumberText, SignPlaceAndShortestForm) {
  const std::pair<double, const char*> cases[] = {
      {0, " 0"},
      {-0.0, " 0"},
      {7, " 7"},
      {-3, "-3"},
      {304, " 304"},
      {100, " 100"},
      {2.5, " 2.5"},
      {-0.5, "-.5"},
      {1.0 / 3, " .3333333"},
      {2.0 / 3, " .6666667"},
      {1234567, " 1234567"},
      {9999999.6, " 1E+07"},
      {12345678, " 1.234568E+07"},
      {-12345678, "-1.234568E+07"},
      {0.001, " .001"},
      {0.0001, " .0001"},
      {0.00001, " 1E-05"},
      {1.5e-10, " 1.5E-10"},
      {123.4567891, " 123.4568"},
  };
  for (const auto& [x, want] : cases) EXPECT_EQ(Console::NumberText(x), want) << x;
}

// The sign's place and the trailing blank add up: " 7" and a blank, then "-10" and a blank, then
// the bar.
TEST_F(ConsoleTest, PrintNumberAddsOneTrailingBlank) {
  console.PrintNumber(7);
  console.PrintNumber(-10);
  console.PrintText("|");
  EXPECT_EQ(Rows(1, 1), " 7 -10 |\n");
}

// The last field of the time is hundredths of a second. From 50 on the text shows the next second,
// and the carry runs through minutes and hours, so 23:59:59.50 reads "00:00:00".
TEST_F(ConsoleTest, TimeTextRoundsHalfSecondsUpAndCarries) {
  struct Case {
    LocalTime t;
    const char* want;
  };
  const Case cases[] = {
      {{1994, 1, 5, 9, 5, 7, 49}, "09:05:07"},    {{1994, 1, 5, 9, 5, 7, 50}, "09:05:08"},
      {{1994, 1, 5, 9, 5, 59, 50}, "09:06:00"},   {{1994, 1, 5, 9, 59, 59, 99}, "10:00:00"},
      {{1994, 1, 5, 23, 59, 59, 50}, "00:00:00"}, {{1994, 1, 5, 23, 59, 59, 49}, "23:59:59"},
  };
  for (const Case& c : cases) {
    device.SetWallClock(c.t);
    EXPECT_EQ(console.TimeText(), c.want) << c.want;
  }
  device.SetWallClock({1994, 1, 5, 13, 2, 3, 25});
  // The number of seconds is not rounded as the text is: 25 hundredths stay as .25, giving
  // 46923.25.
  EXPECT_DOUBLE_EQ(console.SecondsSinceMidnight(), 13 * 3600 + 2 * 60 + 3.25);
}

// Advancing the device moves the wall clock too: two seconds after 23:59:59 it is one second past
// midnight on the next day.
TEST_F(ConsoleTest, DateTextIsMonthDayYearAndFollowsTheClock) {
  device.SetWallClock({1994, 1, 5, 23, 59, 59, 0});
  EXPECT_EQ(console.DateText(), "01-05-1994");
  device.Advance(2 * kSecond);
  EXPECT_EQ(console.DateText(), "01-06-1994");
  EXPECT_EQ(console.TimeText(), "00:00:01");
}

// ReadKey hands out an extended key one character at a time, the zero byte first, and the console
// keeps the second half for the next read of either kind. PollKey returns the pair at once unless
// such a half is waiting.
TEST_F(ConsoleTest, ExtendedKeysComeWholeFromPollKeyAndInTwoReadsFromReadKey) {
  device.PushKeys({kUp, "a", kUp, kUp});
  EXPECT_EQ(console.PollKey(), kUp);
  EXPECT_EQ(console.ReadKey(), "a");
  EXPECT_EQ(console.ReadKey(), std::string(1, '\0'));
  EXPECT_EQ(console.ReadKey(), "H");
  EXPECT_EQ(console.ReadKey(), std::string(1, '\0'));
  EXPECT_EQ(console.PollKey(), "H");  // the rest of a half-read key
  EXPECT_EQ(console.PollKey(), "");
}

TEST_F(ConsoleTest, ReadKeyPassesOverPointerReportsAndFailsOnAnEmptyScript) {
  device.PushMouse({3, 4, true, false});
  device.PushKey("q");
  EXPECT_EQ(console.ReadKey(), "q");
  // With nothing left in the script a blocking read could never end, so the device throws instead
  // of hanging the test.
  EXPECT_THROW(console.ReadKey(), ScriptExhausted);
}

// A key already waiting ends the pause before script time moves, and both keys can still be read
// afterwards in order. With the queue empty, the second pause lasts its full three seconds.
TEST_F(ConsoleTest, PauseOrKeyEndsAtTheFirstKeyAndLeavesIt) {
  device.PushKeys({"x", "y"});
  const Nanos t0 = device.Monotonic();
  console.PauseOrKey(3);
  EXPECT_EQ(device.Monotonic(), t0);
  EXPECT_EQ(console.ReadKey(), "x");
  EXPECT_EQ(console.PollKey(), "y");
  console.PauseOrKey(3);
  EXPECT_EQ(device.Monotonic(), t0 + 3 * kSecond);
}

TEST_F(ConsoleTest, PauseOrKeyWaitsThroughPointerReports) {
  device.PushMouse({2, 2, false, false});
  device.PushKey("k");
  console.PauseOrKey(3);
  EXPECT_EQ(console.PollKey(), "k");
}

// Unlike the pause above, this wait is not cut short by waiting keys. It also presents first,
// which is why the text is looked for on the device's screen and not in the console's cells.
TEST_F(ConsoleTest, WaitUntilWaitsTheFullTimeAndKeepsKeysForLater) {
  console.PrintText("shown");
  device.PushKeys({"a", kUp});
  const Nanos deadline = device.Monotonic() + kSecond;
  console.WaitUntil(deadline);
  EXPECT_EQ(device.Monotonic(), deadline);
  EXPECT_EQ(ScreenRows(device.Screen(), 1, 1), "shown\n");
  EXPECT_EQ(console.ReadKey(), "a");
  EXPECT_EQ(console.PollKey(), kUp);
}

// Pacing: how often a poll loop presents and how far script time moves.
TEST_F(ConsoleTest, IdlePollLoopWakesAboutOnceASecondWhileItReadsTheTime) {
  const Nanos t0 = device.Monotonic();
  int polls = 0;
  while (device.Monotonic() < t0 + 10 * kSecond) {
    console.TimeText();  // the time is read, as for a clock, but nothing on screen changes
    EXPECT_EQ(console.PollKey(), "");
    ++polls;
  }
  // Reading the time makes the console wake when the shown second would change, so ten seconds
  // take about ten polls. The bounds leave room for the start and for where in a second the loop
  // begins.
  EXPECT_GE(polls, 9);
  EXPECT_LE(polls, 12);
  EXPECT_EQ(device.PresentCount(), 1) << "an unchanged grid is not presented again";
}

// The loop never asks for the time, so nothing on screen depends on the second and each idle wait
// can last a minute: ten polls for 600 seconds, plus up to two at the start.
TEST_F(ConsoleTest, IdlePollLoopWithoutAClockWakesOnceAMinute) {
  const Nanos t0 = device.Monotonic();
  int polls = 0;
  while (device.Monotonic() < t0 + 600 * kSecond) {
    EXPECT_EQ(console.PollKey(), "");
    ++polls;
  }
  EXPECT_GE(polls, 10);
  EXPECT_LE(polls, 12);
  device.PushKey("k");
  EXPECT_EQ(console.PollKey(), "k") << "input is taken at once";
}

// The time text rounds at the half second, so it changes at .50 and not at the full second. From
// .20 that is 300 million nanoseconds away.
TEST_F(ConsoleTest, IdleWaitEndsWhenTheTimeTextChanges) {
  device.SetWallClock({1994, 1, 5, 10, 0, 0, 20});
  console.PollKey();  // the first present shows something new: no idle wait yet
  console.TimeText();
  const Nanos t0 = device.Monotonic();
  console.PollKey();  // nothing changed, a clock is shown: sleeps until 10:00:00.50
  EXPECT_EQ(device.Monotonic() - t0, 300'000'000);
  EXPECT_EQ(console.TimeText(), "10:00:01");
}

TEST_F(ConsoleTest, ClockPromptPresentsEveryChangeOfTheTime) {
  const Nanos t0 = device.Monotonic();
  int polls = 0;
  std::string lastShown;
  int changesSeen = 0;
  while (device.Monotonic() < t0 + 10 * kSecond) {
    console.MoveCursor(25, 70);
    console.PrintText(console.TimeText());
    console.PollKey();
    ++polls;
    // The device's screen is read, not the console's cells, so only times that were really
    // presented count as seen.
    const std::string shown = ScreenRows(device.Screen(), 25, 25);
    if (shown != lastShown) ++changesSeen, lastShown = shown;
  }
  EXPECT_LE(polls, 22);
  EXPECT_GE(changesSeen, 10);
}

// The device that counts the waits that take time (each is one wake-up of the program).
class WaitCountingBackend : public HeadlessBackend {
 public:
  void WaitForInput(Nanos deadline) override {
    // Comparing the clock before and after leaves out waits that return at once, for example
    // because input is already there.
    const Nanos before = Monotonic();
    HeadlessBackend::WaitForInput(deadline);
    if (Monotonic() > before) ++waits;
  }
  int waits = 0;
};

// The clock's change goes out at the wake that brought it, with no frame nap after it: one wait
// and one present a second.
TEST(ConsolePacing, ClockPromptWakesOnceASecond) {
  testing::ConsoleStack<WaitCountingBackend> s;
  s.device.SetWallClock({1994, 1, 5, 10, 0, 0, 0});
  auto pass = [&] {
    s.console.MoveCursor(25, 70);
    s.console.PrintText(s.console.TimeText());
    s.console.PollKey();
  };
  pass();
  pass();  // settled: waiting for the next half second
  // Counts are taken as differences from here, so the settling passes do not weigh in.
  const int waits0 = s.device.waits;
  const int presents0 = s.device.PresentCount();
  const Nanos t0 = s.device.Monotonic();
  while (s.device.Monotonic() < t0 + 10 * kSecond) pass();
  EXPECT_EQ(s.device.waits - waits0, 10);
  EXPECT_EQ(s.device.PresentCount() - presents0, 10);
  // The measured time runs from 10:00:00.50 to 10:00:10.50. The last pass printed at 9.50, which
  // rounds to 10, and then slept, so second 11 is not on screen yet. The text starts at column 70,
  // index 69.
  EXPECT_EQ(ScreenRows(s.device.Screen(), 25, 25).substr(69, 8), "10:00:10");
}

// A changing screen is presented once a frame, whether a pass polls the keys alone or the mouse
// and then the keys (the window system's event loop): about 30 passes a second either way.
TEST(ConsolePacing, ChangingScreenPollsAtTheFrameRate) {
  for (const bool pollMouse : {false, true}) {
    SCOPED_TRACE(pollMouse ? "mouse and key polls" : "key polls");
    testing::ConsoleStack<> s;
    const Nanos t0 = s.device.Monotonic();
    int passes = 0;
    while (s.device.Monotonic() < t0 + kSecond) {
      s.console.MoveCursor(1, 1);
      // Counting up makes every pass print something new, so each one has a change to present.
      s.console.PrintNumber(passes++);
      // Polling the mouse and then the keys must share one frame's wait. If each poll waited a
      // frame of its own, the loop would make only about 15 passes.
      if (pollMouse) s.console.PollMouse();
      s.console.PollKey();
    }
    EXPECT_GE(passes, 29);
    EXPECT_LE(passes, 32);
  }
}

// The changed text would otherwise make the poll wait for its frame; a key already queued has to
// come back with no script time spent.
TEST_F(ConsoleTest, PendingKeyIsTakenWithoutWaiting) {
  console.PollKey();
  console.PrintText("changed");
  device.PushKey("z");
  const Nanos t0 = device.Monotonic();
  EXPECT_EQ(console.PollKey(), "z");
  EXPECT_EQ(device.Monotonic(), t0);
}

// The last report stays in force after it is taken, so each poll returns the held button again.
// Polls must still wait about a second each, or a loop that waits for the release would run
// without pause.
TEST_F(ConsoleTest, HeldButtonPollLoopDoesNotSpin) {
  device.PushMouse({5, 6, true, false});
  const Nanos t0 = device.Monotonic();
  int polls = 0;
  MouseReport report;
  while (device.Monotonic() < t0 + 10 * kSecond) {
    report = console.PollMouse();
    ++polls;
  }
  EXPECT_EQ(report, (MouseReport{5, 6, true, false}));
  EXPECT_LE(polls, 13);
}

TEST_F(ConsoleTest, PollLoopOnAnEmptyScriptStopsAfterAnHour) {
  const Nanos t0 = device.Monotonic();
  // The loop has no other way out than the exception, which the device raises after about an hour
  // of script time without input.
  EXPECT_THROW(for (;;) console.PollKey(), ScriptExhausted);
  EXPECT_GE(device.Monotonic() - t0, 3600 * kSecond);
  EXPECT_LE(device.Monotonic() - t0, 3602 * kSecond);
}

TEST_F(ConsoleTest, LowMemoryAnswersFromTheDevice) {
  struct Case {
    bool colour, mouse;
    int mode;
    std::uint8_t vector[4];
  };
  // The mode depends on colour alone and the four bytes from address 204 on the mouse alone;
  // without a mouse they are all 0.
  const Case cases[] = {
      {true, true, 3, {0x00, 0x01, 0x00, 0xF0}},
      {false, false, 7, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    HeadlessBackend dev;
    dev.SetColour(c.colour);
    dev.SetMouse(c.mouse);
    Console con(dev);
    EXPECT_EQ(con.ReadLowMemory(1097), c.mode);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(con.ReadLowMemory(204 + i), c.vector[i]) << i;
    // These addresses border the ones that answer and must read 0. Address 1132 is left out
    // because its value moves with the time.
    for (int address : {0, 203, 208, 1096, 1098, 1131, 1133, 0xF0100}) {
      EXPECT_EQ(con.ReadLowMemory(address), 0) << address;
    }
  }
}

TEST_F(ConsoleTest, TickCounterRuns18Point2TimesASecondAndWrapsAtAByte) {
  // Moving back by the present reading sets the monotonic clock to zero, so the expected ticks can
  // be worked out from elapsed time alone. Fractions are cut off: one second is 18.2 ticks and
  // reads 18, ten seconds read 182. Past 255 the count starts again, so 256.71 ticks read 0.
  device.Advance(-device.Monotonic());
  EXPECT_EQ(console.ReadLowMemory(1132), 0);
  device.Advance(kSecond);
  EXPECT_EQ(console.ReadLowMemory(1132), 18);
  device.Advance(9 * kSecond);
  EXPECT_EQ(console.ReadLowMemory(1132), 182);
  device.Advance(4 * kSecond);  // 14 s: 254.891 ticks
  EXPECT_EQ(console.ReadLowMemory(1132), 254);
  device.Advance(kSecond / 10);  // 256.71 ticks
  EXPECT_EQ(console.ReadLowMemory(1132), 0);
}

TEST(NextRandom, SameSeedSameSequenceInTheUnitInterval) {
  HeadlessBackend dev;
  // The three consoles share a device but must not share a generator. Draws from them alternate
  // below, so a common state would break the match between the two with equal seeds.
  Console a(dev), b(dev), c(dev);
  a.SeedRandom(3600.25);
  b.SeedRandom(3600.25);
  c.SeedRandom(3600.5);
  bool differs = false;
  for (int i = 0; i < 1000; ++i) {
    const double x = a.NextRandom();
    EXPECT_EQ(x, b.NextRandom());
    // The third generator is drawn on every pass, since this operator does not skip its right
    // side; one differing pair in the thousand is enough.
    differs |= x != c.NextRandom();
    EXPECT_GE(x, 0.0);
    EXPECT_LT(x, 1.0);
  }
  EXPECT_TRUE(differs);
}

}  // namespace
}  // namespace myolex
