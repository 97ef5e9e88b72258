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
  ActiveWindow = -1;
  StackDepth_ = 0;
  ButtonCount_ = 0;
  for (int h = 1; h <= kMaxWindows; ++h) {
    WindowRecord& w = WindowTable[h];
    w.handle = -1;
    w.top = w.left = w.bottom = w.right = 0;
    w.window_fore = w.window_back = w.frame_code = 0;
    w.title.assign(15, ' ');
    WindowStack[h] = -1;
    underSlot_[h].clear();
    imageSlot_[h].clear();
  }
  for (int i = 1; i <= kMaxButtons; ++i) {
    ButtonRecord& b = ButtonTable[i];
    b.handle = b.window = -1;
    b.caption.assign(30, ' ');
    b.state = b.top = b.left = b.bottom = b.right = b.kind = 0;
  }
  rightShadow_.clear();
  bottomShadow_.clear();
}

std::string WindowSystem::FrameStringFor(int code) {
  const int a = std::abs(code);
  return kFrameStrings[a >= 1 && a <= 23 ? a : 0];
}

bool WindowSystem::FrameHas(int w, char c) const {
  return FrameStringFor(WindowTable[w].frame_code).find(c) != std::string::npos;
}

void WindowSystem::OpenWindow(int handle, int top, int left, int bottom, int right, int text_fore,
                              int text_back, int window_fore, int window_back, int highlight_fore,
                              int movable, int closable, int sizable, int modal, int frame,
                              std::string_view title) {
  OpenWindow(handle, {top, left, bottom, right},
             {{text_fore, text_back, window_fore, window_back, highlight_fore},
              static_cast<FrameLine>(frame),
              {movable != 0, closable != 0, sizable != 0},
              modal != 0,
              title});
}

void WindowSystem::OpenWindow(int handle, CellRect interior, const WindowOptions& options) {
  if (!ValidHandle(handle)) return;
  int top = interior.top, left = interior.left, bottom = interior.bottom, right = interior.right;
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  if (left < 2 || top < 3 || right > 79 || bottom > 24) return;
  CloseWindow(handle);

  const WindowControls& controls = options.controls;
  int code = (controls.movable ? 1 : 0) + (controls.closable ? 2 : 0) + (controls.sizable ? 4 : 0) +
             (options.frame == FrameLine::Single ? 8 : 0) +
             (options.frame == FrameLine::Double ? 16 : 0);
  if (code == 0) code = 99;
  if (options.modal) code = -code;
  const std::string f = FrameStringFor(code);

  {
    PointerHidden hidden(mouse_);
    if (StackDepth_ > 0 && FrameHas(WindowStack[StackDepth_], 'S')) HideShadow();
    WindowRecord& w = WindowTable[handle];
    w.handle = static_cast<std::int16_t>(handle);
    w.top = static_cast<std::int16_t>(top);
    w.left = static_cast<std::int16_t>(left);
    w.bottom = static_cast<std::int16_t>(bottom);
    w.right = static_cast<std::int16_t>(right);
    w.cursor_row = w.cursor_col = 1;
    const WindowColours& colours = options.colours;
    w.text_fore = static_cast<std::int16_t>(colours.textFore);
    w.text_back = static_cast<std::int16_t>(colours.textBack);
    w.window_fore = static_cast<std::int16_t>(colours.frameFore);
    w.window_back = static_cast<std::int16_t>(colours.frameBack);
    w.highlight_fore = static_cast<std::int16_t>(colours.highlightFore);
    w.frame_code = static_cast<std::int16_t>(code);
    w.title.assign(options.title.substr(0, 15));
    w.title.resize(15, ' ');
    SaveUnder(handle);
    FrameBox(console_, mouse_, top - 1, left - 1, bottom + 1, right + 1, w.window_fore,
             w.window_back, f, true);
  }
  ActiveWindow = handle;
  ++StackDepth_;
  WindowStack[StackDepth_] = handle;
  DrawTitle();
  if (f.find('S') != std::string::npos) CastShadow();
}

