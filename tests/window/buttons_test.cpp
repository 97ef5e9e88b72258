// Buttons: their looks by kind and state, state changes, the packed table, refusals.
#include <gtest/gtest.h>

#include <string>

#include "console/exit.h"
#include "fixture.h"

namespace myolex::testing {
namespace {

class ButtonsTest : public WindowTest {
 protected:
  // The repeat notice's window: interior rows 9-15 from column 14; text yellow on blue,
  // frame white on cyan, highlight light red.
  void OpenNotice(int handle = 1) {
    ws.OpenWindow(handle, {9, 14, 15, 65},
                  {.colours = {14, 1, 7, 3, 12}, .frame = FrameLine::Single, .modal = true});
  }
};

TEST_F(ButtonsTest, PushButtonLooks) {
  struct Case {
    int state;
    const char* attrs;
  };
  const Case cases[] = {
      {1, "1E1E1E1E1E1E\n"},  // text colours
      {2, "1C1E1E1E1E1C\n"},  // brackets in the highlight colour
      {3, "616161616161\n"},  // reverse: blue on yellow
  };
  for (const Case c : cases) {
    OpenNotice();
    ws.OpenButton(1, c.state, "OK", 7, 10, 0, 0, 1);
    EXPECT_EQ(Text(15, 22, 29), " < OK > ") << c.state;
    EXPECT_EQ(Attrs(15, 15, 23, 28), c.attrs) << c.state;
    EXPECT_EQ(ws.ButtonState(1), c.state);
  }
}

TEST_F(ButtonsTest, SetButtonStateTakesOnlyTheStatesOfTheKind) {
  OpenNotice();
  ws.OpenButton(1, 1, "OK", 7, 10, 0, 0, 1);
  ws.SetButtonState(1, 2);
  EXPECT_EQ(ws.ButtonState(1), 2);
  EXPECT_EQ(Attrs(15, 15, 23, 28), "1C1E1E1E1E1C\n");
  ws.SetButtonState(1, 4);
  EXPECT_EQ(ws.ButtonState(1), 2);
  EXPECT_EQ(Attrs(15, 15, 23, 28), "1C1E1E1E1E1C\n");

  ws.OpenButton(2, 1, "Femur", 1, 1, 0, 0, 2);
  ws.SetButtonState(2, 3);
  EXPECT_EQ(ws.ButtonState(2), 1);
  EXPECT_EQ(ws.ButtonState(9), 0);
  ws.SetButtonState(9, 1);  // no such button: nothing happens
}

TEST_F(ButtonsTest, CheckBoxesOptionButtonsAndScrollBars) {
  OpenNotice();
  ws.OpenButton(1, 1, "Femur", 1, 1, 0, 0, 2);
  ws.OpenButton(2, 2, "Tibia", 2, 1, 0, 0, 2);
  ws.OpenButton(3, 1, "Ulna", 3, 1, 0, 0, 3);
  ws.OpenButton(4, 2, "Radius", 4, 1, 0, 0, 3);
  ws.OpenButton(5, 9, "", 1, 30, 5, 30, 6);  // thumb position limited to 1..3
  ws.OpenButton(6, 3, "", 7, 30, 7, 37, 7);  // horizontal, six cells
  ws.OpenButton(7, 0, "", 1, 40, 2, 45, 4);  // a mouse area draws nothing
  EXPECT_EQ(Rows(9, 15),
            "            │[ ] Femur                    ↑                      │\n"
            "            │[X] Tibia                    ░                      │\n"
            "            │( ) Ulna                     ░                      │\n"
            "            │(♦) Radius                   █                      │\n"
            "            │                             ↓                      │\n"
            "            │                                                    │\n"
            "            │                             ←░░█░░░→               │\n");
  EXPECT_EQ(ws.ButtonState(5), 3);
  EXPECT_EQ(Attrs(9, 9, 43, 43), "70\n");  // black on white

  ws.SetButtonState(5, 1);
  ws.SetButtonState(6, 6);
  ws.SetButtonState(6, 7);  // past the end: ignored
  EXPECT_EQ(Text(10, 43, 43) + Text(12, 43, 43), "\xDB\xB0");
  EXPECT_EQ(Text(15, 43, 50), "\x1B\xB0\xB0\xB0\xB0\xB0\xDB\x1A");
}

TEST_F(ButtonsTest, ClosingAButtonErasesItAndPacksTheTable) {
  OpenNotice();
  for (int h = 1; h <= 4; ++h) ws.OpenButton(h, 1, "B" + std::to_string(h), 7, 8 * h, 0, 0, 1);
  ws.CloseButton(2);
  EXPECT_EQ(ws.ButtonCount(), 3);
  EXPECT_EQ(ws.LookupButton(3), 2);
  EXPECT_EQ(ws.LookupButton(4), 3);
  EXPECT_EQ(ws.LookupButton(2), 0);
  EXPECT_EQ(ws.Button(4).handle, -1);
  EXPECT_EQ(Rows(15, 15), "            │       < B1 >          < B3 >  < B4 >               │\n");
  EXPECT_EQ(Attrs(15, 15, 29, 34), "373737373737\n");  // erased in the window colours
}

TEST_F(ButtonsTest, ReopeningAHandleReplacesOnlyThatWindowsButton) {
  OpenNotice(1);
  ws.OpenButton(1, 1, "Origin", 7, 2, 0, 0, 1);
  ws.OpenWindow(2, {3, 3, 6, 40},
                {.colours = {14, 1, 7, 3, 12}, .frame = FrameLine::Single, .modal = true});
  ws.OpenButton(1, 1, "Insertion", 1, 2, 0, 0, 1);
  ws.OpenButton(1, 2, "Nerve", 2, 2, 0, 0, 1);
  EXPECT_EQ(ws.ButtonCount(), 2);
  EXPECT_EQ(ws.Button(1).window, 1);
  EXPECT_EQ(ws.Button(1).caption, "Origin" + std::string(24, ' '));
  EXPECT_EQ(ws.Button(2).caption, "Nerve" + std::string(25, ' '));
  EXPECT_EQ(Text(3, 4, 16), std::string(13, ' '));  // "< Insertion >" erased

  ws.CloseWindow(2);
  EXPECT_EQ(ws.ButtonCount(), 1);
  EXPECT_EQ(ws.LookupButton(1), 1);
}

TEST_F(ButtonsTest, LongCaptionsAreCutToThirty) {
  OpenNotice();
  const std::string caption = "Flexor digitorum profundus muscle";  // 33 characters
  ws.OpenButton(1, 1, caption + "xx", 1, 1, 0, 0, 1);
  EXPECT_EQ(ws.Button(1).caption, caption.substr(0, 30));
  EXPECT_EQ(Text(9, 14, 47), "< " + caption.substr(0, 30) + " >");
}

TEST_F(ButtonsTest, RefusedButtonsEndTheProgramWithAMessage) {
  ws.OpenWindow(1, {5, 5, 10, 40},
                {.colours = {15, 1, 14, 1, 15},
                 .frame = FrameLine::Single,
                 .controls = {.sizable = true}});  // sizable
  for (int kind = 1; kind <= 5; ++kind) {
    try {
      ws.OpenButton(1, 1, "OK", 1, 1, 0, 0, kind);
      ADD_FAILURE() << "kind " << kind << " opened on a sizable window";
    } catch (const FatalError& e) {
      EXPECT_STREQ(e.what(), "Cannot open button on window that can be re-sized!");
      EXPECT_EQ(e.status(), 3);
    }
  }
  ws.OpenButton(1, 2, "", 1, 1, 5, 1, 6);  // scroll bars have no such limit
  EXPECT_EQ(ws.ButtonCount(), 1);

  OpenNotice(2);
  struct Case {
    int kind, state;
  };
  for (const Case c : {Case{1, 0}, Case{1, 4}, Case{2, 3}, Case{3, 0}, Case{0, 1}, Case{8, 1}}) {
    EXPECT_THROW(ws.OpenButton(1, c.state, "OK", 1, 1, 0, 0, c.kind), FatalError)
        << c.kind << "/" << c.state;
  }
  EXPECT_EQ(ws.ButtonCount(), 1);

  for (int h = 1; h <= 49; ++h) ws.OpenButton(h, 1, "", 1, 1, 0, 0, 4);  // the table holds 50
  EXPECT_EQ(ws.ButtonCount(), 50);
  ws.OpenButton(49, 1, "", 1, 1, 0, 0, 4);  // replacing one still fits
  EXPECT_THROW(ws.OpenButton(50, 1, "", 1, 1, 0, 0, 4), FatalError);
  EXPECT_EQ(ws.ButtonCount(), 50);
}

}  // namespace
}  // namespace myolex::testing
