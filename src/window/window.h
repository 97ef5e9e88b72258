// The text window system: windows, push buttons, the event loop and the alert dialog.
// Coordinates are 1-based screen rows and columns unless a comment says "relative".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console.h"
#include "mouse/mouse.h"
#include "window/screen.h"

namespace myolex {

inline constexpr int kMaxWindows = 10;
inline constexpr int kMaxButtons = 50;

struct WindowRecord {
  std::int16_t handle = -1;                               // -1 when the entry is free
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;  // the interior
  std::int16_t cursor_row = 0, cursor_col = 0;            // relative print position
  std::int16_t highlight_fore = 0, text_fore = 0, text_back = 0;
  std::int16_t window_fore = 0, window_back = 0;
  std::int16_t frame_code = 0;
  std::string title = std::string(15, ' ');
};

struct ButtonRecord {
  std::int16_t handle = -1;
  std::int16_t window = -1;
  std::string caption = std::string(30, ' ');
  std::int16_t state = 0;
  std::int16_t top = 0, left = 0, bottom = 0, right = 0;  // relative to the window interior
  std::int16_t kind = 0;
};

enum EventCode : std::int16_t {
  ButtonEvent = 1,
  EnterKey = 6,
  TabKey = 7,
  BackTabKey = 8,
  EscapeKey = 9,
  UpKey = 10,
  DownKey = 11,
  LeftKey = 12,
  RightKey = 13,
  SpaceKey = 14,
  HomeKey = 16,
  EndKey = 17,
  PageUpKey = 18,
  PageDownKey = 19,
};

// The line a window's frame is drawn with.
enum class FrameLine : std::int8_t { None = 0, Single = 1, Double = 2 };

// Colour numbers of a window: its text, its frame and interior, and the highlight (the title
// and the brackets of the default button).
struct WindowColours {
  int textFore = 7, textBack = 0;
  int frameFore = 7, frameBack = 0;
  int highlightFore = 15;
};

// The marks a window's frame shows. Buttons may not be opened on a sizable window.
struct WindowControls {
  bool movable = false, closable = false, sizable = false;
};

// How OpenWindow opens a window; the defaults give a double-framed white on black window.
struct WindowOptions {
  WindowColours colours{};
  FrameLine frame = FrameLine::Double;
  WindowControls controls{};
  bool modal = false;
  std::string_view title{};  // at most 15 characters are kept
};

// How PrintInWindow and the alert place a line: centred is the one placement there is.
enum class LineAlign : std::int8_t { Centred = 4 };

// How ShowAlert shows its dialog: the colours of text and frame, and the captions of up to four
// buttons (the first empty one ends the list; none at all gives one "OK" button).
struct AlertOptions {
  int fore = 15, back = 1;
  std::array<std::string_view, 4> captions{};
  LineAlign align = LineAlign::Centred;
};

struct EventRecord {
  std::int16_t edit_field = 0, closed_window = 0, button = 0, other_window = 0, code = 0;
  std::int16_t scroll_position = 0, area_row = 0, area_col = 0;
};

// One mouse-sensitive rectangle of the event loop, in screen rows and columns (bounds inclusive).
struct HitRegion {
  std::int16_t top = 0, bottom = 0, left = 0, right = 0;
  std::int16_t kind = 0;     // 1 = a button
  std::int16_t id = 0;       // the button's handle
  std::int16_t subtype = 0;  // the button's kind (1 = push button)
};

inline constexpr int kMaxRegions = 20;

// The regions of one run of the event loop; entries[1..count] are in use (entry 0 unused).
struct RegionTable {
  std::array<HitRegion, kMaxRegions + 1> entries{};
  int count = 0;
  // Appends a region; a table that is full takes no more.
  void Append(const HitRegion& region);
  // Index of the first region holding (row, col), 0 if none.
  int Find(int row, int col) const;
};

// All tables of the window system. Invariants: WindowStack[1..StackDepth] holds each open
// handle once, bottom first; ActiveWindow is its top (0 or -1 when none is open); the open
// buttons fill ButtonTable[1..ButtonCount] with no gaps, in the order they were opened.
class WindowSystem {
 public:
  WindowSystem(Console& console, Mouse& mouse);

