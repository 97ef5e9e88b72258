// The window event loop: keys of the event table, clicks with scripted mouse reports, the
// pressed look while the left button is held, and the event latch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace myolex::testing {
namespace {

const std::string kEsc = "\x1B";

// A window with interior rows 10-15 from column 20 and two buttons on interior row 3:
// "OK" (handle 1, focused) on row 12, columns 24-29, and "Cancel" (handle 2) on columns 34-43.
class EventLoopTest : public WindowTest {
 protected:
  EventLoopTest() {
    ws.OpenWindow(1, {10, 20, 15, 60},
                  {.colours = {14, 1, 7, 1, 15}, .frame = FrameLine::kSingle, .modal = true});
    ws.OpenButton(1, ButtonLook::kDefault, "OK", 3, 5);
    ws.OpenButton(2, ButtonLook::kNormal, "Cancel", 3, 15);
  }
  // One run of the loop with the focus on start; returns the event code.
  EventCode Run(int start = 1) {
    ws.WindowEventLoop(start);
    return Code();
  }
  EventCode Code() { return static_cast<EventCode>(ws.QueryWindowEvent(EventQuery::kCode)); }
  void PushMice(const std::vector<MouseReport>& reports) {
    for (const MouseReport& r : reports) backend.PushMouse(r);
  }
};

TEST_F(EventLoopTest, KeysOfTheTableAreEventsAndOthersAreDropped) {
  struct Case {
    std::string key;
    EventCode code;
  };
  const Case cases[] = {
      {"\r", EventCode::kEnter},
      {"\t", EventCode::kTab},
      {std::string("\0\x0F", 2), EventCode::kBackTab},
      {"\x1B", EventCode::kEscape},
      {std::string("\0H", 2), EventCode::kUp},
      {std::string("\0P", 2), EventCode::kDown},
      {std::string("\0K", 2), EventCode::kLeft},
      {std::string("\0M", 2), EventCode::kRight},
      {" ", EventCode::kSpace},
      {std::string("\0G", 2), EventCode::kHome},
      {std::string("\0O", 2), EventCode::kEnd},
      {std::string("\0I", 2), EventCode::kPageUp},
      {std::string("\0Q", 2), EventCode::kPageDown},
  };
  for (const Case& c : cases) {
    // Letters, digits, F1, Alt+X, Backspace, a bare scan 15 and Delete go unnoticed.
    backend.PushKeys({"a", "7", std::string("\0;", 2), std::string("\0-", 2), "\b", "\x0F",
                      std::string("\0S", 2), c.key});
    EXPECT_EQ(Run(), c.code) << ::testing::PrintToString(c.key);
    EXPECT_TRUE(backend.ScriptEmpty());
    EXPECT_EQ(ws.QueryWindowEvent(EventQuery::kButton), 0);
  }
}

TEST_F(EventLoopTest, TheTextCursorRestsOnTheFocusedButtonWhileTheLoopRuns) {
  backend.PushKey("\r");
  Run(1);
  EXPECT_EQ(backend.Cursor().row, 12);  // as presented while the loop waited
  EXPECT_EQ(backend.Cursor().col, 25);
  EXPECT_TRUE(backend.Cursor().visible);
  EXPECT_FALSE(console.CursorVisible());  // hidden on return

  for (int start : {0, -1, 7}) {
    backend.PushKey("\r");
    EXPECT_EQ(Run(start), EventCode::kEnter);
    EXPECT_FALSE(backend.Cursor().visible) << start;
  }
}

// Mouse scripts after which the loop must still be waiting: an Esc then ends it.
TEST_F(EventLoopTest, MouseActionsThatAreNoClick) {
  struct Case {
    const char* name;
    std::vector<MouseReport> reports;
  };
  const Case cases[] = {
      {"press on OK, drag off, release off",
       {Pointer(12, 25, true), Pointer(12, 50, true), Pointer(12, 50, false)}},
      {"press on OK, drag along row 1, release there",
       {Pointer(12, 25, true), Pointer(1, 25, true), Pointer(1, 26, false)}},
      {"press on row 1, release on OK", {Pointer(1, 25, true), Pointer(12, 25, false)}},
      {"press and release on row 1", {Pointer(1, 25, true), Pointer(1, 25, false)}},
      {"right button on OK", {MouseReport{12, 25, false, true}, MouseReport{12, 25, false, false}}},
  };
  const TextBuffer before = console.Cells();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PushMice(c.reports);
    backend.PushKey(kEsc);
    EXPECT_EQ(Run(), EventCode::kEscape);
    EXPECT_EQ(ws.QueryWindowEvent(EventQuery::kButton), 0);
    EXPECT_EQ(ws.ButtonState(1), ButtonLook::kDefault);
    EXPECT_EQ(ws.ButtonState(2), ButtonLook::kNormal);
    EXPECT_EQ(console.Cells(), before);
  }
}