// Closes window handle, giving back the screen under it; 0 closes all windows, top first.
void WindowSystem::CloseWindow(int handle) {
  if (handle == 0) {
    for (int i = StackDepth_; i >= 1; --i) CloseWindow(WindowStack[i]);
    return;
  }
  if (!ValidHandle(handle) || WindowTable[handle].handle == -1) return;
  RaiseWindow(handle);
  if (FrameHas(handle, 'S')) HideShadow();
  CloseButton(0);
  PointerHidden hidden(mouse_);
  RestoreUnder(handle);
  underSlot_[handle].clear();
  imageSlot_[handle].clear();
  WindowTable[handle].handle = -1;
  WindowStack[StackDepth_] = -1;
  --StackDepth_;
  if (StackDepth_ > 0) {
    ActiveWindow = WindowStack[StackDepth_];
    if (FrameHas(ActiveWindow, 'S')) CastShadow();
  } else {
    ActiveWindow = 0;
  }
}

// Brings open window w to the top: the windows above it are lifted off and laid back one place
// lower, then w is laid on top of them.
void WindowSystem::RaiseWindow(int w) {
  if (!ValidHandle(w) || WindowTable[w].handle == -1 || w == ActiveWindow) return;
  {
    PointerHidden hidden(mouse_);
    if (HasActiveWindow() && FrameHas(ActiveWindow, 'S')) HideShadow();
    int i = StackDepth_;
    while (i >= 1 && WindowStack[i] != w) {
      SaveImage(WindowStack[i]);
      RestoreUnder(WindowStack[i]);
      --i;
    }
    SaveImage(w);
    RestoreUnder(w);
    for (int j = i + 1; j <= StackDepth_; ++j) {
      const int above = WindowStack[j];
      SaveUnder(above);
      RestoreImage(above);
      imageSlot_[above].clear();
      WindowStack[j - 1] = above;
    }
    SaveUnder(w);
    RestoreImage(w);
    imageSlot_[w].clear();
  }
  ActiveWindow = w;
  WindowStack[StackDepth_] = w;
  if (FrameHas(w, 'S')) CastShadow();
}

int WindowSystem::FreeWindowHandle() const {
  for (int h = 1; h <= kMaxWindows; ++h) {
    if (WindowTable[h].handle == -1) return h;
  }
  return 0;
}

int WindowSystem::WindowHeight(int handle) const {
  if (!ValidHandle(handle) || WindowTable[handle].handle == -1) return 0;
  return WindowTable[handle].bottom - WindowTable[handle].top + 1;
}

int WindowSystem::WindowWidth(int handle) const {
  if (!ValidHandle(handle) || WindowTable[handle].handle == -1) return 0;
  return WindowTable[handle].right - WindowTable[handle].left + 1;
}

// Saves window w's outer rectangle (frame included) into slot; nothing when w is free.
void WindowSystem::SaveOuter(int w, ScreenBox& slot) {
  const WindowRecord& r = WindowTable[w];
  if (r.handle == -1) return;
  PointerHidden hidden(mouse_);
  SaveBox(console_, r.top - 1, r.left - 1, r.bottom + 1, r.right + 1, slot);
}

// Lays slot back over window w's outer rectangle; nothing when w is free.
void WindowSystem::RestoreOuter(int w, const ScreenBox& slot) {
  const WindowRecord& r = WindowTable[w];
  if (r.handle == -1) return;
  PointerHidden hidden(mouse_);
  RestoreBox(console_, r.top - 1, r.left - 1, slot);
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
  const WindowRecord& r = WindowTable[ActiveWindow];
  const int extra = r.right < 78 ? 1 : (r.right == 78 ? 0 : -1);
  PointerHidden hidden(mouse_);
  if (r.right <= 78) {
    SaveBox(console_, r.top, r.right + 2, r.bottom + 1, r.right + 2 + extra, rightShadow_);
    PaintAttributes(console_, r.top, r.right + 2, r.bottom + 1, r.right + 2 + extra,
                    kShadowAttribute);
  }
  if (r.bottom <= 23) {
    SaveBox(console_, r.bottom + 2, r.left + 1, r.bottom + 2, r.right + 2 + extra, bottomShadow_);
    PaintAttributes(console_, r.bottom + 2, r.left + 1, r.bottom + 2, r.right + 2 + extra,
                    kShadowAttribute);
  }
}

