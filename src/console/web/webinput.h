// The page's keys and pointer as the console wants them: PC key strings and mouse reports.
// Pure code (no browser needed), so that the mapping is tested on the host.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/keys/input.h"

namespace myolex {

// The modifier keys held with a key, as the page reports them.
struct KeyModifiers {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// The PC key string the terminal device gives for the same key, by the page's key value
// (KeyboardEvent.key: "a", "A", "Enter", "Tab", "F1", "ArrowUp", "PageDown" ...); "" for keys
// without a PC key (modifiers alone, dead keys, F13 and up, characters CP437 lacks).
// Ctrl and Alt win over Shift; Ctrl+Alt has no PC key, except that a character typed with both
// (AltGr on many keyboards) is that character.
std::string PcKeyForDomKey(std::string_view key, KeyModifiers modifiers);

// The mouse reports that take the pointer from one state to the next: a press or release for
// each button that changed (at the new cell), else a motion when only the cell changed.
std::vector<MouseEvent> MouseEventsBetween(const MouseReport& before, const MouseReport& now);

// The page's input, queued for the program. Invariant: every queued key is a PC key string
// and the pointer state is the last one the page reported, clamped to the screen.
class WebInput {
 public:
  // Queues the PC key for a page key; false when it has none (the page then leaves the key
  // to the browser).
  bool Key(std::string_view key, KeyModifiers modifiers);
  // The pointer's state now, in 1-based cells; positions off the screen are clamped to it.
  // False when nothing changed (the program need not wake).
  bool Mouse(int row, int col, bool left, bool right);

  InputQueue& Queue() { return queue_; }

 private:
  InputQueue queue_;
  MouseReport pointer_{};
};

}  // namespace myolex