TEST_F(EventLoopTest, APressAndReleaseBetweenTwoPollsIsNotSeen) {
  backend.PushMouseBurst({Pointer(12, 25, true), Pointer(12, 25, false)});
  backend.PushKey(kEsc);
  EXPECT_EQ(Run(), EventCode::kEscape);
}

// A button held down before the run (the loop's first poll finds it down) is the button's
// state: the button under it looks pressed at once, and its release is a click.
TEST_F(EventLoopTest, AButtonHeldFromBeforeTheRunPressesAndClicks) {
  backend.PushMouse(Pointer(12, 26, true));
  backend.TakeMouse();
  EXPECT_THROW(ws.WindowEventLoop(1), ScriptExhausted);
  EXPECT_EQ(Colours(12, 12, 24, 43), "PPPPPPGGGGYYYYYYYYYY  G=17 Y=1E P=61\n");
  ws.SetButtonState(1, ButtonLook::kDefault);

  struct Case {
    const char* name;
    MouseReport heldBefore;
    std::vector<MouseReport> reports;  // from the loop's first poll on (a poll that finds the
                                       // state unchanged reads on, so the first one moves)
    int button;
  };
  const Case cases[] = {
      {"held on OK, released there",
       Pointer(12, 26, true),
       {Pointer(12, 27, true), Pointer(12, 27, false)},
       1},
      {"held off every button, moved onto Cancel, released",
       Pointer(20, 30, true),
       {Pointer(12, 40, true), Pointer(12, 40, false)},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.PushMouse(c.heldBefore);
    backend.TakeMouse();
    PushMice(c.reports);
    EXPECT_EQ(Run(), EventCode::kButton);
    EXPECT_EQ(ws.QueryWindowEvent(EventQuery::kButton), c.button);
    EXPECT_EQ(ws.ButtonState(1), ButtonLook::kDefault);
    EXPECT_EQ(ws.ButtonState(2), ButtonLook::kNormal);
  }
}

// The first key typed while the left button is held is read in the pass of the release, where a
// key of the table replaces the click; the keys after it are gone, not replayed later.
TEST_F(EventLoopTest, TheFirstKeyTypedWhileAButtonIsHeldIsReadAtTheRelease) {
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    MouseReport release;
    EventCode code;
    int button;  // the latch's button: the click's, also when a key replaced its code
  };
  const Case cases[] = {
      {"Enter on a held OK", {"\r"}, Pointer(12, 26, false), EventCode::kEnter, 1},
      {"Esc, Esc, Space, released on Cancel",
       {kEsc, kEsc, " "},
       Pointer(12, 40, false),
       EventCode::kEscape,
       2},
      {"a letter, then Enter, released on Cancel",
       {"a", "\r"},
       Pointer(12, 40, false),
       EventCode::kButton,
       2},
      {"Tab, released on no button", {"\t"}, Pointer(14, 50, false), EventCode::kTab, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.PushMouse(Pointer(12, 26, true));
    backend.PushKeys(c.keys);
    backend.PushMouse(Pointer(c.release.row, c.release.col, true));
    backend.PushMouse(c.release);
    EXPECT_EQ(Run(), c.code);
    EXPECT_EQ(ws.QueryWindowEvent(EventQuery::kButton), c.button);
    EXPECT_TRUE(backend.ScriptEmpty());
    EXPECT_EQ(console.PollKey(), "");
  }
}

TEST_F(EventLoopTest, TheReleasePositionDecidesTheClick) {
  struct Case {
    const char* name;
    std::vector<MouseReport> reports;
    int button;
  };
  const Case cases[] = {
      {"click on OK", {Pointer(12, 24, true), Pointer(12, 29, false)}, 1},
      {"press off, drag onto Cancel, release",
       {Pointer(12, 31, true), Pointer(12, 34, true), Pointer(12, 43, false)},
       2},
      {"press on OK, drag to Cancel, release",
       {Pointer(12, 25, true), Pointer(12, 40, true), Pointer(12, 40, false)},
       2},
      {"press on OK, up to row 1 and back, release",
       {Pointer(12, 25, true), Pointer(1, 25, true), Pointer(12, 26, true), Pointer(12, 26, false)},
       1},
  };
  const TextBuffer before = console.Cells();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PushMice(c.reports);
    EXPECT_EQ(Run(), EventCode::kButton);
    EXPECT_EQ(ws.QueryWindowEvent(EventQuery::kButton), c.button);
    EXPECT_EQ(ws.ButtonState(1), ButtonLook::kDefault);  // both put back to their earlier states
    EXPECT_EQ(ws.ButtonState(2), ButtonLook::kNormal);
    EXPECT_EQ(console.Cells(), before);
    EXPECT_TRUE(backend.ScriptEmpty());
  }
}

