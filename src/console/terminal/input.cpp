// The input queue: Esc and Alt, named keys, mouse reports, and when a wait returns at once.
#include "console/terminal/input.h"

#include <utility>

#include "console/terminal/keymap.h"

namespace myolex {

void InputQueue::Queue(std::string key) {
  if (key.empty()) return;
  keys_.push_back(std::move(key));
  ++arrivals_;
}

void InputQueue::PushChar(char32_t c) {
  if (escPending_) {
    escPending_ = false;
    std::string alt = c == 27 ? "" : PcKeyForAltChar(c);
    if (!alt.empty()) {
      Queue(std::move(alt));
      return;
    }
    Queue(std::string(1, '\x1b'));
  }
  if (c == 27) {
    escPending_ = true;
  } else {
    Queue(PcKeyForChar(c));
  }
}

void InputQueue::PushNamedKey(std::string_view name) {
  EndBatch();
  Queue(PcKeyForName(name));
}

void InputQueue::EndBatch() {
  if (!escPending_) return;
  escPending_ = false;
  Queue(std::string(1, '\x1b'));
}

void InputQueue::PushMouse(const MouseReport& report) {
  const MouseReport& last = mice_.empty() ? mouseState_ : mice_.back();
  if (report == last) return;
  if (mice_.size() >= kMaxMouseReports) mice_.pop_front();
  mice_.push_back(report);
  ++arrivals_;
}

std::string InputQueue::TakeKey() {
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  keyTaken_ = true;
  return key;
}

MouseReport InputQueue::TakeMouse() {
  if (!mice_.empty()) {
    mouseState_ = mice_.front();
    mice_.pop_front();
    mouseTaken_ = true;
  }
  return mouseState_;
}

bool InputQueue::WakeNow() {
  const bool wake = (!Empty() && arrivals_ != announced_) || (keyTaken_ && !keys_.empty()) ||
                    (mouseTaken_ && !mice_.empty());
  announced_ = arrivals_;
  keyTaken_ = false;
  mouseTaken_ = false;
  return wake;
}

void InputQueue::Clear() {
  keys_.clear();
  mice_.clear();
  escPending_ = false;
}

}  // namespace myolex
