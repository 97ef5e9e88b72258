// Pictures of screen cells for tests and benchmarks: text and attribute bytes of chosen rows.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "console/cell.h"

namespace myolex {

// The rows row1..row2 of a grid as UTF-8 text, one line per row ending in '\n' with its
// trailing blanks dropped.
std::string ScreenRows(const TextBuffer& grid, int row1, int row2);
// The attributes of rows row1..row2 as two hex digits per cell, one line per row.
std::string AttributeRows(const TextBuffer& grid, int row1, int row2);
// The attributes of the cells of area, two hex digits a cell, one line per row.
std::string AttributeRows(const TextBuffer& grid, CellRect area);
// Letters that stand for attribute bytes in attribute pictures, each letter for one byte:
// {{'S', 0x1F}, {'R', 0x4F}}.
struct AttributeLegend {
  std::vector<std::pair<char, std::uint8_t>> letters;
};
// The attributes of the cells of area, one letter a cell ('?' for a byte the legend lacks),
// then beside each row two blanks and the letters it uses in legend order with their bytes,
// "S=1F R=4F" (a missing byte as "?=4E", after them); one line per row.
std::string AttributePicture(const TextBuffer& grid, CellRect area, const AttributeLegend& legend);
// The text of row, columns col1..col2, as UTF-8 (blanks kept).
std::string ScreenText(const TextBuffer& grid, int row, int col1, int col2);
// The text of row, columns col1..col2, as the cells' CP437 bytes.
std::string Cp437Text(const TextBuffer& grid, int row, int col1, int col2);
// The attribute byte of one cell.
int AttributeAt(const TextBuffer& grid, int row, int col);

}  // namespace myolex
