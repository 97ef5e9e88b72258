#include "support/pictures.h"

#include <algorithm>
#include <cstdio>

#include "text/cp437.h"

namespace myolex {

namespace {

std::string Hex(std::uint8_t byte) {
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02X", byte);
  return hex;
}

}  // namespace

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
      out += Hex(grid[CellIndex(row, col)].attr);
    }
    out += '\n';
  }
  return out;
}

std::string AttributeRows(const TextBuffer& grid, int row1, int row2) {
  return AttributeRows(grid, CellRect{row1, 1, row2, kScreenCols});
}

std::string AttributePicture(const TextBuffer& grid, CellRect area, const AttributeLegend& legend) {
  std::string out;
  for (int row = area.top; row <= area.bottom; ++row) {
    std::vector<bool> used(legend.letters.size(), false);
    std::vector<std::uint8_t> missing;
    for (int col = area.left; col <= area.right; ++col) {
      const std::uint8_t attr = grid[CellIndex(row, col)].attr;
      const auto found = std::find_if(legend.letters.begin(), legend.letters.end(),
                                      [attr](const auto& entry) { return entry.second == attr; });
      if (found != legend.letters.end()) {
        out += found->first;
        used[static_cast<std::size_t>(found - legend.letters.begin())] = true;
      } else {
        out += '?';
        if (std::find(missing.begin(), missing.end(), attr) == missing.end())
          missing.push_back(attr);
      }
    }
    out += ' ';
    for (std::size_t i = 0; i < used.size(); ++i) {
      if (used[i])
        out += std::string(" ") + legend.letters[i].first + "=" + Hex(legend.letters[i].second);
    }
    for (const std::uint8_t attr : missing) out += " ?=" + Hex(attr);
    out += '\n';
  }
  return out;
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
