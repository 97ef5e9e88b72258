// The console device in a web page (Emscripten): the page draws the grid and sends its keys
// and pointer; waits give the browser its event loop back (Asyncify).
#pragma once

#include <string>

#include "console/backend.h"
#include "console/web/webinput.h"

namespace myolex {

// Shows the grid through the page's Module.myolexPresent and takes input from the page's
// calls of myolex_key and myolex_mouse. Invariant: at most one WebBackend exists at a time
// (the page's entry points serve it).
//
// WaitForInput suspends the program until the page sends input or the deadline passes: one
// timer for the deadline, none for kForever, and nothing runs in between.
class WebBackend : public Backend {
 public:
  WebBackend();
  ~WebBackend() override;
  WebBackend(const WebBackend&) = delete;
  WebBackend& operator=(const WebBackend&) = delete;

  // The device the page's input goes to, or nullptr when there is none.
  static WebBackend* Current();
  WebInput& Input() { return input_; }

  void Present(const TextBuffer& grid, const CursorShape& cursor) override;
  void WaitForInput(Nanos deadline) override;
  std::string TakeKey() override;
  MouseReport TakeMouse() override;
  void ForgetMouse() override;
  bool HasMouse() const override { return true; }
  bool HasColour() const override { return true; }
  Nanos Monotonic() override;
  LocalTime WallClock() override;

 private:
  WebInput input_;
  TextBuffer shown_{};
  CursorShape shownCursor_{};
  bool presented_ = false;
};

}  // namespace myolex
