// The window event loop: waits for one click on a button of the active window or one key of
// the event table, and records it in the event latch.
#include <string>
#include <string_view>

#include "window/window.h"

namespace myolex {

namespace {

constexpr int kRegionButton = 1;
constexpr int kPressedState = 3;

// The key strings of the event table and their codes.
struct KeyEvent {
  std::string_view key;
  std::int16_t code;
};
constexpr KeyEvent kKeyEvents[] = {
    {"\r", EnterKey},
    {"\t", TabKey},
    {std::string_view("\0\x0F", 2), BackTabKey},
    {"\x1B", EscapeKey},
    {std::string_view("\0H", 2), UpKey},
    {std::string_view("\0P", 2), DownKey},
    {std::string_view("\0K", 2), LeftKey},
    {std::string_view("\0M", 2), RightKey},
    {" ", SpaceKey},
    {std::string_view("\0G", 2), HomeKey},
    {std::string_view("\0O", 2), EndKey},
    {std::string_view("\0I", 2), PageUpKey},
    {std::string_view("\0Q", 2), PageDownKey},
};

}  // namespace

void RegionTable::Append(const HitRegion& region) {
  if (count >= kMaxRegions) return;
  entries[++count] = region;
}

int RegionTable::Find(int row, int col) const {
  for (int i = 1; i <= count; ++i) {
    const HitRegion& r = entries[i];
    if (r.top <= row && row <= r.bottom && r.left <= col && col <= r.right) return i;
  }
  return 0;
}

void WindowSystem::ShowCursorAt(int row, int col) {
  if (row != 0 && col != 0) {
    console_.MoveCursor(row, col, 1);
  } else {
    console_.MoveCursor(std::nullopt, std::nullopt, 0);
  }
}

// Runs passes of a mouse step and a keyboard step until a button of the active window has been
// clicked or a key of the event table pressed. start_button is the focused button (the text
// cursor rests on its second cell), 0 for none; start_edit_field is unused.
void WindowSystem::WindowEventLoop(int start_button, int start_edit_field) {
  (void)start_edit_field;
  if (!HasActiveWindow()) return;
  LoopRun run;
  run.window = ActiveWindow;
  const WindowRecord& w = WindowTable[run.window];

  const int home = start_button > 0 ? LookupButton(start_button) : 0;
  if (home != 0) {
    run.homeRow = w.top + ButtonTable[home].top - 1;
    run.homeCol = w.left + ButtonTable[home].left;
  }
  run.useRow = run.homeRow;
  run.useCol = run.homeCol;

  for (int i = 1; i <= ButtonCount_; ++i) {
    const ButtonRecord& b = ButtonTable[i];
    if (b.window != run.window) continue;
    const int len = static_cast<int>(TrimRight(b.caption).size());
    HitRegion region;
    region.top = region.bottom = static_cast<std::int16_t>(ButtonRow(i));
    region.left = static_cast<std::int16_t>(ButtonCol(i));
    region.right = static_cast<std::int16_t>(region.left + len + 3);
    region.kind = kRegionButton;
    region.id = b.handle;
    region.subtype = b.kind;
    run.press.Append(region);
    run.release.Append(region);
  }
  ShowCursorAt(run.useRow, run.useCol);

  // The loop answers only presses made while it runs: a click made while nothing read the
  // mouse, or a button still held from before, is not this dialog's.
  mouse_.ForgetPresses();
  while (!run.done) {
    MouseStep(run);
    KeyboardStep(run);
  }
  console_.MoveCursor(std::nullopt, std::nullopt, 0);
}

// Reads the mouse; while the left button is held (away from row 1) shows the button under the
// pointer pressed and drops the keys typed meanwhile, and on a release over a button records
// ButtonEvent.
void WindowSystem::MouseStep(LoopRun& run) {
  std::int16_t row = 0, col = 0, left = 0, right = 0;
  mouse_.ReadMouse(row, col, left, right);
  if (left) {
    while (row != 1 && left && !run.done) {
      const int hit = run.press.Find(row, col);
      if (hit != 0) {
        PressRegion(run, run.press.entries[hit]);
      } else {
        RestorePressedLook(run);
      }
      mouse_.ReadMouse(row, col, left, right);
      // Keys typed while the button is held are not kept for a burst after its release.
      if (left) console_.DropKeys();
    }
    if (row != 1 && !left && !run.done) {
      const int hit = run.release.Find(row, col);
      if (hit != 0) {
        EventLatch.code = ButtonEvent;
        EventLatch.button = run.release.entries[hit].id;
        run.done = true;
      }
    }
    // Also when the held pointer reached row 1: a button is never left in its pressed look.
    RestorePressedLook(run);
  }
  run.useRow = run.homeRow;
  run.useCol = run.homeCol;
  ShowCursorAt(run.useRow, run.useCol);
}

// Shows the button of region pressed (state 3), putting back the look of another one shown
// pressed before it.
void WindowSystem::PressRegion(LoopRun& run, const HitRegion& region) {
  if (region.subtype != 1) return;
  if (!run.pressed || run.pressedButton != region.id) {
    if (run.pressed) SetButtonState(run.pressedButton, run.savedState);
    run.savedState = ButtonState(region.id);
    run.pressed = true;
    run.pressedButton = region.id;
    SetButtonState(region.id, kPressedState);
  }
  run.useRow = region.top;
  run.useCol = region.left + 1;
  ShowCursorAt(run.useRow, run.useCol);
}

// Puts the earlier state of the button shown pressed back, if there is one.
void WindowSystem::RestorePressedLook(LoopRun& run) {
  if (!run.pressed) return;
  SetButtonState(run.pressedButton, run.savedState);
  run.pressed = false;
  ShowCursorAt(run.useRow, run.useCol);
}

// Reads one key; a key of the event table is recorded, every other key is dropped.
void WindowSystem::KeyboardStep(LoopRun& run) {
  const std::string key = console_.PollKey();
  if (key.empty()) return;
  for (const KeyEvent& e : kKeyEvents) {
    if (key == e.key) {
      EventLatch.code = e.code;
      run.done = true;
      return;
    }
  }
}

// Selector 0: the latched event code, moving the latch's details into LastEvent; the other
// selectors read the details of that event.
int WindowSystem::QueryWindowEvent(int selector) {
  switch (selector) {
    case 0: {
      const std::int16_t lastCode = LastEvent.code;
      LastEvent = EventLatch;
      LastEvent.code = lastCode;
      const std::int16_t code = EventLatch.code;
      EventLatch = EventRecord{};
      EventLatch.code = code;
      return code;
    }
    case 1:
      return LastEvent.button;
    case 2:
      return LastEvent.edit_field;
    case 3:
      return LastEvent.other_window;
    case 17:
      return LastEvent.area_row;
    case 18:
      return LastEvent.area_col;
    case 19:
      return LastEvent.scroll_position;
    default:
      return 0;
  }
}

}  // namespace myolex
