// The text window system: windows, push buttons, the event loop and the alert dialog.
// Coordinates are 1-based screen rows and columns unless a comment says "relative".
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cell.h"
#include "console/console.h"
#include "mouse/mouse.h"
#include "window/screen.h"

namespace myolex {

inline constexpr int kMaxWindows = 10;
inline constexpr int kMaxButtons = 50;

// The line a window's frame is drawn with.
enum class FrameLine : std::int8_t { kNone = 0, kSingle = 1, kDouble = 2 };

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
  FrameLine frame = FrameLine::kDouble;
  WindowControls controls{};
  bool modal = false;
  std::string_view title{};  // at most 15 characters are kept
};

// How PrintInWindow and the alert place a line: centred is the one placement there is.
enum class LineAlign : std::int8_t { kCentred = 4 };

// How ShowAlert shows its dialog: the colours of text and frame, and the captions of up to four
// buttons (the first empty one ends the list; none at all gives one "OK" button).
struct AlertOptions {
  int fore = 15, back = 1;
  std::array<std::string_view, 4> captions{};
  LineAlign align = LineAlign::kCentred;
};

// What the window system keeps of an open window.
struct WindowRecord {
  int handle = -1;                   // -1 when the entry is free
  CellRect interior{0, 0, 0, 0};     // the cells inside the frame
  int cursorRow = 0, cursorCol = 0;  // relative print position
  WindowColours colours;
  int frameCode = 0;  // see FrameStringFor; negative for a modal window
  std::string title = std::string(15, ' ');
};

// The looks of a push button: normal, the default (highlighted brackets) and pressed
// (reversed). None is the answer for a button that does not exist.
enum class ButtonLook : std::int8_t { kNone = 0, kNormal = 1, kDefault = 2, kPressed = 3 };

// A push button: "< caption >" at a cell relative to its window's interior.
struct ButtonRecord {
  int handle = -1;
  int window = -1;
  std::string caption = std::string(30, ' ');
  ButtonLook look = ButtonLook::kNone;
  int row = 0, col = 0;  // relative to the window interior
};

// What ended a run of the event loop: a click on a button or a key of the event table.
enum class EventCode : std::int16_t {
  kNone = 0,
  kButton = 1,
  kEnter = 6,
  kTab = 7,
  kBackTab = 8,
  kEscape = 9,
  kUp = 10,
  kDown = 11,
  kLeft = 12,
  kRight = 13,
  kSpace = 14,
  kHome = 16,
  kEnd = 17,
  kPageUp = 18,
  kPageDown = 19,
};

// What QueryWindowEvent answers: the code of the last event, or the button it clicked.
enum class EventQuery : std::int8_t { kCode = 0, kButton = 1 };

// The event latch: the code of the last event and the handle of the button last clicked.
struct EventRecord {
  EventCode code = EventCode::kNone;
  int button = 0;
};

// All tables of the window system. Invariants: stack_[1..depth_] holds each open handle once,
// bottom first; active_ is its top (0 or -1 when none is open); the open buttons fill
// buttons_[1..buttonCount_] with no gaps, in the order they were opened.
class WindowSystem {
 public:
  WindowSystem(Console& console, Mouse& mouse);

  void InitWindows();
  // Opens window handle with the given interior (corners in either order) and makes it the
  // active window; nothing when the interior is not within rows 3-24, columns 2-79.
  void OpenWindow(int handle, CellRect interior, const WindowOptions& options = {});
  void CloseWindow(int handle);  // 0 closes all
  void RaiseWindow(int handle);
  int FreeWindowHandle() const;
  int CurrentWindow() const { return active_; }
  int WindowHeight(int handle) const;
  int WindowWidth(int handle) const;
  static std::string FrameStringFor(int code);  // 14 CP437 characters
  void DrawSeparator(int row);
  void PrintInWindow(LineAlign align, std::string_view text);
  void ScrollWindow(int lines);

  // Opens a push button in the active window at the relative cell (row, col) and draws it.
  void OpenButton(int handle, ButtonLook look, std::string_view caption, int row, int col);
  void CloseButton(int handle);  // 0 closes the active window's buttons
  void DrawButton(int handle);
  void SetButtonState(int handle, ButtonLook look);
  ButtonLook ButtonState(int handle) const;
  int LookupButton(int handle) const;  // table index 1..ButtonCount, 0 if none

  // Waits for a click on a button of the active window or a key of the event table; the
  // text cursor rests on button startButton (0: hidden).
  void WindowEventLoop(int startButton);
  // Code: the last event's EventCode value; Button: the handle of the button it clicked.
  int QueryWindowEvent(EventQuery query);

  // The button number chosen (1-4), or 0 (Esc without a "CANCEL" caption, or not shown).
  int ShowAlert(std::string_view text, CellRect interior, const AlertOptions& options = {});

  const WindowRecord& Window(int handle) const { return windows_[handle]; }
  const ButtonRecord& Button(int index) const { return buttons_[index]; }
  int StackDepth() const { return depth_; }
  int StackEntry(int i) const { return stack_[i]; }
  int ButtonCount() const { return buttonCount_; }
  const EventRecord& Latch() const { return latch_; }

 private:
  friend class EventLoop;  // one run of the event loop (events.cpp)

  // A button of the table with its window and the screen cell its "<" is on.
  struct PlacedButton {
    ButtonRecord& button;
    const WindowRecord& window;
    int row, col;
  };

  static bool ValidHandle(int handle) { return handle >= 1 && handle <= kMaxWindows; }
  bool HasActiveWindow() const { return active_ >= 1; }
  // True when the FrameString of window w contains the letter c.
  bool FrameHas(int w, char c) const;
  // The button at table index i, placed on the screen.
  PlacedButton Place(int i);
  // Shows the text cursor at (row, col), or hides it when either is 0.
  void ShowCursorAt(int row, int col);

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
  std::array<WindowRecord, kMaxWindows + 1> windows_{};  // entry 0 unused
  std::array<int, kMaxWindows + 1> stack_{};
  int depth_ = 0;
  int active_ = -1;
  std::array<ScreenBox, kMaxWindows + 1> underSlot_{};
  std::array<ScreenBox, kMaxWindows + 1> imageSlot_{};
  ScreenBox rightShadow_, bottomShadow_;
  std::array<ButtonRecord, kMaxButtons + 1> buttons_{};  // entry 0 unused
  int buttonCount_ = 0;
  EventRecord latch_{};
  int lastButton_ = 0;  // the button of the event QueryWindowEvent(Code) last handed on
};

}  // namespace myolex
