// Push buttons: one packed table shared by all windows; every operation works on the buttons
// of the active window. Button rows and columns are relative to the owning window's interior.
#include <string>

#include "console/exit.h"
#include "window/window.h"

namespace myolex {

namespace {

constexpr ExitStatus kFatalStatus = ExitStatus::kWindowFault;
// The kind number a refused look names in its message: push buttons are the one kind there is.
constexpr int kPushButtonKind = 1;

// The caption without its trailing blanks.
std::string_view Caption(const ButtonRecord& b) {
  return TrimRight(b.caption);
}

bool KnownLook(ButtonLook look) {
  return look == ButtonLook::kNormal || look == ButtonLook::kDefault ||
         look == ButtonLook::kPressed;
}

}  // namespace

WindowSystem::PlacedButton WindowSystem::Place(int i) {
  ButtonRecord& b = buttons_[i];
  const WindowRecord& w = windows_[b.window];
  return {b, w, w.interior.top + b.row - 1, w.interior.left + b.col - 1};
}

int WindowSystem::LookupButton(int handle) const {
  if (!HasActiveWindow()) return 0;
  for (int i = 1; i <= buttonCount_; ++i) {
    if (buttons_[i].handle == handle && buttons_[i].window == active_) return i;
  }
  return 0;
}

ButtonLook WindowSystem::ButtonState(int handle) const {
  const int i = LookupButton(handle);
  return i == 0 ? ButtonLook::kNone : buttons_[i].look;
}

// Opens a button in the active window at the relative cell (row, col) and draws it; a button
// of the window with the same handle is replaced. Throws FatalError on a sizable window, for a
// look that is not one of the three and for a full table.
void WindowSystem::OpenButton(int handle, ButtonLook look, std::string_view caption, int row,
                              int col) {
  if (!HasActiveWindow()) return;
  if (FrameStringFor(windows_[active_].frameCode)[8] == '+') {
    throw FatalError("Cannot open button on window that can be re-sized!", kFatalStatus);
  }
  if (!KnownLook(look)) {
    throw FatalError("Cannot open button of kind " + std::to_string(kPushButtonKind) +
                         " in state " + std::to_string(static_cast<int>(look)) + "!",
                     kFatalStatus);
  }
  CloseButton(handle);
  if (buttonCount_ >= kMaxButtons) {
    throw FatalError("Cannot open more than 50 buttons!", kFatalStatus);
  }
  ++buttonCount_;
  ButtonRecord& b = buttons_[buttonCount_];
  b.row = row;
  b.col = col;
  b.caption.assign(caption.substr(0, 30));
  b.caption.resize(30, ' ');
  b.look = look;
  b.handle = handle;
  b.window = active_;
  DrawButton(handle);
}

// Draws a button of the active window in its look: "< caption >" in the text colours, reversed
// when pressed, with the brackets in the highlight colour for the default button.
void WindowSystem::DrawButton(int handle) {
  const int i = LookupButton(handle);
  if (i == 0) return;
  const PlacedButton p = Place(i);
  const WindowColours& colours = p.window.colours;
  const std::string_view c = Caption(p.button);
  console_.MoveCursor(p.row, p.col);
  PointerHidden hidden(mouse_);
  auto print = [this](int fore, int back, std::string_view text) {
    console_.SetColours(fore, back);
    console_.PrintText(text);
  };
  ScreenLine text;
  switch (p.button.look) {
    case ButtonLook::kNormal:
      print(colours.textFore, colours.textBack, text.Append("< ").Append(c).Append(" >").View());
      break;
    case ButtonLook::kPressed:
      print(colours.textBack, colours.textFore, text.Append("< ").Append(c).Append(" >").View());
      break;
    case ButtonLook::kDefault:
      print(colours.highlightFore, colours.textBack, "<");
      print(colours.textFore, colours.textBack, text.Append(" ").Append(c).Append(" ").View());
      print(colours.highlightFore, colours.textBack, ">");
      break;
    case ButtonLook::kNone:
      break;
  }
}

// Changes a button's look when it is one of the three, then redraws it.
void WindowSystem::SetButtonState(int handle, ButtonLook look) {
  const int i = LookupButton(handle);
  if (i != 0 && KnownLook(look)) buttons_[i].look = look;
  DrawButton(handle);
}

// Erases and removes a button of the active window; 0 closes all of the window's buttons.
void WindowSystem::CloseButton(int handle) {
  if (!HasActiveWindow()) return;
  if (handle == 0) {
    for (int i = buttonCount_; i >= 1; --i) {
      if (buttons_[i].window == active_) CloseButton(buttons_[i].handle);
    }
    return;
  }
  const int i = LookupButton(handle);
  if (i == 0) return;
  {
    const PlacedButton p = Place(i);
    PointerHidden hidden(mouse_);
    console_.SetColours(p.window.colours.frameFore, p.window.colours.frameBack);
    console_.MoveCursor(p.row, p.col);
    console_.PrintText(ScreenLine().Append(Caption(p.button).size() + 4, ' ').View());
  }
  for (int j = i; j < buttonCount_; ++j) buttons_[j] = buttons_[j + 1];
  buttons_[buttonCount_] = ButtonRecord{};
  --buttonCount_;
}

}  // namespace myolex
