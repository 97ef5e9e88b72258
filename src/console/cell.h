// The PC text screen: 25 rows of 80 cells, each a CP437 character and an attribute byte.
#pragma once

#include <array>
#include <cstdint>

namespace myolex {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenCols = 80;

// One screen cell: the CP437 character code, then the attribute
// (low four bits foreground, next three background, top bit blink).
struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const Cell&) const = default;
};
static_assert(sizeof(Cell) == 2, "a cell is two bytes, character then attribute");

// The whole screen, row-major: cell (row, col) is at CellIndex(row, col).
using TextBuffer = std::array<Cell, kScreenRows * kScreenCols>;

// Index of the 1-based cell (row, col) in a TextBuffer.
constexpr int CellIndex(int row, int col) {
  return (row - 1) * kScreenCols + (col - 1);
}

// A rectangle of screen cells, always given as top, left, bottom, right (1-based, inclusive), so
// that no caller has to remember which call takes the column first. Nothing checks it against the
// screen.
struct CellRect {
  int top = 1;
  int left = 1;
  int bottom = 1;
  int right = 1;
  constexpr int Height() const { return bottom - top + 1; }
  constexpr int Width() const { return right - left + 1; }
  bool operator==(const CellRect&) const = default;
};

// Attribute byte of colour numbers fore (0-31, 16-31 blinking) on back (0-15, low three bits used).
constexpr std::uint8_t MakeAttribute(int fore, int back) {
  return static_cast<std::uint8_t>(((back & 7) << 4) | (fore & 15) | ((fore & 16) ? 0x80 : 0));
}

}  // namespace myolex
