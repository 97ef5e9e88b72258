// Buttons: one packed table shared by all windows; every operation works on the buttons of
// the active window. Button rows and columns are relative to the owning window's interior.
#include <algorithm>
#include <string>

#include "console/exit.h"
#include "window/window.h"

namespace myolex {

namespace {

constexpr int kPushButton = 1, kCheckBox = 2, kOptionButton = 3, kVerticalBar = 6,
              kHorizontalBar = 7;
constexpr char kBarTrack = '\xB0', kBarThumb = '\xDB';
constexpr char kArrowUp = '\x18', kArrowDown = '\x19', kArrowRight = '\x1A', kArrowLeft = '\x1B';
constexpr ExitStatus kFatalStatus = ExitStatus::WindowFault;

// The caption without its trailing blanks.
std::string_view Caption(const ButtonRecord& b) {
  return TrimRight(b.caption);
}

// True for the kind and state combinations a button may be opened with.
bool ValidKindAndState(int kind, int state) {
  if (kind == kPushButton) return state >= 1 && state <= 3;
  if (kind == kCheckBox || kind == kOptionButton) return state == 1 || state == 2;
  return kind >= 4 && kind <= 7;
}

}  // namespace

int WindowSystem::ButtonRow(int i) const {
  return WindowTable[ButtonTable[i].window].top + ButtonTable[i].top - 1;
}

int WindowSystem::ButtonCol(int i) const {
  return WindowTable[ButtonTable[i].window].left + ButtonTable[i].left - 1;
}

int WindowSystem::LookupButton(int handle) const {
  if (!HasActiveWindow()) return 0;
  for (int i = 1; i <= ButtonCount_; ++i) {
    if (ButtonTable[i].handle == handle && ButtonTable[i].window == ActiveWindow) return i;
  }
  return 0;
}

int WindowSystem::ButtonState(int handle) const {
  const int i = LookupButton(handle);
  return i == 0 ? 0 : ButtonTable[i].state;
}

// Opens a button in the active window at the relative cell (top, left) and draws it; a button
// of the window with the same handle is replaced. Throws FatalError for a button of kinds 1-5
// on a sizable window, for a kind or state outside the known combinations and for a full table.
void WindowSystem::OpenButton(int handle, int state, std::string_view caption, int top, int left,
                              int bottom, int right, int kind) {
  if (!HasActiveWindow()) return;
  if (kind >= 1 && kind <= 5 && FrameStringFor(WindowTable[ActiveWindow].frame_code)[8] == '+') {
    throw FatalError("Cannot open button on window that can be re-sized!", kFatalStatus);
  }
  if (!ValidKindAndState(kind, state)) {
    throw FatalError("Cannot open button of kind " + std::to_string(kind) + " in state " +
                         std::to_string(state) + "!",
                     kFatalStatus);
  }
  if (kind == kVerticalBar) state = std::min(std::max(state, 1), bottom - top - 1);
  if (kind == kHorizontalBar) state = std::min(std::max(state, 1), right - left - 1);
  CloseButton(handle);
  if (ButtonCount_ >= kMaxButtons) {
    throw FatalError("Cannot open more than 50 buttons!", kFatalStatus);
  }
  ++ButtonCount_;
  ButtonRecord& b = ButtonTable[ButtonCount_];
  b.top = static_cast<std::int16_t>(top);
  b.left = static_cast<std::int16_t>(left);
  b.bottom = static_cast<std::int16_t>(bottom);
  b.right = static_cast<std::int16_t>(right);
  b.caption.assign(caption.substr(0, 30));
  b.caption.resize(30, ' ');
  b.state = static_cast<std::int16_t>(state);
  b.handle = static_cast<std::int16_t>(handle);
  b.kind = static_cast<std::int16_t>(kind);
  b.window = static_cast<std::int16_t>(ActiveWindow);
  DrawButton(handle);
}

// Draws a button of the active window as its kind and state say.
void WindowSystem::DrawButton(int handle) {
  const int i = LookupButton(handle);
  if (i == 0) return;
  const ButtonRecord& b = ButtonTable[i];
  const WindowRecord& w = WindowTable[b.window];
  const int row = ButtonRow(i);
  const int col = ButtonCol(i);
  const std::string_view c = Caption(b);
  console_.MoveCursor(row, col);
  PointerHidden hidden(mouse_);
  auto print = [this](int fore, int back, std::string_view text) {
    console_.SetColours(fore, back);
    console_.PrintText(text);
  };
  ScreenLine text;
  switch (b.kind) {
    case kPushButton:
      if (b.state == 1)
        print(w.text_fore, w.text_back, text.Append("< ").Append(c).Append(" >").View());
      if (b.state == 3)
        print(w.text_back, w.text_fore, text.Append("< ").Append(c).Append(" >").View());
      if (b.state == 2) {
        print(w.highlight_fore, w.text_back, "<");
        print(w.text_fore, w.text_back, text.Append(" ").Append(c).Append(" ").View());
        print(w.highlight_fore, w.text_back, ">");
      }
      break;
    case kCheckBox:
    case kOptionButton:
      if (b.state == 1 || b.state == 2) {
        if (b.kind == kCheckBox) text.Append(b.state == 2 ? "[X] " : "[ ] ");
        if (b.kind == kOptionButton) text.Append(b.state == 2 ? "(\x04) " : "( ) ");
        print(w.text_fore, w.text_back, text.Append(c).View());
      }
      break;
    case 4:
    case 5:
      break;
    case kVerticalBar: {
      console_.SetColours(0, 7);
      const int cells = b.bottom - b.top - 1;
      for (int k = 0; k <= cells + 1; ++k) {
        const char ch = k == 0           ? kArrowUp
                        : k == cells + 1 ? kArrowDown
                        : k == b.state   ? kBarThumb
                                         : kBarTrack;
        console_.MoveCursor(row + k, col);
        console_.PrintText(std::string_view(&ch, 1));
      }
      break;
    }
    case kHorizontalBar: {
      const int cells = b.right - b.left - 1;
      text.Append(1, kArrowLeft);
      for (int k = 1; k <= cells; ++k) text.Append(1, k == b.state ? kBarThumb : kBarTrack);
      text.Append(1, kArrowRight);
      print(0, 7, text.View());
      break;
    }
    default:
      console_.PrintText("Error in Button Parameter");
      break;
  }
}

// Changes a button's state when its kind allows that state, then redraws it.
void WindowSystem::SetButtonState(int handle, int state) {
  const int i = LookupButton(handle);
  if (i != 0) {
    ButtonRecord& b = ButtonTable[i];
    switch (b.kind) {
      case kPushButton:
        if (state >= 1 && state <= 3) b.state = static_cast<std::int16_t>(state);
        break;
      case kCheckBox:
      case kOptionButton:
        if (state == 1 || state == 2) b.state = static_cast<std::int16_t>(state);
        break;
      case kVerticalBar:
        // DrawButton below redraws the whole bar, old thumb cell included.
        if (state >= 1 && state <= b.bottom - b.top - 1) b.state = static_cast<std::int16_t>(state);
        break;
      case kHorizontalBar:
        if (state >= 1 && state <= b.right - b.left - 1) b.state = static_cast<std::int16_t>(state);
        break;
      default:
        break;
    }
  }
  DrawButton(handle);
}

// Erases and removes a button of the active window; 0 closes all of the window's buttons.
void WindowSystem::CloseButton(int handle) {
  if (!HasActiveWindow()) return;
  if (handle == 0) {
    for (int i = ButtonCount_; i >= 1; --i) {
      if (ButtonTable[i].window == ActiveWindow) CloseButton(ButtonTable[i].handle);
    }
    return;
  }
  const int i = LookupButton(handle);
  if (i == 0) return;
  {
    const ButtonRecord& b = ButtonTable[i];
    const WindowRecord& w = WindowTable[b.window];
    const int row = ButtonRow(i);
    const int col = ButtonCol(i);
    PointerHidden hidden(mouse_);
    console_.SetColours(w.window_fore, w.window_back);
    if (b.kind >= kPushButton && b.kind <= kOptionButton) {
      console_.MoveCursor(row, col);
      console_.PrintText(ScreenLine().Append(Caption(b).size() + 4, ' ').View());
    } else if (b.kind == kVerticalBar) {
      for (int k = 0; k <= b.bottom - b.top; ++k) {
        console_.MoveCursor(row + k, col);
        console_.PrintText(" ");
      }
    } else if (b.kind == kHorizontalBar) {
      console_.MoveCursor(row, col);
      console_.PrintText(
          ScreenLine().Append(static_cast<std::size_t>(b.right - b.left + 1), ' ').View());
    }
  }
  for (int j = i; j < ButtonCount_; ++j) ButtonTable[j] = ButtonTable[j + 1];
  ButtonRecord& last = ButtonTable[ButtonCount_];
  last.handle = last.window = -1;
  last.caption.assign(30, ' ');
  last.state = last.top = last.left = last.bottom = last.right = last.kind = 0;
  --ButtonCount_;
}

}  // namespace myolex