// Gives back the cells under the active window's shadow strips.
void WindowSystem::HideShadow() {
  if (!HasActiveWindow()) return;
  const WindowRecord& r = WindowTable[ActiveWindow];
  PointerHidden hidden(mouse_);
  if (r.right < 79) RestoreBox(console_, r.top, r.right + 2, rightShadow_);
  if (r.bottom < 24) RestoreBox(console_, r.bottom + 2, r.left + 1, bottomShadow_);
}

// Prints the active window's title, centred on its top frame line.
void WindowSystem::DrawTitle() {
  if (!HasActiveWindow() || !FrameHas(ActiveWindow, 'T')) return;
  const WindowRecord& r = WindowTable[ActiveWindow];
  const std::string_view t = TrimRight(r.title);
  if (t.empty()) return;
  console_.SetColours(r.highlight_fore, r.window_back);
  PointerHidden hidden(mouse_);
  const int width = WindowWidth(ActiveWindow);
  const int len = static_cast<int>(t.size());
  ScreenLine padded;
  padded.Append(1, ' ').Append(t).Append(1, ' ');
  if (len + 2 < width) {
    console_.MoveCursor(r.top - 1, r.left - 1 + (width - len) / 2);
    console_.PrintText(padded.View());
  } else {
    console_.MoveCursor(r.top - 1, r.left);
    console_.PrintText(padded.View().substr(0, static_cast<std::size_t>(width)));
  }
}

// Draws a separator line across the active window at interior row `row`, joining the sides.
void WindowSystem::DrawSeparator(int row) {
  if (!HasActiveWindow() || row < 1 || row > WindowHeight(ActiveWindow)) return;
  const WindowRecord& r = WindowTable[ActiveWindow];
  const std::string f = FrameStringFor(r.frame_code);
  const auto width = static_cast<std::size_t>(WindowWidth(ActiveWindow));
  console_.MoveCursor(r.top + row - 1, r.left - 1);
  PointerHidden hidden(mouse_);
  console_.SetColours(r.window_fore, r.window_back);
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
  if (!HasActiveWindow() || align != LineAlign::Centred) return;
  WindowRecord& r = WindowTable[ActiveWindow];
  const int width = WindowWidth(ActiveWindow);
  const int height = WindowHeight(ActiveWindow);
  const int len = static_cast<int>(text.size());
  {
    PointerHidden hidden(mouse_);
    console_.SetColours(r.text_fore, r.text_back);
    const int row = r.top + r.cursor_row - 1;
    if (len < width) {
      // (left - 1) + ceil(width / 2) - len / 2, halves to even; ceil(width / 2) is
      // INT(width / 2 + 0.9), which for whole widths is (width + 1) / 2.
      const int halfWidth = (width + 1) / 2;
      console_.MoveCursor(row, HalfToEven(2 * (r.left - 1 + halfWidth) - len));
      console_.PrintText(text);
    } else {
      console_.MoveCursor(row, r.left);
      console_.PrintText(text.substr(0, static_cast<std::size_t>(width)));
    }
  }
  ++r.cursor_row;
  r.cursor_col = 1;
  if (r.cursor_row > height) {
    ScrollWindow(1);
    r.cursor_row = static_cast<std::int16_t>(height);
  }
}

// Scrolls the active window's interior up by lines rows (0 clears it) in its window background.
void WindowSystem::ScrollWindow(int lines) {
  if (!HasActiveWindow()) return;
  const WindowRecord& r = WindowTable[ActiveWindow];
  PointerHidden hidden(mouse_);
  ScrollBox(console_, r.top, r.left, r.bottom, r.right, lines, r.window_back);
}

}  // namespace myolex
