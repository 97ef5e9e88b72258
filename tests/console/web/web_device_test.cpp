// The web device in Node (built by the WebAssembly build only): the grid goes to the page only
// when it changed, a wait is one timer to its deadline and none when it has none, and input
// sent during a wait ends it at once.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>

#include "console/web/web.h"

namespace {

int failures = 0;

void Check(bool ok, const char* what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
  if (!ok) ++failures;
}

// clang-format off
EM_JS(int, presents, (), { return Module.presents; });
EM_JS(int, device_timers, (), { return Module.timers; });
EM_JS(int, last_present_cell, (int index), { return Module.lastCells[index]; });
// The page's input, sent ms milliseconds from now.
EM_JS(void, key_later, (const char* key, int ms), {
  var k = UTF8ToString(key);
  Module.realSetTimeout(function() { Module.taken = Module.myolexKey(k, false, false, false); }, ms);
});
EM_JS(void, tap_later, (int row, int col, int ms), {
  Module.realSetTimeout(function() {
    Module.myolexMouse(row, col, true, false);
    Module.myolexMouse(row, col, false, false);
  }, ms);
});
EM_JS(int, last_taken, (), { return Module.taken; });
// clang-format on

}  // namespace

int main() {
  myolex::WebBackend device;
  myolex::TextBuffer grid{};
  myolex::CursorShape cursor{};

  device.Present(grid, cursor);
  device.Present(grid, cursor);
  Check(presents() == 1, "the same grid twice is shown once");
  grid[myolex::CellIndex(25, 80)] = myolex::Cell{'x', 0x1e};
  device.Present(grid, cursor);
  Check(presents() == 2 && last_present_cell(3998) == 'x' && last_present_cell(3999) == 0x1e,
        "a changed cell is shown, character then attribute");
  cursor.visible = false;
  device.Present(grid, cursor);
  Check(presents() == 3, "a changed cursor is shown");

  const myolex::Nanos start = device.Monotonic();
  device.WaitForInput(start + 40'000'000);
  const myolex::Nanos waited = device.Monotonic() - start;
  Check(waited >= 40'000'000 && device_timers() == 1,
        "a wait with nothing sent lasts to its deadline, on one timer");

  key_later("Tab", 20);
  const int timersBefore = device_timers();
  const myolex::Nanos keyStart = device.Monotonic();
  device.WaitForInput(myolex::kForever);
  Check(device.TakeKey() == "\t" && last_taken() == 1, "a key sent during a wait ends it");
  Check(device_timers() == timersBefore, "a wait without a deadline sets no timer");
  Check(device.Monotonic() - keyStart < 1'000'000'000, "the key ends the wait at once");

  key_later("Shift", 5);
  key_later("5", 30);
  device.WaitForInput(myolex::kForever);
  Check(last_taken() == 1 && device.TakeKey() == "5", "a key without a PC key is dropped");

  tap_later(30, 0, 5);
  device.WaitForInput(myolex::kForever);
  const myolex::MouseReport tap = device.TakeMouse();
  Check(tap.left && tap.row == 25 && tap.col == 1, "a tap is a click, clamped to the screen");

  device.WaitForInput(device.Monotonic() - 1);
  Check(device.TakeKey().empty(), "a deadline already passed returns at once");

  std::printf("%d failed\n", failures);
  std::exit(failures == 0 ? 0 : 1);
}
