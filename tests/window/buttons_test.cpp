// Push buttons: their looks, look changes, the packed table, refusals.
#include <gtest/gtest.h>

#include <string>

#include "console/exit.h"
#include "fixture.h"

namespace myolex::testing {
namespace {

// The tests compare screen cells with what the button table reports. OpenButton counts its row and
// column from 1 inside the window's interior, so row 7, column 10 of the notice is screen row 15,
// column 23.
class ButtonsTest : public WindowTest {
 protected:
  // The repeat notice's window: interior rows 9-15 from column 14; text yellow on blue,
  // frame white on cyan, highlight light red.
  void OpenNotice(int handle = 1) {
    ws.OpenWindow(handle, {9, 14, 15, 65},
                  {.colours = {14, 1, 7, 3, 12}, .frame = FrameLine::kSingle, .modal = true});
  }
};

TEST_F(ButtonsTest, PushButtonLooks) {
  struct Case {
    ButtonLook look;
    const char* attrs;
  };
  const Case cases[] = {
      {ButtonLook::kNormal, "YYYYYY  Y=1E\n"},        // text colours
      {ButtonLook::kDefault, "HYYYYH  H=1C Y=1E\n"},  // brackets in the highlight colour
      {ButtonLook::kPressed, "PPPPPP  P=61\n"},       // reverse: blue on yellow
  };
  for (const Case c : cases) {
    SCOPED_TRACE(static_cast<int>(c.look));
    OpenNotice();
    ws.OpenButton(1, c.look, "OK", 7, 10);
    EXPECT_EQ(Text(15, 22, 29), " < OK > ");
    // An attribute is background times 16 plus text colour: 14 on 1 is 1E, 12 on 1 is 1C. The
    // pressed look swaps the text pair, and with three bits for a background 14 becomes 6, which
    // gives 61.
    EXPECT_EQ(Colours(15, 15, 23, 28), c.attrs);
    EXPECT_EQ(ws.ButtonState(1), c.look);
  }
}

TEST_F(ButtonsTest, SetButtonStateTakesOnlyTheThreeLooks) {
  OpenNotice();
  ws.OpenButton(1, ButtonLook::kNormal, "OK", 7, 10);
  ws.SetButtonState(1, ButtonLook::kDefault);
  EXPECT_EQ(ws.ButtonState(1), ButtonLook::kDefault);
  EXPECT_EQ(Colours(15, 15, 23, 28), "HYYYYH  H=1C Y=1E\n");
  // 4 is none of the three looks, so the call must leave both the stored state and the drawn
  // button as they were, without an error.
  ws.SetButtonState(1, static_cast<ButtonLook>(4));
  EXPECT_EQ(ws.ButtonState(1), ButtonLook::kDefault);
  EXPECT_EQ(Colours(15, 15, 23, 28), "HYYYYH  H=1C Y=1E\n");

  EXPECT_EQ(ws.ButtonState(9), ButtonLook::kNone);
  ws.SetButtonState(9, ButtonLook::kNormal);  // no such button: nothing happens
}

TEST_F(ButtonsTest, ClosingAButtonErasesItAndPacksTheTable) {
  OpenNotice();
  // Interior columns 8, 16, 24 and 32 put these six-cell buttons at screen columns 21, 29, 37 and
  // 45.
  for (int h = 1; h <= 4; ++h)
    ws.OpenButton(h, ButtonLook::kNormal, "B" + std::to_string(h), 7, 8 * h);
  ws.CloseButton(2);
  EXPECT_EQ(ws.ButtonCount(), 3);
  // LookupButton returns a position counted from 1, or 0 for an unknown handle. With handle 2
  // gone, 3 and 4 move down to positions 2 and 3.
  EXPECT_EQ(ws.LookupButton(3), 2);
  EXPECT_EQ(ws.LookupButton(4), 3);
  EXPECT_EQ(ws.LookupButton(2), 0);
  // Button takes a position, not a handle; the slot left over at the end reads -1.
  EXPECT_EQ(ws.Button(4).handle, -1);
  EXPECT_EQ(Rows(15, 15), "            │       < B1 >          < B3 >  < B4 >               │\n");
  EXPECT_EQ(Colours(15, 15, 29, 34), "CCCCCC  C=37\n");  // erased in the window colours
}

TEST_F(ButtonsTest, ReopeningAHandleReplacesOnlyThatWindowsButton) {
  OpenNotice(1);
  ws.OpenButton(1, ButtonLook::kNormal, "Origin", 7, 2);
  ws.OpenWindow(2, {3, 3, 6, 40},
                {.colours = {14, 1, 7, 3, 12}, .frame = FrameLine::kSingle, .modal = true});
  ws.OpenButton(1, ButtonLook::kNormal, "Insertion", 1, 2);
  // A handle is matched within its window, so this replaces Insertion in window 2 and leaves
  // Origin in window 1 alone.
  ws.OpenButton(1, ButtonLook::kDefault, "Nerve", 2, 2);
  EXPECT_EQ(ws.ButtonCount(), 2);
  EXPECT_EQ(ws.Button(1).window, 1);
  // The table pads captions with blanks to 30 characters, although the button is drawn at the
  // caption's own length.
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
  ws.OpenButton(1, ButtonLook::kNormal, caption + "xx", 1, 1);
  EXPECT_EQ(ws.Button(1).caption, caption.substr(0, 30));
  // 30 characters and two cells at either end make 34, columns 14 to 47.
  EXPECT_EQ(Text(9, 14, 47), "< " + caption.substr(0, 30) + " >");
}

TEST_F(ButtonsTest, RefusedButtonsEndTheProgramWithAMessage) {
  ws.OpenWindow(
      1, {5, 5, 10, 40},
      {.colours = {15, 1, 14, 1, 15}, .frame = FrameLine::kSingle, .controls = {.sizable = true}});
  try {
    ws.OpenButton(1, ButtonLook::kNormal, "OK", 1, 1);
    ADD_FAILURE() << "a button opened on a sizable window";
  } catch (const FatalError& e) {
    EXPECT_STREQ(e.what(), "Cannot open button on window that can be re-sized!");
    EXPECT_EQ(e.status(), 3);
  }
  EXPECT_EQ(ws.ButtonCount(), 0);

  OpenNotice(2);
  // SetButtonState ignores an unknown look, but OpenButton ends the program and must not leave a
  // half-made entry behind.
  for (const int look : {0, 4}) {
    EXPECT_THROW(ws.OpenButton(1, static_cast<ButtonLook>(look), "OK", 1, 1), FatalError) << look;
  }
  EXPECT_EQ(ws.ButtonCount(), 0);

  // Buttons may share a place and have empty captions, so the handle count alone fills the table.
  for (int h = 1; h <= 50; ++h)
    ws.OpenButton(h, ButtonLook::kNormal, "", 1, 1);  // the table holds 50
  EXPECT_EQ(ws.ButtonCount(), 50);
  ws.OpenButton(50, ButtonLook::kNormal, "", 1, 1);  // replacing one still fits
  EXPECT_THROW(ws.OpenButton(51, ButtonLook::kNormal, "", 1, 1), FatalError);
  EXPECT_EQ(ws.ButtonCount(), 50);
}

}  // namespace
}  // namespace myolex::testing
