// The web device: the grid to the page, the page's input to the program, waits as pauses of
// the program (Asyncify) so that the browser runs its event loop while the quiz waits.
#include "console/web/web.h"

#include <emscripten.h>

#include <cmath>

#include "console/wallclock.h"

// clang-format off
// Hands the page the 4000 bytes of the grid (character then attribute per cell), valid only
// during the call.
EM_JS(void, myolex_web_present, (const void* cells, int row, int col, int visible), {
  if (Module.myolexPresent) {
    Module.myolexPresent(HEAPU8.subarray(cells, cells + 4000), row, col, visible);
  }
});

// Pauses the program until myolex_web_wake or, when ms >= 0, until ms milliseconds have passed.
EM_JS(void, myolex_web_pause, (double ms), {
  Asyncify.handleSleep(function(wakeUp) {
    var timer = null;
    var done = false;
    Module.myolexWake = function() {
      if (done) return;
      done = true;
      Module.myolexWake = null;
      if (timer !== null) clearTimeout(timer);
      wakeUp();
    };
    if (ms >= 0) timer = setTimeout(Module.myolexWake, ms);
  });
});

// Ends a pause in progress as soon as the page's handler has returned (the program cannot
// resume inside the call that brought the input).
EM_JS(void, myolex_web_wake, (), {
  if (Module.myolexWake && !Module.myolexWakeQueued) {
    Module.myolexWakeQueued = true;
    Promise.resolve().then(function() {
      Module.myolexWakeQueued = false;
      if (Module.myolexWake) Module.myolexWake();
    });
  }
});
// clang-format on

namespace myolex {
namespace {

WebBackend* current = nullptr;

}  // namespace

WebBackend::WebBackend() {
  current = this;
}

WebBackend::~WebBackend() {
  if (current == this) current = nullptr;
}

WebBackend* WebBackend::Current() {
  return current;
}

void WebBackend::Present(const TextBuffer& grid, const CursorShape& cursor) {
  const bool cursorSame = shownCursor_.row == cursor.row && shownCursor_.col == cursor.col &&
                          shownCursor_.visible == cursor.visible;
  if (presented_ && cursorSame && grid == shown_) return;
  shown_ = grid;
  shownCursor_ = cursor;
  presented_ = true;
  myolex_web_present(shown_.data(), cursor.row, cursor.col, cursor.visible ? 1 : 0);
}

void WebBackend::WaitForInput(Nanos deadline) {
  for (;;) {
    if (input_.Queue().WakeNow()) return;
    const Nanos now = Monotonic();
    if (now >= deadline) return;
    double ms = -1;
    if (deadline != kForever) ms = std::ceil(static_cast<double>(deadline - now) / 1e6);
    myolex_web_pause(ms);
  }
}

std::string WebBackend::TakeKey() {
  return input_.Queue().TakeKey();
}

MouseReport WebBackend::TakeMouse() {
  return input_.Queue().TakeMouse();
}

void WebBackend::ForgetMouse() {
  input_.Queue().ForgetMouse();
}

Nanos WebBackend::Monotonic() {
  // performance.now(), in milliseconds with a fraction.
  return static_cast<Nanos>(emscripten_get_now() * 1e6);
}

LocalTime WebBackend::WallClock() {
  return SystemWallClock();
}

}  // namespace myolex

// The page's entry points, through src/console/web/entry.js (the contract: web/contract.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE int myolex_key(const char* key, int shift, int ctrl, int alt) {
  myolex::WebBackend* device = myolex::WebBackend::Current();
  if (device == nullptr || key == nullptr) return 0;
  const bool taken =
      device->Input().Key(key, myolex::KeyModifiers{shift != 0, ctrl != 0, alt != 0});
  if (taken) myolex_web_wake();
  return taken ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void myolex_mouse(int row, int col, int left, int right) {
  myolex::WebBackend* device = myolex::WebBackend::Current();
  if (device == nullptr) return;
  if (device->Input().Mouse(row, col, left != 0, right != 0)) myolex_web_wake();
}

}  // extern "C"
