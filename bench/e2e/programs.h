// Small helpers shared by the programs the whole-program figures run in a pseudo-terminal.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace myolex::bench {

// Prints text at (row, col) and puts the cursor back where it was.
inline void PrintAt(Console& con, int row, int col, std::string_view text) {
  auto [r, c] = con.CursorPosition();
  con.MoveCursor(row, col);
  con.PrintText(text);
  con.MoveCursor(r, c);
}

// The 12-hour clock as the question prompt shows it: " 1:05:09 Pm", padded to 12 characters.
inline std::string PromptClock(Console& con) {
  std::string t = con.TimeText();
  int hour = std::stoi(t.substr(0, 2));
  std::string suffix = hour >= 12 ? " Pm" : " Am";
  if (hour > 12) hour -= 12;
  std::string s = Console::NumberText(hour) + t.substr(2) + suffix;
  s.resize(12, ' ');
  return s;
}

}  // namespace myolex::bench
