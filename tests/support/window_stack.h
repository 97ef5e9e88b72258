// The mouse and the window system over the console's stack (stack.h), for the window tests, the
// quiz's stack and the benchmarks.
#pragma once

#include "mouse/mouse.h"
#include "support/stack.h"
#include "window/window.h"

namespace myolex::testing {

template <class Device = HeadlessBackend>
struct WindowStack : ConsoleStack<Device> {
  Mouse mouse{this->console};
  WindowSystem windows{this->console, mouse};
};

}  // namespace myolex::testing
