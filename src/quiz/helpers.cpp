// The quiz's screen helpers: boxes, printing at a cell, today's date, the clock, the delay.
#include <algorithm>
#include <cmath>
#include <string>

#include "quiz/quiz.h"

namespace myolex {

namespace {

// Border characters of a box style: top left, horizontal, top right, vertical, bottom left,
// bottom right (CP437).
struct BoxChars {
  char tl, h, tr, v, bl, br;
};

BoxChars BoxCharsFor(BoxStyle style) {
  if (style == BoxStyle::kSingle) return {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};
  if (style == BoxStyle::kDouble) return {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};
  return {' ', ' ', ' ', ' ', ' ', ' '};
}

// One clock tick of the PC timer, in nanoseconds: 1 / 18.2065 s.
constexpr double kTickNanos = 1e9 / 18.2065;

}  // namespace

std::string_view MonthName(int month) {
  static constexpr std::string_view kMonths[] = {"January",   "February", "March",    "April",
                                                 "May",       "June",     "July",     "August",
                                                 "September", "October",  "November", "December"};
  if (month < 1 || month > 12) return "";
  return kMonths[month - 1];
}

void Quiz::DrawBox(CellRect box, BoxStyle style, int fore, int back) {
  const BoxChars c = BoxCharsFor(style);
  const auto inner = static_cast<std::size_t>(std::max(0, box.Width() - 2));
  console_.MoveCursor(box.top, box.left);
  console_.SetColours(fore, back);
  console_.PrintText(std::string(1, c.tl) + std::string(inner, c.h) + std::string(1, c.tr));
  for (int row = box.top + 1; row <= box.bottom - 1; ++row) {
    console_.MoveCursor(row, box.left);
    console_.PrintText(std::string(1, c.v) + std::string(inner, ' ') + std::string(1, c.v));
  }
  console_.MoveCursor(box.bottom, box.left);
  console_.PrintText(std::string(1, c.bl) + std::string(inner, c.h) + std::string(1, c.br));
}

void Quiz::PrintAt(int row, int col, std::string_view text) {
  const auto [oldRow, oldCol] = console_.CursorPosition();
  console_.MoveCursor(row, col);
  console_.PrintText(text);
  console_.MoveCursor(oldRow, oldCol);
}

void Quiz::MakeTodayText() {
  const std::string date = console_.DateText();  // MM-DD-YYYY
  const int month = std::stoi(date.substr(0, 2));
  std::string text =
      std::string(MonthName(month)) + " " + date.substr(3, 2) + " " + date.substr(6, 4);
  if (text.size() < 17) text.append(17 - text.size(), ' ');
  todayText_ = text;
}

std::string Quiz::ClockText(std::string_view morning, std::string_view afternoon) {
  const std::string time = console_.TimeText();  // HH:MM:SS
  int hour = std::stoi(time.substr(0, time.find(':')));
  const std::string_view suffix = hour >= 12 ? afternoon : morning;
  if (hour > 12) hour -= 12;
  return Console::NumberText(hour) + time.substr(time.size() - 6) + std::string(suffix);
}

void Quiz::CalibratedDelay(int units) {
  if (units <= 0) {
    console_.Present();
    return;
  }
  Backend& backend = console_.backend();
  const Nanos deadline =
      backend.Monotonic() + static_cast<Nanos>(std::llround(units * kTickNanos / 40.0));
  // Presents, then sleeps to the deadline; keys typed meanwhile stay queued for the next read.
  console_.WaitUntil(deadline);
}

}  // namespace myolex
