// The console and window layers stacked on a device without a terminal, for tests and benchmarks:
// take the layer the test drives and everything under it. Device is the headless device or one
// made from it (a hook on every key, a filming device, a scripted user); the quiz on top is in
// quiz_stack.h.
#pragma once

#include "console/console.h"
#include "mouse/mouse.h"
#include "support/headless.h"
#include "window/window.h"

namespace myolex::testing {

template <class Device = HeadlessBackend>
struct ConsoleStack {
  Device device;
  Console console{device};
};

template <class Device = HeadlessBackend>
struct WindowStack : ConsoleStack<Device> {
  Mouse mouse{this->console};
  WindowSystem windows{this->console, mouse};
};

}  // namespace myolex::testing
