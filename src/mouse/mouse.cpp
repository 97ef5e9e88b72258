// The mouse driver interface, emulated over the console's pointer reports.
#include "mouse/mouse.h"

#include <cmath>

namespace myolex {
namespace {

constexpr std::uint8_t kIret = 0xCF;

// Rounds to the nearest integer, halves to the even one.
std::int16_t RoundHalfEven(double x) {
  const double down = std::floor(x);
  const double diff = x - down;
  double r = down;
  if (diff > 0.5 || (diff == 0.5 && std::fmod(down, 2.0) != 0.0)) r = down + 1;
  return static_cast<std::int16_t>(r);
}

}  // namespace

Mouse::Mouse(Console& console) : console_(console) {}

void Mouse::CallMouseDriver(std::int16_t& ax, std::int16_t& bx, std::int16_t& cx,
                            std::int16_t& dx) {
  if (!probed_) {
    // A driver is present when the address it is called through (low memory 204-207: offset
    // word, then segment word) is set and does not lead to a bare return instruction.
    const int offset = console_.ReadLowMemory(204) | console_.ReadLowMemory(205) << 8;
    const int segment = console_.ReadLowMemory(206) | console_.ReadLowMemory(207) << 8;
    if ((offset == 0 && segment == 0) || console_.ReadLowMemory(segment * 16 + offset) == kIret) {
      present_ = false;
      probed_ = true;
    }
  }
  if (probed_ && !present_) return;

  switch (ax) {
    case 0:  // reset: installed, two buttons, pointer hidden
      if (console_.backend().HasMouse()) {
        ax = -1;
        bx = 2;
      } else {
        ax = 0;
      }
      hideDepth_ = 1;
      break;
    case 1:  // show: undoes one hide
      if (hideDepth_ > 0) --hideDepth_;
      break;
    case 2:  // hide
      ++hideDepth_;
      break;
    case 3: {  // position in units of 8 per cell, and the buttons
      const MouseReport report = console_.PollMouse();
      bx = static_cast<std::int16_t>((report.left ? 1 : 0) | (report.right ? 2 : 0));
      cx = static_cast<std::int16_t>((report.col - 1) * 8);
      dx = static_cast<std::int16_t>((report.row - 1) * 8);
      break;
    }
    default:
      break;
  }

  if (!probed_) {
    present_ = ax != 0;
    probed_ = true;
  }
}

void Mouse::ResetMouse() {
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  CallMouseDriver(ax, bx, cx, dx);
}

void Mouse::ShowPointer() {
  std::int16_t ax = 1, bx = 0, cx = 0, dx = 0;
  CallMouseDriver(ax, bx, cx, dx);
}

void Mouse::HidePointer() {
  std::int16_t ax = 2, bx = 0, cx = 0, dx = 0;
  CallMouseDriver(ax, bx, cx, dx);
}

void Mouse::ReadMouse(std::int16_t& row, std::int16_t& col, std::int16_t& left,
                      std::int16_t& right) {
  std::int16_t ax = 3, bx = buttons_, cx = col, dx = row;
  CallMouseDriver(ax, bx, cx, dx);
  if (present_) buttons_ = bx;
  row = RoundHalfEven(dx / 8.0 + 1);
  col = RoundHalfEven(cx / 8.0 + 1);
  left = (bx & 1) ? -1 : 0;
  right = (bx & 2) ? -1 : 0;
}

void Mouse::ForgetPresses() {
  if (probed_ && present_) console_.ForgetMouse();
}

void Mouse::InitInputLayer() {
  ResetMouse();
}

}  // namespace myolex
