// Rectangle operations on the screen cells: save, restore, paint attributes, frame, scroll.
// Coordinates are 1-based screen rows and columns.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/cell.h"
#include "console/console.h"
#include "mouse/mouse.h"

namespace myolex {

// A saved rectangle: byte 0 width - 1, byte 1 height - 1, then character and attribute of
// each cell, rows top first. Empty means nothing is saved.
using ScreenBox = std::string;

// The default frame set: top-left, top, top-right, left, fill, right, bottom-left, bottom,
// bottom-right, in CP437.
inline constexpr std::string_view kDefaultFrameSet = "\xDA\xC4\xBF\xB3 \xB3\xC0\xC4\xD9";

// Text without its trailing blanks (titles and captions are stored blank-padded).
inline std::string_view TrimRight(std::string_view text) {
  const auto end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
}

// A line of at most 80 CP437 characters, built without heap allocation; what does not fit is
// dropped.
class ScreenLine {
 public:
  ScreenLine& Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), buf_.size() - size_);
    std::copy_n(text.data(), n, buf_.data() + size_);
    size_ += n;
    return *this;
  }
  ScreenLine& Append(std::size_t count, char c) {
    const std::size_t n = std::min(count, buf_.size() - size_);
    std::fill_n(buf_.data() + size_, n, c);
    size_ += n;
    return *this;
  }
  std::string_view View() const { return {buf_.data(), size_}; }

 private:
  std::array<char, kScreenCols> buf_{};
  std::size_t size_ = 0;
};

// Copies the cells of area into box; nothing when area is off the screen or its corners are
// swapped.
void SaveBox(const Console& console, CellRect area, ScreenBox& box);
// Writes box back with its top-left cell at (top, left); nothing when that is off the screen.
void RestoreBox(Console& console, int top, int left, const ScreenBox& box);
// Sets the attribute byte of every cell of area; characters stay.
void PaintAttributes(Console& console, CellRect area, int attribute);
// Draws a frame whose outer edge is outer; fill paints the interior too.
void FrameBox(Console& console, Mouse& mouse, CellRect outer, int fore, int back,
              std::string_view frame, bool fill);
// Scrolls area (corners in either order) up by lines rows (0 blanks it); new rows are blank in
// the low three bits of colour as the background.
void ScrollBox(Console& console, CellRect area, int lines, int colour);

}  // namespace myolex
