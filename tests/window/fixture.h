// A window system on the headless device, with helpers for pictures of screen cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "mouse/mouse.h"
#include "window/window.h"

namespace myolex::testing {

class WindowTest : public ::testing::Test {
 protected:
  WindowTest() {
    mouse.InitInputLayer();
    ws.InitWindows();
  }

  // Fills every cell with its own character and attribute, so a misplaced cell shows.
  void FillPattern() {
    TextBuffer& cells = console.Cells();
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
      cells[i].ch = static_cast<std::uint8_t>('A' + i % 26);
      cells[i].attr = static_cast<std::uint8_t>(i * 7 % 256);
    }
  }

  // Rows row1..row2 as text, trailing blanks dropped.
  std::string Rows(int row1, int row2) const { return ScreenRows(console.Cells(), row1, row2); }

  // The attributes of columns col1..col2 of rows row1..row2, two hex digits a cell.
  std::string Attrs(int row1, int row2, int col1, int col2) const {
    const std::string all = AttributeRows(console.Cells(), row1, row2);
    std::string out;
    const std::size_t line = 2 * kScreenCols + 1;
    for (int r = 0; r <= row2 - row1; ++r) {
      out += all.substr(r * line + 2 * (col1 - 1), 2 * (col2 - col1 + 1));
      out += '\n';
    }
    return out;
  }

  // The text of row `row`, columns col1..col2 (CP437 bytes).
  std::string Text(int row, int col1, int col2) const {
    std::string out;
    for (int c = col1; c <= col2; ++c)
      out += static_cast<char>(console.Cells()[CellIndex(row, c)].ch);
    return out;
  }

  // Opens the quiz's kind of window: double frame, white on blue text, yellow on blue frame.
  void OpenPlain(int handle, int top, int left, int bottom, int right) {
    ws.OpenWindow(handle, {top, left, bottom, right}, {.colours = {15, 1, 14, 1, 15}});
  }

  HeadlessBackend backend;
  Console console{backend};
  Mouse mouse{console};
  WindowSystem ws{console, mouse};
};

// A pointer report: the pointer at (row, col), the left button down or up.
inline MouseReport Pointer(int row, int col, bool left) {
  return MouseReport{row, col, left, false};
}

}  // namespace myolex::testing
