// A window system on the headless device, with helpers for pictures of screen cells.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/pictures.h"
#include "support/window_stack.h"

namespace myolex::testing {

// The letters of the window tests' attribute pictures.
inline const AttributeLegend kWindowColours{{
    {'g', 0x07},  // grey on black: the blank screen
    {'d', 0x08},  // dark grey on black: a shadow
    {'K', 0x10},  // black on blue
    {'G', 0x17},  // grey on blue
    {'H', 0x1C},  // light red on blue: the highlight
    {'Y', 0x1E},  // yellow on blue
    {'W', 0x1F},  // bright white on blue
    {'C', 0x37},  // grey on cyan
    {'r', 0x40},  // black on red
    {'R', 0x4F},  // bright white on red
    {'P', 0x61},  // blue on brown: a pressed button
}};

class WindowTest : public ::testing::Test, protected WindowStack<> {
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
    return AttributeRows(console.Cells(), CellRect{row1, col1, row2, col2});
  }

  // The attributes of columns col1..col2 of rows row1..row2 in the letters of kWindowColours.
  std::string Colours(int row1, int row2, int col1, int col2) const {
    return AttributePicture(console.Cells(), CellRect{row1, col1, row2, col2}, kWindowColours);
  }

  // The text of row `row`, columns col1..col2 (CP437 bytes).
  std::string Text(int row, int col1, int col2) const {
    return Cp437Text(console.Cells(), row, col1, col2);
  }

  // Opens the quiz's kind of window: double frame, white on blue text, yellow on blue frame.
  void OpenPlain(int handle, int top, int left, int bottom, int right) {
    ws.OpenWindow(handle, {top, left, bottom, right}, {.colours = {15, 1, 14, 1, 15}});
  }

  // The names these tests know the device and the window system by.
  HeadlessBackend& backend = device;
  WindowSystem& ws = windows;
};

// A pointer report: the pointer at (row, col), the left button down or up.
inline MouseReport Pointer(int row, int col, bool left) {
  return MouseReport{row, col, left, false};
}

}  // namespace myolex::testing
