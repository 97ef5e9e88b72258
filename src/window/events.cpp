// The window event loop: waits for one click on a button of the active window or one key of
// the event table, and records it in the event latch.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "window/window.h"

namespace myolex {

namespace {

// The key strings of the event table and their codes.
struct KeyEvent {
  std::string_view key;
  EventCode code;
};
constexpr KeyEvent kKeyEvents[] = {
    {"\r", EventCode::kEnter},
    {"\t", EventCode::kTab},
    {std::string_view("\0\x0F", 2), EventCode::kBackTab},
    {"\x1B", EventCode::kEscape},
    {std::string_view("\0H", 2), EventCode::kUp},
    {std::string_view("\0P", 2), EventCode::kDown},
    {std::string_view("\0K", 2), EventCode::kLeft},
    {std::string_view("\0M", 2), EventCode::kRight},
    {" ", EventCode::kSpace},
    {std::string_view("\0G", 2), EventCode::kHome},
    {std::string_view("\0O", 2), EventCode::kEnd},
    {std::string_view("\0I", 2), EventCode::kPageUp},
    {std::string_view("\0Q", 2), EventCode::kPageDown},
};

// One mouse-sensitive rectangle of the event loop: a button's "< caption >" on the screen.
struct HitRegion {
  CellRect area;
  int button = 0;  // the button's handle
};

// The regions of one run of the event loop, at most kMaxRegions of them.
class RegionTable {
 public:
  // Appends a region; a table that is full takes no more.
  void Append(const HitRegion& region) {
    if (count_ < kMaxRegions) entries_[count_++] = region;
  }
  // The first region holding (row, col), or none.
  const HitRegion* Find(int row, int col) const {
    for (int i = 0; i < count_; ++i) {
      const CellRect& a = entries_[i].area;
      if (a.top <= row && row <= a.bottom && a.left <= col && col <= a.right) return &entries_[i];
    }
    return nullptr;
  }

 private:
  static constexpr int kMaxRegions = 20;
  std::array<HitRegion, kMaxRegions> entries_{};
  int count_ = 0;
};

}  // namespace

// One run of the event loop: passes of a mouse step and a keyboard step until a button of the
// window has been clicked or a key of the event table pressed.
class EventLoop {
 public:
  EventLoop(WindowSystem& ws, int startButton);
  void Run();

 private:
  void MouseStep();
  void KeyboardStep();
  void PressRegion(const HitRegion& region);
  void RestorePressedLook();