// The loop is stopped by the empty script while the left button is still held, so the screen
// shows the pressed look.
TEST_F(EventLoopTest, AHeldButtonLooksPressedAndTheOneLeftGetsItsLookBack) {
  struct Case {
    const char* name;
    std::vector<MouseReport> reports;
    ButtonLook look1, look2;
    const char* attrs;  // row 12, columns 24-43: OK, the gap, Cancel
  };
  const Case cases[] = {
      {"held on OK",
       {Pointer(12, 26, true)},
       ButtonLook::kPressed,
       ButtonLook::kNormal,
       "PPPPPPGGGGYYYYYYYYYY  G=17 Y=1E P=61\n"},
      {"held on OK, moved to Cancel",
       {Pointer(12, 26, true), Pointer(12, 43, true)},
       ButtonLook::kDefault,
       ButtonLook::kPressed,
       "WYYYYWGGGGPPPPPPPPPP  G=17 Y=1E W=1F P=61\n"},
      {"held on OK, moved off",
       {Pointer(12, 26, true), Pointer(13, 26, true)},
       ButtonLook::kDefault,
       ButtonLook::kNormal,
       "WYYYYWGGGGYYYYYYYYYY  G=17 Y=1E W=1F\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PushMice(c.reports);
    EXPECT_THROW(ws.WindowEventLoop(1), ScriptExhausted);
    EXPECT_EQ(ws.ButtonState(1), c.look1);
    EXPECT_EQ(ws.ButtonState(2), c.look2);
    EXPECT_EQ(Colours(12, 12, 24, 43), c.attrs);
    ws.SetButtonState(1, ButtonLook::kDefault);  // as the next run would find them
    ws.SetButtonState(2, ButtonLook::kNormal);
    backend.PushMouse(Pointer(20, 1, false));  // released between the runs
    backend.TakeMouse();
  }
}

TEST_F(EventLoopTest, OverlappingRegionsGoToTheEarlierButton) {
  ws.OpenButton(3, ButtonLook::kNormal, "Overlap", 3, 7);  // columns 26-36, over both others
  struct Case {
    int col, button;
  };
  for (const Case c : {Case{27, 1}, Case{31, 3}, Case{35, 2}, Case{36, 2}}) {
    backend.PushMouse(Pointer(12, c.col, true));
    backend.PushMouse(Pointer(12, c.col, false));
    EXPECT_EQ(Run(), EventCode::kButton);
    EXPECT_EQ(ws.QueryWindowEvent(EventQuery::kButton), c.button) << c.col;
  }
}

TEST_F(EventLoopTest, ButtonsOfOtherWindowsAreNotSensitive) {
  ws.OpenWindow(2, {18, 20, 20, 60},
                {.colours = {14, 1, 7, 1, 15}, .frame = FrameLine::kSingle, .modal = true});
  backend.PushMouse(Pointer(12, 25, true));
  backend.PushMouse(Pointer(12, 25, false));
  backend.PushKey(kEsc);
  EXPECT_EQ(Run(0), EventCode::kEscape);
}

TEST_F(EventLoopTest, TheLatchKeepsTheCodeAndHandsTheDetailsOnOnce) {
  backend.PushMouse(Pointer(12, 35, true));
  backend.PushMouse(Pointer(12, 35, false));
  ws.WindowEventLoop(1);
  EXPECT_EQ(ws.Latch().button, 2);
  EXPECT_EQ(Code(), EventCode::kButton);
  EXPECT_EQ(ws.Latch().button, 0);
  EXPECT_EQ(ws.QueryWindowEvent(EventQuery::kButton), 2);
  EXPECT_EQ(Code(), EventCode::kButton);
  EXPECT_EQ(ws.QueryWindowEvent(EventQuery::kButton), 0);

  // A key in the same pass as a click replaces the code but keeps the button.
  backend.PushMouse(Pointer(12, 25, true));
  backend.PushMouse(Pointer(12, 25, false));
  backend.PushKey(" ");
  ws.WindowEventLoop(1);
  EXPECT_EQ(Code(), EventCode::kSpace);
  EXPECT_EQ(ws.QueryWindowEvent(EventQuery::kButton), 1);
}

TEST_F(EventLoopTest, WithoutAWindowTheLoopReturnsAtOnce) {
  ws.CloseWindow(0);
  backend.PushKey("\r");
  const EventRecord latch = ws.Latch();
  ws.WindowEventLoop(1);
  EXPECT_FALSE(backend.ScriptEmpty());
  EXPECT_EQ(ws.Latch().code, latch.code);
}

}  // namespace
}  // namespace myolex::testing