  void InitWindows();
  // Opens window handle with the given interior (corners in either order) and makes it the
  // active window; nothing when the interior is not within rows 3-24, columns 2-79.
  void OpenWindow(int handle, CellRect interior, const WindowOptions& options = {});
  // Old form, removed once the quiz uses WindowOptions.
  void OpenWindow(int handle, int top, int left, int bottom, int right, int text_fore,
                  int text_back, int window_fore, int window_back, int highlight_fore, int movable,
                  int closable, int sizable, int modal, int frame, std::string_view title);
  void CloseWindow(int handle);  // 0 closes all
  void RaiseWindow(int handle);
  int FreeWindowHandle() const;
  int CurrentWindow() const { return ActiveWindow; }
  int WindowHeight(int handle) const;
  int WindowWidth(int handle) const;
  static std::string FrameStringFor(int code);  // 14 CP437 characters
  void DrawSeparator(int row);
  void PrintInWindow(LineAlign align, std::string_view text);
  void ScrollWindow(int lines);

  void OpenButton(int handle, int state, std::string_view caption, int top, int left, int bottom,
                  int right, int kind);
  void CloseButton(int handle);  // 0 closes the active window's buttons
  void DrawButton(int handle);
  void SetButtonState(int handle, int state);
  int ButtonState(int handle) const;
  int LookupButton(int handle) const;  // table index 1..ButtonCount, 0 if none

  void WindowEventLoop(int start_button, int start_edit_field);
  int QueryWindowEvent(int selector);

  // The button number chosen (1-4), or 0 (Esc without a "CANCEL" caption, or not shown).
  int ShowAlert(std::string_view text, CellRect interior, const AlertOptions& options = {});
  // Old form, removed once the quiz uses AlertOptions.
  int ShowAlert(int style, std::string_view text, int top, int left, int bottom, int right,
                int fore, int back, std::string caption1, std::string caption2,
                std::string caption3, std::string caption4);

  const WindowRecord& Window(int handle) const { return WindowTable[handle]; }
  const ButtonRecord& Button(int index) const { return ButtonTable[index]; }
  int StackDepth() const { return StackDepth_; }
  int StackEntry(int i) const { return WindowStack[i]; }
  int ButtonCount() const { return ButtonCount_; }
  const EventRecord& Latch() const { return EventLatch; }
  const EventRecord& Last() const { return LastEvent; }

 private:
  // The state of one run of the event loop.
  struct LoopRun {
    int window = 0;
    int homeRow = 0, homeCol = 0;  // HomeCursor, (0, 0) for none
    int useRow = 0, useCol = 0;    // the cursor position in use
    bool pressed = false;
    int pressedButton = 0;  // handle of the button shown pressed
    int savedState = 0;     // its state before it was shown pressed
    bool done = false;
    RegionTable press, release;
  };

  static bool ValidHandle(int handle) { return handle >= 1 && handle <= kMaxWindows; }
  bool HasActiveWindow() const { return ActiveWindow >= 1; }
  // True when the FrameString of window w contains the letter c.
  bool FrameHas(int w, char c) const;
  // Screen row and column of the first cell of the button at table index i.
  int ButtonRow(int i) const;
  int ButtonCol(int i) const;
  // Shows the text cursor at (row, col), or hides it when either is 0.
  void ShowCursorAt(int row, int col);

  void MouseStep(LoopRun& run);
  void KeyboardStep(LoopRun& run);
  void PressRegion(LoopRun& run, const HitRegion& region);
  void RestorePressedLook(LoopRun& run);

  void DrawTitle();
  void CastShadow();
  void HideShadow();
  void SaveUnder(int w);
  void RestoreUnder(int w);
  void SaveImage(int w);
  void RestoreImage(int w);
  void SaveOuter(int w, ScreenBox& slot);
  void RestoreOuter(int w, const ScreenBox& slot);

  Console& console_;
  Mouse& mouse_;
  std::array<WindowRecord, kMaxWindows + 1> WindowTable{};  // entry 0 unused
  std::array<int, kMaxWindows + 1> WindowStack{};
  int StackDepth_ = 0;
  int ActiveWindow = -1;
  std::array<ScreenBox, kMaxWindows + 1> underSlot_{};
  std::array<ScreenBox, kMaxWindows + 1> imageSlot_{};
  ScreenBox rightShadow_, bottomShadow_;
  std::array<ButtonRecord, kMaxButtons + 1> ButtonTable{};  // entry 0 unused
  int ButtonCount_ = 0;
  EventRecord EventLatch{};
  EventRecord LastEvent{};
};

}  // namespace myolex
