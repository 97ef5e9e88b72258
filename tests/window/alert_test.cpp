// The alert dialog: geometry of the quiz's two dialogs, keyboard and mouse choices, results,
// and the screen given back afterwards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace myolex::testing {
namespace {

const std::string kTab = "\t", kBackTab = std::string("\0\x0F", 2), kEsc = "\x1B";
constexpr const char* kLower = "Lower Extremity O&I";
constexpr const char* kUpper = "Upper Extremity O&I";
constexpr const char* kRandom = "Random Questions";
constexpr const char* kAreaText = "|Choose the area of the test|||";

class AlertTest : public WindowTest {
 protected:
  // The area dialog of the quiz, over whatever is on the screen.
  int AreaDialog(int left = 2, int fore = 15) {
    return ws.ShowAlert(kAreaText, {9, left, 15, 79},
                        {.fore = fore, .captions = {kLower, kUpper, kRandom}});
  }
  // What the user last saw: the screen presented at the last poll, the dialog still open.
  std::string SeenRows(int row1, int row2) const {
    return ScreenRows(backend.Screen(), row1, row2);
  }
};

TEST_F(AlertTest, AreaDialogGeometry) {
  backend.PushKey("\r");
  EXPECT_EQ(AreaDialog(), 1);
  EXPECT_EQ(SeenRows(8, 17),
            "┌──────────────────────────────────────────────────────────────────────────────┐\n"
            "│                                                                              │\n"
            "│                        Choose the area of the test                           │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "│                                                                              │\n"
            "├──────────────────────────────────────────────────────────────────────────────┤\n"
            "│   < Lower Extremity O&I >   < Upper Extremity O&I >   < Random Questions >   │\n"
            "└──────────────────────────────────────────────────────────────────────────────┘\n"
            "\n");
  // Right = 79: no right shadow strip; the bottom strip runs from column 3 to 80.
  EXPECT_EQ(AttributePicture(backend.Screen(), {17, 1, 17, 80}, kWindowColours),
            "gg" + std::string(78, 'd') + "  g=07 d=08\n");
  EXPECT_EQ(backend.Cursor().row, 15);  // on the first button, after its bracket
  EXPECT_EQ(backend.Cursor().col, 6);
  EXPECT_TRUE(backend.Cursor().visible);
}

TEST_F(AlertTest, DialogGivesBackTheScreenAndTheWindowUnderIt) {
  FillPattern();
  OpenPlain(1, 5, 5, 20, 60);
  ws.PrintInWindow(LineAlign::kCentred, "the question");
  const TextBuffer before = console.Cells();
  backend.PushKeys({kTab, "\r"});
  EXPECT_EQ(AreaDialog(), 2);
  EXPECT_EQ(console.Cells(), before);
  EXPECT_EQ(ws.CurrentWindow(), 1);
  EXPECT_EQ(ws.FreeWindowHandle(), 2);
  EXPECT_EQ(ws.ButtonCount(), 0);
  EXPECT_FALSE(console.CursorVisible());
  EXPECT_EQ(mouse.HideDepth(), 1);
}

TEST_F(AlertTest, RefusedDialogsReturnZeroBeforeDrawingAnything) {
  FillPattern();
  OpenPlain(1, 5, 5, 20, 60);
  const TextBuffer before = console.Cells();
  backend.PushKey("\r");  // must still be waiting afterwards
  EXPECT_EQ(AreaDialog(3), 0) << "one column narrower than the buttons need";
  EXPECT_EQ(ws.ShowAlert("x", {1, 10, 5, 40}), 0) << "top row 1";
  EXPECT_EQ(ws.ShowAlert("x", {5, 10, 26, 40}), 0) << "bottom 26";
  EXPECT_EQ(ws.ShowAlert("x", {5, 10, 6, 40}), 0) << "two rows";
  // Accepted by the dialog's own check, refused by the window system: nothing may go into the
  // window underneath.
  EXPECT_EQ(ws.ShowAlert("x", {2, 10, 5, 40}), 0) << "top row 2";
  EXPECT_EQ(console.Cells(), before);
  EXPECT_EQ(ws.ButtonCount(), 0);
  EXPECT_EQ(ws.CurrentWindow(), 1);
  EXPECT_FALSE(backend.ScriptEmpty());

  for (int h = 2; h <= 10; ++h) OpenPlain(h, 12, 20, 14, 40);
  EXPECT_EQ(ws.ShowAlert("x", {5, 10, 8, 40}), 0) << "ten windows open";
  EXPECT_FALSE(backend.ScriptEmpty());
}

TEST_F(AlertTest, RepeatNoticeHasItsOkButtonInTheMiddle) {
  backend.PushKey(" ");
  EXPECT_EQ(ws.ShowAlert("You missed this one before", {9, 14, 15, 65}, {.captions = {"OK"}}), 1);
  EXPECT_EQ(ScreenRows(backend.Screen(), 15, 15),
            "            │                       < OK >                       │\n");
  EXPECT_EQ(backend.Cursor().col, 38);
}

TEST_F(AlertTest, KeysMoveTheMarkWrappingAtBothEndsAndChoose) {
  struct Case {
    std::vector<std::string> keys;
    int result;
  };
  const Case cases[] = {
      {{"\r"}, 1},
      {{kTab, "\r"}, 2},
      {{kTab, kTab, kTab, "\r"}, 1},
      {{kBackTab, "\r"}, 3},
      {{kBackTab, kBackTab, " "}, 2},
      {{"1", "a", std::string("\0;", 2), "\b", "\x0F", std::string("\0H", 2), " "}, 1},
      {{kEsc}, 0},
  };
  for (const Case& c : cases) {
    backend.PushKeys(c.keys);
    EXPECT_EQ(AreaDialog(), c.result) << ::testing::PrintToString(c.keys);
    EXPECT_TRUE(backend.ScriptEmpty());
  }
}

TEST_F(AlertTest, TheMarkedButtonShowsItsBracketsInTheHighlightColour) {
  backend.PushKeys({kTab, "\r"});
  EXPECT_EQ(AreaDialog(2, 14), 2);  // text yellow, highlight bright white
  const std::string attrs = AttributeRows(backend.Screen(), 15, 15);
  auto at = [&](int col) { return attrs.substr(2 * (col - 1), 2); };
  EXPECT_EQ(at(5), "1E");   // button 1 back to normal
  EXPECT_EQ(at(31), "1F");  // button 2 marked: "<" and ">" bright
  EXPECT_EQ(at(32), "1E");
  EXPECT_EQ(at(53), "1F");
}

TEST_F(AlertTest, EscapeChoosesTheLastCancelCaption) {
  struct Case {
    const char *c1, *c2, *c3, *c4;
    int result;
  };
  const Case cases[] = {
      {"OK", "Cancel", "", "", 2},     {"CANCEL", "OK", "cancel", "", 3},
      {"Yes", "No", "", "", 0},        {"", "Cancel", "", "", 0},  // no first caption: a lone "OK"
      {"Cancel", "", "Cancel", "", 1},  // no second caption: the third goes too
  };
  for (const Case& c : cases) {
    backend.PushKey(kEsc);
    EXPECT_EQ(ws.ShowAlert("Sure?", {5, 10, 9, 70}, {.captions = {c.c1, c.c2, c.c3, c.c4}}),
              c.result)
        << c.c1 << "/" << c.c2 << "/" << c.c3;
  }
}

TEST_F(AlertTest, MissingCaptionsLeaveFewerButtons) {
  backend.PushKeys({kTab, "\r"});
  EXPECT_EQ(ws.ShowAlert("x", {9, 2, 15, 79}, {.captions = {kLower, "", kRandom}}), 1);
  EXPECT_EQ(ScreenRows(backend.Screen(), 15, 15),
            "│                           < Lower Extremity O&I >                            │\n");

  backend.PushKey("\r");
  EXPECT_EQ(ws.ShowAlert("x", {9, 14, 15, 65}), 1);
  EXPECT_EQ(ScreenRows(backend.Screen(), 15, 15),
            "            │                       < OK >                       │\n");
}

TEST_F(AlertTest, AClickChoosesTheClickedButtonWhicheverIsMarked) {
  backend.PushMouse(Pointer(15, 60, true));
  backend.PushMouse(Pointer(15, 60, false));
  EXPECT_EQ(AreaDialog(), 3);
  EXPECT_EQ(ws.QueryWindowEvent(EventQuery::kButton), 3);
}

}  // namespace
}  // namespace myolex::testing
