// Fills the screen with coloured box characters and waits; ends on "q". Every resize repaints
// it. Argument "bands" (the default): colours change every 8 columns and every row, as on a
// screen of framed windows; "cells": every cell has colours of its own.
#include <array>
#include <cstring>

#include "console/console.h"
#include "console/terminal/terminal.h"

int main(int argc, char** argv) {
  using namespace myolex;
  const bool everyCell = argc > 1 && std::strcmp(argv[1], "cells") == 0;
  // Single and double lines, corners, tees and crosses (CP437).
  constexpr std::array<std::uint8_t, 22> kBox = {196, 179, 218, 191, 192, 217, 195, 180,
                                                 194, 193, 197, 205, 186, 201, 187, 200,
                                                 188, 204, 185, 203, 202, 206};
  TerminalBackend backend;
  Console con(backend);
  con.MoveCursor(1, 1, 0);
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      int band = everyCell ? c : c / 8;
      int fore = 1 + (band + r) % 15;
      int back = (band + 2 * r) % 8;
      con.Cells()[CellIndex(r, c)] = {kBox[(r * 7 + c) % kBox.size()], MakeAttribute(fore, back)};
    }
  }
  while (con.ReadKey() != "q") {
  }
  return 0;
}
