// Rectangle operations on the screen cells. The three direct operations move whole rows of
// cells between the console's cell grid and a ScreenBox; they never go through printing.
#include "window/screen.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace myolex {

namespace {

constexpr std::size_t kBoxHeader = 2;  // width - 1, height - 1
constexpr int kCellBytes = static_cast<int>(sizeof(Cell));

bool OnScreen(CellRect area) {
  return area.top >= 1 && area.bottom <= kScreenRows && area.left >= 1 && area.right <= kScreenCols;
}

}  // namespace

// Saves area (ordered corners) into box. The string is set to 2 * width * height + 4 bytes:
// the two size bytes, the cells, and two trailing blanks.
void SaveBox(const Console& console, CellRect area, ScreenBox& box) {
  const auto [top, left, bottom, right] = area;
  if (!OnScreen(area) || top > bottom || left > right) return;
  const int width = area.Width();
  const int height = area.Height();
  // assign() keeps the string's capacity, so a slot that is saved again does not reallocate.
  box.assign(static_cast<std::size_t>(kCellBytes * width * height) + 4, ' ');
  box[0] = static_cast<char>(width - 1);
  box[1] = static_cast<char>(height - 1);
  const TextBuffer& cells = console.Cells();
  const std::size_t rowBytes = static_cast<std::size_t>(width) * kCellBytes;
  char* out = box.data() + kBoxHeader;
  for (int row = top; row <= bottom; ++row) {
    std::memcpy(out, &cells[CellIndex(row, left)], rowBytes);
    out += rowBytes;
  }
}

// Writes box back with its top-left cell at (top, left). Rows and columns that would fall off
// the screen are left out, and a box shorter than its size bytes claim is ignored, so a bad
// position can never write outside the cell grid.
void RestoreBox(Console& console, int top, int left, const ScreenBox& box) {
  if (top < 1 || top > kScreenRows || left < 1 || left > kScreenCols) return;
  if (box.size() < kBoxHeader) return;
  const int width = static_cast<unsigned char>(box[0]) + 1;
  const int height = static_cast<unsigned char>(box[1]) + 1;
  if (box.size() < kBoxHeader + static_cast<std::size_t>(kCellBytes * width * height)) return;
  const int rows = std::min(height, kScreenRows - top + 1);
  const int cols = std::min(width, kScreenCols - left + 1);
  TextBuffer& cells = console.Cells();
  const std::size_t srcRowBytes = static_cast<std::size_t>(width) * kCellBytes;
  const std::size_t dstRowBytes = static_cast<std::size_t>(cols) * kCellBytes;
  const char* in = box.data() + kBoxHeader;
  for (int i = 0; i < rows; ++i) {
    std::memcpy(&cells[CellIndex(top + i, left)], in, dstRowBytes);
    in += srcRowBytes;
  }
}

// Sets the attribute byte of every cell of area to the low eight bits of attribute. The area
// is clipped to the screen.
void PaintAttributes(Console& console, CellRect area, int attribute) {
  const int top = std::max(area.top, 1);
  const int left = std::max(area.left, 1);
  const int bottom = std::min(area.bottom, kScreenRows);
  const int right = std::min(area.right, kScreenCols);
  const auto attr = static_cast<std::uint8_t>(attribute & 0xFF);
  TextBuffer& cells = console.Cells();
  for (int row = top; row <= bottom; ++row) {
    Cell* cell = &cells[CellIndex(row, left)];
    for (int col = left; col <= right; ++col, ++cell) cell->attr = attr;
  }
}

// Draws a frame whose outer edge is outer, in fore on back; frame is a frame set (the default
// one when shorter than nine characters). Row 1 is never framed. Leaves the cursor in the
// interior's first cell.
void FrameBox(Console& console, Mouse& mouse, CellRect outer, int fore, int back,
              std::string_view frame, bool fill) {
  const auto [top, left, bottom, right] = outer;
  if (frame.size() < 9) frame = kDefaultFrameSet;
  if (right < left + 2 || bottom < top + 2 || left < 1 || top < 2 || right > kScreenCols ||
      bottom > kScreenRows) {
    return;
  }
  PointerHidden hidden(mouse);
  const auto inner = static_cast<std::size_t>(right - left - 1);
  console.SetColours(fore, back);

  console.MoveCursor(top, left);
  console.PrintText(
      ScreenLine().Append(1, frame[0]).Append(inner, frame[1]).Append(1, frame[2]).View());
  console.MoveCursor(bottom, left);
  console.PrintText(
      ScreenLine().Append(1, frame[6]).Append(inner, frame[7]).Append(1, frame[8]).View());

  ScreenLine middle;
  middle.Append(1, frame[3]).Append(inner, frame[4]).Append(1, frame[5]);
  for (int row = top + 1; row <= bottom - 1; ++row) {
    console.MoveCursor(row, left);
    if (fill) {
      console.PrintText(middle.View());
    } else {
      console.PrintText(frame.substr(3, 1));
      console.MoveCursor(row, right);
      console.PrintText(frame.substr(5, 1));
    }
  }
  console.MoveCursor(top + 1, left + 1);
}

// Scrolls area up by lines rows; the rows that come in at the bottom (all of them when lines is
// 0) are blanks with the colour's low three bits as the background.
void ScrollBox(Console& console, CellRect area, int lines, int colour) {
  auto [top, left, bottom, right] = area;
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  if (top < 2 || bottom > kScreenRows || left < 1 || right > kScreenCols) return;
  if (lines < 0) return;  // scrolling down is never asked for
  const int height = bottom - top + 1;
  if (lines == 0 || lines > height) lines = height;
  const Cell blank{' ', static_cast<std::uint8_t>((colour & 7) << 4)};
  const auto width = static_cast<std::size_t>(right - left + 1);
  TextBuffer& cells = console.Cells();
  for (int row = top; row + lines <= bottom; ++row) {
    std::memcpy(&cells[CellIndex(row, left)], &cells[CellIndex(row + lines, left)],
                width * kCellBytes);
  }
  for (int row = bottom - lines + 1; row <= bottom; ++row) {
    std::fill_n(&cells[CellIndex(row, left)], width, blank);
  }
}

}  // namespace myolex