  WindowSystem& ws_;
  int homeRow_ = 0, homeCol_ = 0;  // the focused button's second cell, (0, 0) for none
  int useRow_ = 0, useCol_ = 0;    // the cursor position in use
  bool pressed_ = false;
  int pressedButton_ = 0;                     // handle of the button shown pressed
  ButtonLook savedLook_ = ButtonLook::kNone;  // its look before it was shown pressed
  bool done_ = false;
  RegionTable press_, release_;
};

EventLoop::EventLoop(WindowSystem& ws, int startButton) : ws_(ws) {
  const int window = ws_.active_;
  const int home = startButton > 0 ? ws_.LookupButton(startButton) : 0;
  if (home != 0) {
    const WindowSystem::PlacedButton p = ws_.Place(home);
    homeRow_ = p.row;
    homeCol_ = p.col + 1;
  }
  useRow_ = homeRow_;
  useCol_ = homeCol_;

  for (int i = 1; i <= ws_.buttonCount_; ++i) {
    if (ws_.buttons_[i].window != window) continue;
    const WindowSystem::PlacedButton p = ws_.Place(i);
    const int len = static_cast<int>(TrimRight(p.button.caption).size());
    const HitRegion region{{p.row, p.col, p.row, p.col + len + 3}, p.button.handle};
    press_.Append(region);
    release_.Append(region);
  }
}

void EventLoop::Run() {
  ws_.ShowCursorAt(useRow_, useCol_);
  // A click made and released while nothing read the mouse is not this dialog's; a button
  // still held from before is the button's state: it presses and clicks here.
  ws_.mouse_.ForgetPresses();
  while (!done_) {
    MouseStep();
    KeyboardStep();
  }
  ws_.console_.MoveCursor(std::nullopt, std::nullopt, 0);
}

// Reads the mouse; while the left button is held (away from row 1) shows the button under the
// pointer pressed and keeps only the first key typed meanwhile, for this pass's keyboard step,
// and on a release over a button records a button event.
void EventLoop::MouseStep() {
  std::int16_t row = 0, col = 0, left = 0, right = 0;
  ws_.mouse_.ReadMouse(row, col, left, right);
  if (left) {
    while (row != 1 && left && !done_) {
      if (const HitRegion* hit = press_.Find(row, col)) {
        PressRegion(*hit);
      } else {
        RestorePressedLook();
      }
      ws_.mouse_.ReadMouse(row, col, left, right);
      // A key typed while the button is held is read in the pass that ends the hold; the keys
      // after it are not kept for a burst after the release.
      if (left) ws_.console_.KeepFirstKey();
    }
    if (row != 1 && !left && !done_) {
      if (const HitRegion* hit = release_.Find(row, col)) {
        ws_.latch_.code = EventCode::kButton;
        ws_.latch_.button = hit->button;
        done_ = true;
      }
    }
    // Also when the held pointer reached row 1: a button is never left in its pressed look.
    RestorePressedLook();
  }
  useRow_ = homeRow_;
  useCol_ = homeCol_;
  ws_.ShowCursorAt(useRow_, useCol_);
}

// Shows the button of region pressed, putting back the look of another one shown pressed
// before it.
void EventLoop::PressRegion(const HitRegion& region) {
  if (!pressed_ || pressedButton_ != region.button) {
    if (pressed_) ws_.SetButtonState(pressedButton_, savedLook_);
    savedLook_ = ws_.ButtonState(region.button);
    pressed_ = true;
    pressedButton_ = region.button;
    ws_.SetButtonState(region.button, ButtonLook::kPressed);
  }
  useRow_ = region.area.top;
  useCol_ = region.area.left + 1;
  ws_.ShowCursorAt(useRow_, useCol_);
}

// Puts the earlier look of the button shown pressed back, if there is one.
void EventLoop::RestorePressedLook() {
  if (!pressed_) return;
  ws_.SetButtonState(pressedButton_, savedLook_);
  pressed_ = false;
  ws_.ShowCursorAt(useRow_, useCol_);
}

// Reads one key; a key of the event table is recorded, every other key is dropped.
void EventLoop::KeyboardStep() {
  const std::string key = ws_.console_.PollKey();
  if (key.empty()) return;
  for (const KeyEvent& e : kKeyEvents) {
    if (key == e.key) {
      ws_.latch_.code = e.code;
      done_ = true;
      return;
    }
  }
}

void WindowSystem::ShowCursorAt(int row, int col) {
  if (row != 0 && col != 0) {
    console_.MoveCursor(row, col, 1);
  } else {
    console_.MoveCursor(std::nullopt, std::nullopt, 0);
  }
}

// Runs the event loop on the active window. startButton is the focused button (the text cursor
// rests on its second cell), 0 for none.
void WindowSystem::WindowEventLoop(int startButton) {
  if (!HasActiveWindow()) return;
  EventLoop(*this, startButton).Run();
}

// Code: the latched event code, handing the latched button on to the Button query; Button:
// the button of the event last handed on.
int WindowSystem::QueryWindowEvent(EventQuery query) {
  switch (query) {
    case EventQuery::kCode:
      lastButton_ = latch_.button;
      latch_.button = 0;
      return static_cast<int>(latch_.code);
    case EventQuery::kButton:
      return lastButton_;
  }
  return 0;
}

}  // namespace myolex
