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

BoxChars BoxCharsFor(int style) {
  if (style == 1) return {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};
  if (style == 2) return {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};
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

void Quiz::DrawBox(int left, int top, int right, int bottom, int style, int fore, int back) {
  const BoxChars c = BoxCharsFor(style);
  const auto inner = static_cast<std::size_t>(std::max(0, right - left - 1));
  console.MoveCursor(top, left);
  console.SetColours(fore, back);
  console.PrintText(std::string(1, c.tl) + std::string(inner, c.h) + std::string(1, c.tr));
  for (int row = top + 1; row <= bottom - 1; ++row) {
    console.MoveCursor(row, left);
    console.PrintText(std::string(1, c.v) + std::string(inner, ' ') + std::string(1, c.v));
  }
  console.MoveCursor(bottom, left);
  console.PrintText(std::string(1, c.bl) + std::string(inner, c.h) + std::string(1, c.br));
}

void Quiz::PrintAt(int row, int col, std::string_view text) {
  const auto [oldRow, oldCol] = console.CursorPosition();
  console.MoveCursor(row, col);
  console.PrintText(text);
  console.MoveCursor(oldRow, oldCol);
}

void Quiz::MakeTodayText() {
  const std::string date = console.DateText();  // MM-DD-YYYY
  const int month = std::stoi(date.substr(0, 2));
  std::string text =
      std::string(MonthName(month)) + " " + date.substr(3, 2) + " " + date.substr(6, 4);
  if (text.size() < 17) text.append(17 - text.size(), ' ');
  st.TodayText = text;
}

std::string Quiz::ClockText(std::string_view morning, std::string_view afternoon) {
  const std::string time = console.TimeText();  // HH:MM:SS
  int hour = std::stoi(time.substr(0, time.find(':')));
  const std::string_view suffix = hour >= 12 ? afternoon : morning;
  if (hour > 12) hour -= 12;
  return Console::NumberText(hour) + time.substr(time.size() - 6) + std::string(suffix);
}

void Quiz::CalibratedDelay(int units) {
  if (units <= 0) {
    console.Present();
    return;
  }
  Backend& backend = console.backend();
  const Nanos deadline =
      backend.Monotonic() + static_cast<Nanos>(std::llround(units * kTickNanos / 40.0));
  // Presents, then sleeps to the deadline; keys typed meanwhile stay queued for the next read.
  console.WaitUntil(deadline);
}

}  // namespace myolex
