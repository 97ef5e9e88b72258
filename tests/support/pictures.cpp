#include "support/pictures.h"

#include <cstdio>

#include "text/cp437.h"

namespace myolex {

std::string ScreenRows(const TextBuffer& grid, int row1, int row2) {
  std::string out;
  for (int row = row1; row <= row2; ++row) {
    std::string line;
    for (int col = 1; col <= kScreenCols; ++col) {
      AppendUtf8(line, Cp437ToUnicode(grid[CellIndex(row, col)].ch));
    }
    line.erase(line.find_last_not_of(' ') + 1);
    out += line;
    out += '\n';
  }
  return out;
}

std::string AttributeRows(const TextBuffer& grid, CellRect area) {
  std::string out;
  for (int row = area.top; row <= area.bottom; ++row) {
    for (int col = area.left; col <= area.right; ++col) {
      char hex[3];
      std::snprintf(hex, sizeof hex, "%02X", grid[CellIndex(row, col)].attr);
      out += hex;
    }
    out += '\n';
  }
  return out;
}

std::string AttributeRows(const TextBuffer& grid, int row1, int row2) {
  return AttributeRows(grid, CellRect{row1, 1, row2, kScreenCols});
}

std::string ScreenText(const TextBuffer& grid, int row, int col1, int col2) {
  std::string out;
  for (int col = col1; col <= col2; ++col)
    AppendUtf8(out, Cp437ToUnicode(grid[CellIndex(row, col)].ch));
  return out;
}

std::string Cp437Text(const TextBuffer& grid, int row, int col1, int col2) {
  std::string out;
  for (int col = col1; col <= col2; ++col) out += static_cast<char>(grid[CellIndex(row, col)].ch);
  return out;
}

int AttributeAt(const TextBuffer& grid, int row, int col) {
  return grid[CellIndex(row, col)].attr;
}

}  // namespace myolex
