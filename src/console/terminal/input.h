// Keys and mouse reports decoded from the terminal, queued for the program.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "console/backend.h"

namespace myolex {

// Turns what the input library reads into PC keys and keeps them, with the mouse reports,
// until the program takes them. Invariants: every queued key is a well-formed PC key string;
// no queued mouse report equals the one before it; at most kMaxMouseReports are queued.
class InputQueue {
 public:
  static constexpr std::size_t kMaxMouseReports = 4096;

  // A character read on its own. Esc is held back: a character right after it (in the same
  // batch) is the terminal's form of Alt and that key.
  void PushChar(char32_t c);
  // A named key (the input library's key name).
  void PushNamedKey(std::string_view name);
  // Ends a batch of input read at once: an Esc held back is a lone Esc.
  void EndBatch();
  // A pointer report; one equal to the last queued (or last taken) report is dropped, and
  // beyond kMaxMouseReports the oldest go.
  void PushMouse(const MouseReport& report);

  // The next key, or "".
  std::string TakeKey();
  // The next mouse report, or the last known state when none is queued.
  MouseReport TakeMouse();
  // The last mouse report taken (the pointer's state as the program knows it).
  const MouseReport& MouseState() const { return mouseState_; }

  // True when a wait for input should return at once: input arrived since the last call,
  // or input of a kind the caller has taken since the last call is still queued (so that a
  // caller draining the queue goes on without waiting). Input of a kind the caller leaves
  // untaken wakes it only once, so that a wait does not turn into a spin.
  bool WakeNow();
  bool Empty() const { return keys_.empty() && mice_.empty(); }
  // Drops everything queued (the mouse state stays).
  void Clear();

 private:
  void Queue(std::string key);

  std::deque<std::string> keys_;
  std::deque<MouseReport> mice_;
  MouseReport mouseState_{};
  bool escPending_ = false;
  std::uint64_t arrivals_ = 0;
  std::uint64_t announced_ = 0;  // arrivals_ at the last WakeNow
  bool keyTaken_ = false;        // a key was taken since the last WakeNow
  bool mouseTaken_ = false;      // a queued report was taken since the last WakeNow
};

}  // namespace myolex
