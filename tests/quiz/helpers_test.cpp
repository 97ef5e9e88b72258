// The screen helpers: boxes, printing at a cell, today's date, the clock and the delay.
#include "quiz_fixture.h"

namespace myolex::testing {
namespace {

// The letters of the boxes' attribute pictures.
const AttributeLegend kBoxColours{{
    {'g', 0x07},  // grey on black: the blank screen
    {'W', 0x1F},  // bright white on blue
    {'y', 0x4E},  // yellow on red
    {'I', 0x70},  // black on grey
}};

// Three boxes share rows 2 to 4 at separate columns, so one text picture and one attribute row
// check them together. The last two arguments are foreground and background, and a cell's
// attribute is background times 16 plus foreground: 15 on 1 gives 0x1F, 14 on 4 gives 0x4E.
TEST(DrawBox, DrawsEachStyleWithItsCornersOnTheGivenCells) {
  QuizRig rig({});
  rig.quiz.DrawBox({.top = 2, .left = 2, .bottom = 4, .right = 7}, BoxStyle::kDouble, 15, 1);
  rig.quiz.DrawBox({.top = 2, .left = 10, .bottom = 4, .right = 14}, BoxStyle::kSingle, 14, 4);
  rig.quiz.DrawBox({.top = 2, .left = 17, .bottom = 4, .right = 20}, BoxStyle::kBlank, 0, 7);
  // The blank box in columns 17 to 20 leaves no trace here, because the rows come back without
  // trailing spaces. The attribute picture below is what proves it was drawn.
  EXPECT_EQ(rig.Rows(1, 5),
            "\n"
            " ╔════╗  ┌───┐\n"
            " ║    ║  │   │\n"
            " ╚════╝  └───┘\n"
            "\n");
  // One row through the middle, columns 1 to 21. The colour must fill the interior as well as the
  // borders and stop exactly at the edges: columns 2-7, 10-14 and 17-20, with grey on black
  // between them.
  EXPECT_EQ(AttributePicture(rig.console.Cells(), {3, 1, 3, 21}, kBoxColours),
            "gWWWWWWggyyyyyggIIIIg  g=07 W=1F y=4E I=70\n");
  // The colours stay the last box's; the cursor sits just after its bottom-right corner.
  EXPECT_EQ(rig.console.Foreground(), 0);
  EXPECT_EQ(rig.console.Background(), 7);
  // The last box ends at row 4, column 20, so the cursor is expected at column 21. DrawBox does
  // not put it back, unlike PrintAt.
  EXPECT_EQ(rig.console.CursorPosition(), std::make_pair(4, 21));
}

// These are the smallest boxes with four distinct corners. A width or height of two leaves zero
// cells between the borders, so a fill that ran at least once would overwrite a border or spill
// outside the box.
TEST(DrawBox, NarrowAndFlatBoxesHaveNoInterior) {
  QuizRig rig({});
  rig.quiz.DrawBox({.top = 1, .left = 1, .bottom = 4, .right = 2}, BoxStyle::kSingle, 7,
                   0);  // right = left + 1
  rig.quiz.DrawBox({.top = 1, .left = 5, .bottom = 2, .right = 9}, BoxStyle::kDouble, 7,
                   0);  // bottom = top + 1
  EXPECT_EQ(rig.Rows(1, 5),
            "┌┐  ╔═══╗\n"
            "││  ╚═══╝\n"
            "││\n"
            "└┘\n"
            "\n");
}

// Writing the cell at row 25, column 80 is what would normally push a console up by one line. The
// top-left corner and row 24 are checked as well as row 25, since a scroll would lose the first
// and move the bottom border into the second.
TEST(DrawBox, WholeScreenBoxDoesNotScroll) {
  QuizRig rig({});
  rig.quiz.DrawBox({.top = 1, .left = 1, .bottom = 25, .right = 80}, BoxStyle::kSingle, 15, 1);
  EXPECT_EQ(rig.Text(1, 1, 3), "┌──");
  EXPECT_EQ(rig.Text(24, 79, 80), " │");
  EXPECT_EQ(rig.Text(25, 78, 80), "──┘");
  // The blank style must erase the frame drawn just before it, corners included. The rows then
  // read as 25 empty lines, and 7 on 1 gives attribute 0x17 in all 80 columns of each row.
  rig.quiz.DrawBox({.top = 1, .left = 1, .bottom = 25, .right = 80}, BoxStyle::kBlank, 7, 1);
  EXPECT_EQ(rig.Rows(1, 25), std::string(25, '\n'));
  EXPECT_EQ(
      rig.Colours(1, 25),
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
      "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n");
}

// PrintAt writes elsewhere and then returns the cursor to where it was, so callers can print a
// notice without disturbing their own output position.
TEST(PrintAt, PutsTheCursorBackAndWrapsLongText) {
  QuizRig rig({});
  rig.console.MoveCursor(5, 10);
  // Columns 76 to 80 hold five characters, so "abcde" fits and "fgh" continues at column 1 of row
  // 3.
  rig.quiz.PrintAt(2, 76, "abcdefgh");
  EXPECT_EQ(rig.Rows(2, 3),
            "                                                                           abcde\n"
            "fgh\n");
  EXPECT_EQ(rig.console.CursorPosition(), std::make_pair(5, 10));

  // A cursor waiting at a row's end comes back at column 1 of the next row.
  rig.console.MoveCursor(7, 79);
  // "x" and "y" fill columns 79 and 80 of row 7, which leaves the cursor waiting past the last
  // column. That state has no column of its own to restore.
  rig.console.PrintText("xy");
  rig.quiz.PrintAt(1, 1, "z");
  EXPECT_EQ(rig.console.CursorPosition(), std::make_pair(8, 1));
  // Printing once more shows that the restored position is the one really used: "w" lands at the
  // start of row 8 and the "y" in column 80 survives.
  rig.console.PrintText("w");
  EXPECT_EQ(rig.Text(8, 1, 2), "w ");
  EXPECT_EQ(rig.Text(7, 78, 80), " xy");
}

// The width of 17 is that of the longest date, "September 30 2026". The day has two digits with a
// leading zero, and shorter months are filled with spaces on the right: "May 01 2026" has 11
// characters and gets 6.
TEST(TodayText, IsMonthDayYearPaddedTo17) {
  struct Case {
    LocalTime date;
    std::string text;
  };
  for (const Case& c :
       {Case{{1994, 1, 5}, "January 05 1994  "}, Case{{2026, 9, 30}, "September 30 2026"},
        Case{{2026, 5, 1}, "May 01 2026      "}, Case{{1999, 12, 31}, "December 31 1999 "}}) {
    QuizRig rig({});
    rig.device.SetWallClock(c.date);
    // MakeTodayText reads the clock and stores the text that TodayText returns, so the clock must
    // be set first.
    rig.quiz.MakeTodayText();
    EXPECT_EQ(rig.quiz.TodayText(), c.text);
  }
}

// The cases sit on the edges of the half days. Hour 0 stays 0 instead of becoming 12, noon keeps
// 12 and takes the second suffix, and from 13 on 12 is subtracted. Minutes and seconds have two
// digits, the hour has no padding, and the leading space is part of the text.
TEST(ClockText, IsTwelveHourWithTheSuffixOfTheHalfDay) {
  struct Case {
    int hour, minute, second;
    std::string text;
  };
  for (const Case& c : {Case{0, 5, 10, " 0:05:10 AM"}, Case{0, 59, 59, " 0:59:59 AM"},
                        Case{11, 59, 59, " 11:59:59 AM"}, Case{12, 30, 0, " 12:30:00 PM"},
                        Case{13, 0, 0, " 1:00:00 PM"}, Case{23, 1, 2, " 11:01:02 PM"}}) {
    QuizRig rig({});
    rig.device.SetWallClock(LocalTime{1994, 1, 5, c.hour, c.minute, c.second, 0});
    EXPECT_EQ(rig.quiz.ClockText(" AM", " PM"), c.text);
  }
}

// 1800 units are 45 ticks, about 2.47 seconds, and the tolerance is one millisecond. The start
// time is taken after the printing and the key push, so only the delay is measured.
TEST(CalibratedDelay, WaitsOnTheMonotonicClockAndKeepsKeysQueued) {
  QuizRig rig({});
  rig.quiz.PrintAt(1, 1, "shown before the wait");
  rig.device.PushKey("x");
  const Nanos start = rig.device.Monotonic();
  rig.quiz.CalibratedDelay(1800);
  // 1800 units of 1/40 tick at 18.2065 ticks a second.
  EXPECT_NEAR(static_cast<double>(rig.device.Monotonic() - start), 1800 / 40.0 / 18.2065 * 1e9,
              1e6);
  // Read from the device's screen, so text printed before the delay must have reached the display
  // by the time it ends.
  EXPECT_EQ(ScreenRows(rig.device.Screen(), 1, 1), "shown before the wait\n");
  // The key was queued before the delay began. It must neither cut the wait short nor be swallowed
  // by it.
  EXPECT_EQ(rig.console.PollKey(), "x");
}

}  // namespace
}  // namespace myolex::testing
