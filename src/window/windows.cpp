// Windows: the window table, the stacking order, saved backgrounds, shadows, titles,
// separators and centred printing. The window manager keeps no model of what a window shows,
// only copies of screen cells.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "window/window.h"

namespace myolex {

namespace {

constexpr std::uint8_t kShadowAttribute = 8;  // dark grey on black
constexpr char kHorizontalLine = '\xC4';      // the separator of a window without a line frame

// The window frame strings, by the absolute value of the frame code (CP437): frame set
// (9 characters), separator ends and middle (3), "S" (shadow) and "T" (title).
constexpr const char* kFrameStrings[24] = {
    "            ST",                                   // 0: none
    " \xB0          ST",                                // 1: movable
    "=           ST",                                   // 2: closable
    "=\xB0          ST",                                // 3: movable, closable
    "        +   ST",                                   // 4: sizable
    " \xB0      +   ST",                                // 5: movable, sizable
    "=       +   ST",                                   // 6: closable, sizable
    "=\xB0      +   ST",                                // 7: movable, closable, sizable
    "\xDA\xC4\xBF\xB3 \xB3\xC0\xC4\xD9\xC3\xC4\xB4ST",  // 8: single line
    "\xDA\xB0\xBF\xB3 \xB3\xC0\xC4\xD9\xC3\xC4\xB4ST",  // 9: single, movable
    "=\xC4\xBF\xB3 \xB3\xC0\xC4\xD9\xC3\xC4\xB4ST",     // 10: single, closable
    "=\xB0\xBF\xB3 \xB3\xC0\xC4\xD9\xC3\xC4\xB4ST",     // 11: single, movable, closable
    "\xDA\xC4\xBF\xB3 \xB3\xC0\xC4+\xC3\xC4\xB4ST",     // 12: single, sizable
    "\xDA\xB0\xBF\xB3 \xB3\xC0\xC4+\xC3\xC4\xB4ST",     // 13: single, movable, sizable
    "=\xC4\xBF\xB3 \xB3\xC0\xC4+\xC3\xC4\xB4ST",        // 14: single, closable, sizable
    "=\xB0\xBF\xB3 \xB3\xC0\xC4+\xC3\xC4\xB4ST",        // 15: single, all three
    "\xC9\xCD\xBB\xBA \xBA\xC8\xCD\xBC\xCC\xCD\xB9ST",  // 16: double line
    "\xC9\xB0\xBB\xBA \xBA\xC8\xCD\xBC\xCC\xCD\xB9ST",  // 17: double, movable
    "=\xCD\xBB\xBA \xBA\xC8\xCD\xBC\xCC\xCD\xB9ST",     // 18: double, closable
    "=\xB0\xBB\xBA \xBA\xC8\xCD\xBC\xCC\xCD\xB9ST",     // 19: double, movable, closable
    "\xC9\xCD\xBB\xBA \xBA\xC8\xCD+\xCC\xCD\xB9ST",     // 20: double, sizable
    "\xC9\xB0\xBB\xBA \xBA\xC8\xCD+\xCC\xCD\xB9ST",     // 21: double, movable, sizable
    "=\xCD\xBB\xBA \xBA\xC8\xCD+\xCC\xCD\xB9ST",        // 22: double, closable, sizable
    "=\xB0\xBB\xBA \xBA\xC8\xCD+\xCC\xCD\xB9ST",        // 23: double, all three
};

// The rectangle of a window's frame around its interior.
CellRect Outer(const CellRect& interior) {
  return {interior.top - 1, interior.left - 1, interior.bottom + 1, interior.right + 1};
}

// The nearest integer to twice / 2, halves going to the even integer.
int HalfToEven(int twice) {
  const int down = twice >= 0 ? twice / 2 : -((1 - twice) / 2);  // floor(twice / 2)
  if (twice % 2 == 0 || down % 2 == 0) return down;
  return down + 1;
}

}  // namespace

WindowSystem::WindowSystem(Console& console, Mouse& mouse) : console_(console), mouse_(mouse) {
  InitWindows();
}

// Frees every window and button entry; no window is active afterwards.
void WindowSystem::InitWindows() {
  active_ = -1;
  depth_ = 0;
  buttonCount_ = 0;
  for (int h = 1; h <= kMaxWindows; ++h) {
    windows_[h] = WindowRecord{};
    stack_[h] = -1;
    underSlot_[h].clear();
    imageSlot_[h].clear();
  }
  for (int i = 1; i <= kMaxButtons; ++i) buttons_[i] = ButtonRecord{};
  rightShadow_.clear();
  bottomShadow_.clear();
}

std::string WindowSystem::FrameStringFor(int code) {
  const int a = std::abs(code);
  return kFrameStrings[a >= 1 && a <= 23 ? a : 0];
}

bool WindowSystem::FrameHas(int w, char c) const {
  return FrameStringFor(windows_[w].frameCode).find(c) != std::string::npos;
}

void WindowSystem::OpenWindow(int handle, CellRect interior, const WindowOptions& options) {
  if (!ValidHandle(handle)) return;
  if (interior.top > interior.bottom) std::swap(interior.top, interior.bottom);
  if (interior.left > interior.right) std::swap(interior.left, interior.right);
  if (interior.left < 2 || interior.top < 3 || interior.right > 79 || interior.bottom > 24) return;
  CloseWindow(handle);

  const WindowControls& controls = options.controls;
  int code = (controls.movable ? 1 : 0) + (controls.closable ? 2 : 0) + (controls.sizable ? 4 : 0) +
             (options.frame == FrameLine::kSingle ? 8 : 0) +
             (options.frame == FrameLine::kDouble ? 16 : 0);
  if (code == 0) code = 99;
  if (options.modal) code = -code;
  const std::string f = FrameStringFor(code);

  {
    PointerHidden hidden(mouse_);
    if (depth_ > 0 && FrameHas(stack_[depth_], 'S')) HideShadow();
    WindowRecord& w = windows_[handle];
    w.handle = handle;
    w.interior = interior;
    w.cursorRow = w.cursorCol = 1;
    w.colours = options.colours;
    w.frameCode = code;
    w.title.assign(options.title.substr(0, 15));
    w.title.resize(15, ' ');
    SaveUnder(handle);
    FrameBox(console_, mouse_, Outer(interior), w.colours.frameFore, w.colours.frameBack, f, true);
  }
  active_ = handle;
  ++depth_;
  stack_[depth_] = handle;
  DrawTitle();
  if (f.find('S') != std::string::npos) CastShadow();
}

// Closes window handle, giving back the screen under it; 0 closes all windows, top first.
void WindowSystem::CloseWindow(int handle) {
  if (handle == 0) {
    for (int i = depth_; i >= 1; --i) CloseWindow(stack_[i]);
    return;
  }
  if (!ValidHandle(handle) || windows_[handle].handle == -1) return;
  RaiseWindow(handle);
  if (FrameHas(handle, 'S')) HideShadow();
  CloseButton(0);
  PointerHidden hidden(mouse_);
  RestoreUnder(handle);
  underSlot_[handle].clear();
  imageSlot_[handle].clear();
  windows_[handle].handle = -1;
  stack_[depth_] = -1;
  --depth_;
  if (depth_ > 0) {
    active_ = stack_[depth_];
    if (FrameHas(active_, 'S')) CastShadow();
  } else {
    active_ = 0;
  }
}

// Brings open window w to the top: the windows above it are lifted off and laid back one place
// lower, then w is laid on top of them.
void WindowSystem::RaiseWindow(int w) {
  if (!ValidHandle(w) || windows_[w].handle == -1 || w == active_) return;
  {
    PointerHidden hidden(mouse_);
    if (HasActiveWindow() && FrameHas(active_, 'S')) HideShadow();
    int i = depth_;
    while (i >= 1 && stack_[i] != w) {
      SaveImage(stack_[i]);
      RestoreUnder(stack_[i]);
      --i;
    }
    SaveImage(w);
    RestoreUnder(w);
    for (int j = i + 1; j <= depth_; ++j) {
      const int above = stack_[j];
      SaveUnder(above);
      RestoreImage(above);
      imageSlot_[above].clear();
      stack_[j - 1] = above;
    }
    SaveUnder(w);
    RestoreImage(w);
    imageSlot_[w].clear();
  }
  active_ = w;
  stack_[depth_] = w;
  if (FrameHas(w, 'S')) CastShadow();
}

int WindowSystem::FreeWindowHandle() const {
  for (int h = 1; h <= kMaxWindows; ++h) {
    if (windows_[h].handle == -1) return h;
  }
  return 0;
}

int WindowSystem::WindowHeight(int handle) const {
  if (!ValidHandle(handle) || windows_[handle].handle == -1) return 0;
  return windows_[handle].interior.Height();
}

int WindowSystem::WindowWidth(int handle) const {
  if (!ValidHandle(handle) || windows_[handle].handle == -1) return 0;
  return windows_[handle].interior.Width();
}

// Saves window w's outer rectangle (frame included) into slot; nothing when w is free.
void WindowSystem::SaveOuter(int w, ScreenBox& slot) {
  const WindowRecord& r = windows_[w];
  if (r.handle == -1) return;
  PointerHidden hidden(mouse_);
  SaveBox(console_, Outer(r.interior), slot);
}

// Lays slot back over window w's outer rectangle; nothing when w is free.
void WindowSystem::RestoreOuter(int w, const ScreenBox& slot) {
  const WindowRecord& r = windows_[w];
  if (r.handle == -1) return;
  PointerHidden hidden(mouse_);
  RestoreBox(console_, r.interior.top - 1, r.interior.left - 1, slot);
}

// The screen under window w, and w's own cells while it is lifted off.
void WindowSystem::SaveUnder(int w) {
  SaveOuter(w, underSlot_[w]);
}
void WindowSystem::RestoreUnder(int w) {
  RestoreOuter(w, underSlot_[w]);
}
void WindowSystem::SaveImage(int w) {
  SaveOuter(w, imageSlot_[w]);
}
void WindowSystem::RestoreImage(int w) {
  RestoreOuter(w, imageSlot_[w]);
}

// Darkens the two strips right of and below the active window, saving what they covered. The
// right strip is rows top..bottom + 1, two columns wide (one when right = 78, none at 79); the
// bottom strip is row bottom + 2 from column left + 1 (none when bottom = 24).
void WindowSystem::CastShadow() {
  if (!HasActiveWindow()) return;
  const CellRect& in = windows_[active_].interior;
  const int extra = in.right < 78 ? 1 : (in.right == 78 ? 0 : -1);
  PointerHidden hidden(mouse_);
  if (in.right <= 78) {
    const CellRect strip{in.top, in.right + 2, in.bottom + 1, in.right + 2 + extra};
    SaveBox(console_, strip, rightShadow_);
    PaintAttributes(console_, strip, kShadowAttribute);
  }
  if (in.bottom <= 23) {
    const CellRect strip{in.bottom + 2, in.left + 1, in.bottom + 2, in.right + 2 + extra};
    SaveBox(console_, strip, bottomShadow_);
    PaintAttributes(console_, strip, kShadowAttribute);
  }
}

// Gives back the cells under the active window's shadow strips.
void WindowSystem::HideShadow() {
  if (!HasActiveWindow()) return;
  const CellRect& in = windows_[active_].interior;
  PointerHidden hidden(mouse_);
  if (in.right < 79) RestoreBox(console_, in.top, in.right + 2, rightShadow_);
  if (in.bottom < 24) RestoreBox(console_, in.bottom + 2, in.left + 1, bottomShadow_);
}

// Prints the active window's title, centred on its top frame line.
void WindowSystem::DrawTitle() {
  if (!HasActiveWindow() || !FrameHas(active_, 'T')) return;
  const WindowRecord& r = windows_[active_];
  const std::string_view t = TrimRight(r.title);
  if (t.empty()) return;
  console_.SetColours(r.colours.highlightFore, r.colours.frameBack);
  PointerHidden hidden(mouse_);
  const int width = WindowWidth(active_);
  const int len = static_cast<int>(t.size());
  ScreenLine padded;
  padded.Append(1, ' ').Append(t).Append(1, ' ');
  if (len + 2 < width) {
    console_.MoveCursor(r.interior.top - 1, r.interior.left - 1 + (width - len) / 2);
    console_.PrintText(padded.View());
  } else {
    console_.MoveCursor(r.interior.top - 1, r.interior.left);
    console_.PrintText(padded.View().substr(0, static_cast<std::size_t>(width)));
  }
}

// Draws a separator line across the active window at interior row `row`, joining the sides.
void WindowSystem::DrawSeparator(int row) {
  if (!HasActiveWindow() || row < 1 || row > WindowHeight(active_)) return;
  const WindowRecord& r = windows_[active_];
  const std::string f = FrameStringFor(r.frameCode);
  const auto width = static_cast<std::size_t>(WindowWidth(active_));
  console_.MoveCursor(r.interior.top + row - 1, r.interior.left - 1);
  PointerHidden hidden(mouse_);
  console_.SetColours(r.colours.frameFore, r.colours.frameBack);
  ScreenLine line;
  if (f[10] == ' ') {
    line.Append(width + 2, kHorizontalLine);
  } else {
    line.Append(1, f[9]).Append(width, f[10]).Append(1, f[11]);
  }
  console_.PrintText(line.View());
}

// Prints one line in the active window at its print row and moves the print row down,
// scrolling the interior when it runs past the bottom. A line is centred; no other placement
// is known, and an unknown one prints nothing.
void WindowSystem::PrintInWindow(LineAlign align, std::string_view text) {
  if (!HasActiveWindow() || align != LineAlign::kCentred) return;
  WindowRecord& r = windows_[active_];
  const int width = WindowWidth(active_);
  const int height = WindowHeight(active_);
  const int len = static_cast<int>(text.size());
  {
    PointerHidden hidden(mouse_);
    console_.SetColours(r.colours.textFore, r.colours.textBack);
    const int row = r.interior.top + r.cursorRow - 1;
    if (len < width) {
      // (left - 1) + half the width, rounded up, - len / 2, with a half going to the even
      // column.
      const int halfWidth = (width + 1) / 2;
      console_.MoveCursor(row, HalfToEven(2 * (r.interior.left - 1 + halfWidth) - len));
      console_.PrintText(text);
    } else {
      console_.MoveCursor(row, r.interior.left);
      console_.PrintText(text.substr(0, static_cast<std::size_t>(width)));
    }
  }
  ++r.cursorRow;
  r.cursorCol = 1;
  if (r.cursorRow > height) {
    ScrollWindow(1);
    r.cursorRow = height;
  }
}

// Scrolls the active window's interior up by lines rows (0 clears it) in its window background.
void WindowSystem::ScrollWindow(int lines) {
  if (!HasActiveWindow()) return;
  const WindowRecord& r = windows_[active_];
  PointerHidden hidden(mouse_);
  ScrollBox(console_, r.interior, lines, r.colours.frameBack);
}

}  // namespace myolex
