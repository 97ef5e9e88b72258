// Windows: opening over the screen, stacking, raising, closing, shadows, titles, separators
// and centred printing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "text/cp437.h"

namespace myolex::testing {
namespace {

using WindowsTest = WindowTest;

// A second, independent window system over the same starting screen, to build the screen
// that a sequence of operations is expected to leave.
struct Reference : WindowStack<> {
  // The starting cells are copied in after both init calls, so whatever those calls leave on the
  // screen cannot differ from the given start.
  explicit Reference(const TextBuffer& start) {
    mouse.InitInputLayer();
    windows.InitWindows();
    console.Cells() = start;
  }
};

// One window operation: open a plain window and print a line in it, close or raise one.
struct WindowStep {
  enum Kind { kOpen, kClose, kRaise } kind;
  int handle;
  // The interior and the line matter to kOpen alone, so a close or raise step can be written as
  // just its kind and handle.
  CellRect interior{};
  const char* line = "";
};

// The window system is a parameter so that the same steps can run on the fixture's screen and on a
// Reference.
void Perform(WindowSystem& ws, const std::vector<WindowStep>& steps) {
  for (const WindowStep& step : steps) {
    switch (step.kind) {
      case WindowStep::kOpen:
        ws.OpenWindow(step.handle, step.interior, {.colours = {15, 1, 14, 1, 15}});
        // PrintInWindow takes no handle: it writes to the active window, which is the one just
        // opened.
        ws.PrintInWindow(LineAlign::kCentred, step.line);
        break;
      case WindowStep::kClose:
        ws.CloseWindow(step.handle);
        break;
      case WindowStep::kRaise:
        ws.RaiseWindow(step.handle);
        break;
    }
  }
}

TEST_F(WindowsTest, OpenDrawsFrameInteriorAndShadow) {
  // The rectangle is the interior; the frame lies one cell outside it, here rows 2 to 6 and
  // columns 2 to 11.
  OpenPlain(1, 3, 3, 5, 10);
  EXPECT_EQ(Rows(1, 7),
            "\n"
            " ╔════════╗\n"
            " ║        ║\n"
            " ║        ║\n"
            " ║        ║\n"
            " ╚════════╝\n"
            "\n");
  // The shadow is two columns wide on the right and one row high below, starting one row down and
  // two columns in from the frame's corner. It changes attributes to 08. Interior cells carry the
  // frame pair 1E until text is printed over them.
  EXPECT_EQ(Colours(1, 7, 1, 14),
            "gggggggggggggg  g=07\n"
            "gYYYYYYYYYYggg  g=07 Y=1E\n"
            "gYYYYYYYYYYddg  g=07 d=08 Y=1E\n"
            "gYYYYYYYYYYddg  g=07 d=08 Y=1E\n"
            "gYYYYYYYYYYddg  g=07 d=08 Y=1E\n"
            "gYYYYYYYYYYddg  g=07 d=08 Y=1E\n"
            "gggddddddddddg  g=07 d=08\n");
  EXPECT_EQ(ws.CurrentWindow(), 1);
  EXPECT_EQ(ws.Window(1).frameCode, 16);
  EXPECT_EQ(mouse.HideDepth(), 1);  // every hide was paired with a show
}

// Closing or raising a window under others leaves every cell as if the windows still open had
// been opened in their final order, and closing them all gives back the screen underneath.
TEST_F(WindowsTest, ClosingOrRaisingAWindowUnderOthersRestoresEveryCell) {
  using W = WindowStep;
  // The screen after steps must equal the one after sameAs, which opens just the surviving windows
  // in their final order.
  struct Case {
    const char* name;
    std::vector<WindowStep> steps, sameAs;
    std::vector<int> stack;  // bottom first
  };
  const Case cases[] = {
      {"closing the lower of two overlapping windows",
       {{W::kOpen, 1, {5, 10, 12, 40}, "lower"},
        {W::kOpen, 2, {8, 30, 16, 60}, "upper"},
        {W::kClose, 1}},
       {{W::kOpen, 2, {8, 30, 16, 60}, "upper"}},
       {2}},
      {"raising the bottom of three",
       {{W::kOpen, 1, {4, 5, 12, 30}, "one"},
        {W::kOpen, 2, {6, 20, 14, 50}, "two"},
        {W::kOpen, 3, {9, 25, 20, 70}, "three"},
        {W::kRaise, 1}},
       {{W::kOpen, 2, {6, 20, 14, 50}, "two"},
        {W::kOpen, 3, {9, 25, 20, 70}, "three"},
        {W::kOpen, 1, {4, 5, 12, 30}, "one"}},
       {2, 3, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FillPattern();
    const TextBuffer pattern = console.Cells();
    Perform(ws, c.steps);
    // The reference starts from the same pattern, so cells uncovered by a close are compared as
    // well as the windows.
    Reference ref(pattern);
    Perform(ref.windows, c.sameAs);
    EXPECT_EQ(console.Cells(), ref.console.Cells());
    EXPECT_EQ(ws.CurrentWindow(), c.stack.back());
    // The depth has to match before the loop below may index the expected stack. StackEntry counts
    // from 1 at the bottom, hence the i - 1.
    ASSERT_EQ(ws.StackDepth(), static_cast<int>(c.stack.size()));
    for (int i = 1; i <= ws.StackDepth(); ++i) EXPECT_EQ(ws.StackEntry(i), c.stack[i - 1]);
    EXPECT_EQ(mouse.HideDepth(), 1);

    // Handle 0 closes all the windows, which must bring back the pattern cell for cell.
    ws.CloseWindow(0);
    EXPECT_EQ(console.Cells(), pattern);
    EXPECT_EQ(ws.StackDepth(), 0);
    EXPECT_EQ(ws.CurrentWindow(), 0);
    EXPECT_EQ(ws.FreeWindowHandle(), 1);
  }
}

TEST_F(WindowsTest, OpeningAWindowTakesTheShadowOfTheActiveOneAndClosingGivesItBack) {
  FillPattern();
  const TextBuffer pattern = console.Cells();
  OpenPlain(1, 3, 3, 6, 20);  // shadow: rows 3-7 of columns 22-23, row 8 of columns 4-23
  const TextBuffer one = console.Cells();
  // The pattern's own attribute at row 8, column 4 is 65, so 08 here proves the shadow was drawn
  // before the test looks for its removal.
  ASSERT_EQ(Attrs(8, 8, 4, 4), "08\n");
  OpenPlain(2, 15, 40, 18, 60);  // far from window 1 and its shadow
  for (int row = 3; row <= 8; ++row) {
    // The right strip begins at column 22, but the bottom strip on row 8 runs back to column 4.
    for (int col = row == 8 ? 4 : 22; col <= 23; ++col) {
      EXPECT_EQ(console.Cells()[CellIndex(row, col)], pattern[CellIndex(row, col)])
          << row << "," << col;
    }
  }
  ws.CloseWindow(2);
  // Window 1 is active again, so its shadow has to return along with the cells under window 2.
  EXPECT_EQ(console.Cells(), one);
}

TEST_F(WindowsTest, ShadowStripsAtTheScreenEdges) {
  struct Case {
    const char* name;
    int top, left, bottom, right;
    int row1, row2, col1, col2;
    const char* attrs;
  };
  // The frame takes one cell beyond the interior. With right 79 it fills column 80 and leaves no
  // room for a strip; with right 78 one of the two shadow columns fits. With bottom 24 the frame
  // is on row 25 and nothing lies below.
  const Case cases[] = {
      {"right 79: no right strip, bottom strip to column 80", 5, 76, 5, 79, 4, 7, 73, 80,
       "ggYYYYYY  g=07 Y=1E\n"
       "ggYYYYYY  g=07 Y=1E\n"
       "ggYYYYYY  g=07 Y=1E\n"
       "ggggdddd  g=07 d=08\n"},
      {"right 78: a one-column right strip", 5, 75, 5, 78, 4, 7, 73, 80,
       "gYYYYYYg  g=07 Y=1E\n"
       "gYYYYYYd  g=07 d=08 Y=1E\n"
       "gYYYYYYd  g=07 d=08 Y=1E\n"
       "gggddddd  g=07 d=08\n"},
      {"bottom 24: no bottom strip", 24, 10, 24, 13, 23, 25, 8, 17,
       "gYYYYYYggg  g=07 Y=1E\n"
       "gYYYYYYddg  g=07 d=08 Y=1E\n"
       "gYYYYYYddg  g=07 d=08 Y=1E\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextBuffer blank = console.Cells();
    OpenPlain(1, c.top, c.left, c.bottom, c.right);
    EXPECT_EQ(Colours(c.row1, c.row2, c.col1, c.col2), c.attrs);
    EXPECT_EQ(Attrs(1, 2, 1, 80), AttributeRows(blank, 1, 2));  // nothing wrapped to the top
    ws.CloseWindow(1);
    EXPECT_EQ(console.Cells(), blank);
  }
}

TEST_F(WindowsTest, OpenRefusesInteriorsTouchingRowOneOrTheScreenEdgeAndSortsCorners) {
  struct Case {
    int top, left, bottom, right;
  };
  OpenPlain(1, 10, 10, 12, 20);
  const TextBuffer before = console.Cells();
  // The frame around these would need row 1, column 0, column 81 or row 26. The refusal must come
  // before the handle's earlier window is closed, or a bad call would lose it.
  for (const Case c :
       {Case{2, 10, 12, 20}, Case{5, 1, 8, 20}, Case{5, 10, 8, 80}, Case{5, 10, 25, 20}}) {
    OpenPlain(1, c.top, c.left, c.bottom, c.right);
    EXPECT_EQ(console.Cells(), before)
        << c.top << "," << c.left << "," << c.bottom << "," << c.right;
    EXPECT_EQ(ws.Window(1).interior.top, 10);  // the window that had the handle is still open
  }
  OpenPlain(2, 10, 40, 5, 30);
  EXPECT_EQ(ws.Window(2).interior.top, 5);
  EXPECT_EQ(ws.Window(2).interior.bottom, 10);
  EXPECT_EQ(ws.Window(2).interior.left, 30);
  EXPECT_EQ(ws.Window(2).interior.right, 40);
  // Both ends count: rows 5 to 10 are 6, columns 30 to 40 are 11. A handle with no window has
  // width 0.
  EXPECT_EQ(ws.WindowHeight(2), 6);
  EXPECT_EQ(ws.WindowWidth(2), 11);
  EXPECT_EQ(ws.WindowWidth(3), 0);
}

TEST_F(WindowsTest, FrameCodeAndFrameString) {
  struct Case {
    bool movable, closable, sizable, modal;
    int frame, code;
    const char* frameString;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 2, 16, "╔═╗║ ║╚═╝╠═╣ST"}, {0, 0, 0, 1, 1, -8, "┌─┐│ │└─┘├─┤ST"},
      {0, 0, 0, 0, 0, 99, "            ST"}, {0, 0, 0, 1, 3, -99, "            ST"},
      {1, 1, 1, 0, 1, 15, "=░┐│ │└─+├─┤ST"}, {1, 0, 1, 0, 0, 5, " ░      +   ST"},
      {0, 1, 1, 0, 2, 22, "=═╗║ ║╚═+╠═╣ST"}, {1, 0, 0, 0, 2, 17, "╔░╗║ ║╚═╝╠═╣ST"},
  };
  for (const Case& c : cases) {
    ws.OpenWindow(1, {5, 5, 8, 20},
                  {.colours = {15, 1, 14, 1, 15},
                   .frame = static_cast<FrameLine>(c.frame),
                   .controls = {.movable = c.movable, .closable = c.closable, .sizable = c.sizable},
                   .modal = c.modal});
    EXPECT_EQ(ws.Window(1).frameCode, c.code);
    // The string holds the frame's three rows of three characters, then the left end, line and
    // right end of a separator. Closable puts = in the top left corner, movable puts the shaded
    // block in the top edge, and sizable puts + in the bottom right corner.
    EXPECT_EQ(Cp437ToUtf8(WindowSystem::FrameStringFor(c.code)), c.frameString) << c.code;
  }
  // 24 and 31 contain both line values, 8 and 16, which no single frame style yields. They get no
  // line, and 31 shows no control marks either.
  EXPECT_EQ(WindowSystem::FrameStringFor(24), WindowSystem::FrameStringFor(0));
  EXPECT_EQ(WindowSystem::FrameStringFor(31), std::string(12, ' ') + "ST");
}

TEST_F(WindowsTest, TitleIsCutToFifteenAndCentredOrCutToTheInterior) {
  // The title gains a blank on either side, so Origin takes 8 of the 20 interior columns and
  // leaves 6 before and after it, at columns 9 to 16.
  ws.OpenWindow(1, {5, 3, 7, 22}, {.colours = {15, 1, 14, 1, 12}, .title = "Origin"});
  EXPECT_EQ(Rows(4, 4), " ╔══════ Origin ══════╗\n");
  EXPECT_EQ(Colours(4, 4, 9, 16), "HHHHHHHH  H=1C\n");  // highlight 12 on the window blue

  ws.OpenWindow(2, {12, 3, 14, 12},
                {.colours = {15, 1, 14, 1, 12}, .title = "Insertions of the limb"});
  // The stored title is cut to 15 characters first. With its blanks it is 17 wide, too much for 10
  // columns, so the drawn one keeps its leading blank and nine letters.
  EXPECT_EQ(ws.Window(2).title, "Insertions of t");
  EXPECT_EQ(Rows(11, 11), " ╔ Insertion╗\n");
}

TEST_F(WindowsTest, PrintInWindowCentresRoundingHalvesToEven) {
  struct Case {
    int length, first, last;
  };
  // The first column is 13 + (52 - length) / 2, with halves going to the even column: 47 gives
  // 15.5 and 45 gives 16.5, both 16. Length 52 would give 13 and is held at the left edge, 14;
  // length 60 is also cut to the interior's 52.
  const Case cases[] = {{48, 15, 62}, {47, 16, 62}, {45, 16, 60}, {52, 14, 65}, {60, 14, 65}};
  OpenPlain(1, 9, 14, 15, 65);  // interior width 52 from column 14
  int row = 9;
  for (const Case c : cases) {
    ws.PrintInWindow(LineAlign::kCentred, std::string(c.length, 'x'));
    const std::string text = Text(row, 1, 80);
    EXPECT_EQ(static_cast<int>(text.find('x')) + 1, c.first) << c.length;
    EXPECT_EQ(static_cast<int>(text.rfind('x')) + 1, c.last) << c.length;
    EXPECT_EQ(Attrs(row, row, c.first, c.first), "1F\n");
    // Five lines in seven rows never reach the scroll, so the row can be followed by counting.
    ++row;
  }
}

// The print row moves down after each line; once it passes the last row the interior scrolls
// at once, so the last row is always left free for the next line.
TEST_F(WindowsTest, PrintingPastTheLastRowScrollsTheInterior) {
  OpenPlain(1, 5, 3, 7, 12);
  ws.PrintInWindow(LineAlign::kCentred, "one");
  ws.PrintInWindow(LineAlign::kCentred, "two");
  EXPECT_EQ(Rows(5, 7),
            " ║   one    ║\n"
            " ║   two    ║\n"
            " ║          ║\n");
  // This line fills row 7 and the interior scrolls at once: "one" is lost and row 7 is blank again
  // for "four".
  ws.PrintInWindow(LineAlign::kCentred, "three");
  ws.PrintInWindow(LineAlign::kCentred, "four");
  EXPECT_EQ(Rows(4, 8),
            " ╔══════════╗\n"
            " ║ three    ║\n"
            " ║  four    ║\n"
            " ║          ║\n"
            " ╚══════════╝\n");
  // "four" was printed on a row the previous scroll had blanked, so the cells around it are 10 and
  // not the 1E of a newly opened interior.
  EXPECT_EQ(Colours(6, 7, 3, 12),
            "KKWWWWKKKK  K=10 W=1F\n"  // "four" in the text colours
            "KKKKKKKKKK  K=10\n");     // scrolled in black on the window blue
  // The print row counts from 1 inside the interior, so 3 is screen row 7.
  EXPECT_EQ(ws.Window(1).cursorRow, 3);
}

TEST_F(WindowsTest, SeparatorJoinsTheSideFrames) {
  struct Case {
    int frame;
    const char* row;
  };
  // A window without a frame still gets a single line, running across the two columns where its
  // sides would be.
  const Case cases[] = {
      {2, " ║      ║\n ╠══════╣\n"}, {1, " │      │\n ├──────┤\n"}, {0, "\n ────────\n"}};
  for (const Case c : cases) {
    ws.OpenWindow(1, {5, 3, 8, 8},
                  {.colours = {15, 1, 14, 1, 15}, .frame = static_cast<FrameLine>(c.frame)});
    ws.DrawSeparator(2);
    // The interior has rows 1 to 4, so 0 and 5 are ignored; drawn, they would hit the frame.
    ws.DrawSeparator(0);
    ws.DrawSeparator(5);
    EXPECT_EQ(Rows(5, 6), c.row) << c.frame;
    EXPECT_EQ(Colours(6, 6, 2, 9), "YYYYYYYY  Y=1E\n");
    ws.CloseWindow(1);
  }
}

TEST_F(WindowsTest, FreeWindowHandleWithTenOpen) {
  EXPECT_EQ(ws.FreeWindowHandle(), 1);
  // Each window is one row down and two columns right of the last; the tenth has interior rows 13
  // to 16 and columns 23 to 50, so none is refused for its place.
  for (int h = 1; h <= 10; ++h) OpenPlain(h, 3 + h, 3 + 2 * h, 6 + h, 30 + 2 * h);
  // 0 means that no handle is free, which makes ten the limit.
  EXPECT_EQ(ws.FreeWindowHandle(), 0);
  ws.CloseWindow(4);
  // The freed handle is offered again, while closing a window lower in the stack leaves the top
  // one active.
  EXPECT_EQ(ws.FreeWindowHandle(), 4);
  EXPECT_EQ(ws.CurrentWindow(), 10);
  EXPECT_EQ(ws.StackDepth(), 9);
}

}  // namespace
}  // namespace myolex::testing
