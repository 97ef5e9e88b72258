// The console stacked on a device without a terminal, for tests and benchmarks. Device is the
// headless device or one made from it (a hook on every key, a filming device, a scripted user);
// the window system over it is in window_stack.h, the quiz on top in quiz_stack.h.
#pragma once

#include "console/console.h"
#include "support/headless.h"

namespace myolex::testing {

template <class Device = HeadlessBackend>
struct ConsoleStack {
  Device device;
  Console console{device};
};

}  // namespace myolex::testing
