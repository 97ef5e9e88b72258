// The painter: a front buffer of what the terminal shows and the cheapest bytes to change it.
#include "painter.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace myolex {
namespace {

// Writing over at most this many unchanged cells is tried before a cursor move.
constexpr int kMaxRewrite = 8;

// Display width of text in the terminal's encoding (UTF-8 continuation bytes take no cell).
int TextWidth(std::string_view text) {
  int width = 0;
  for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

// Splits text at blanks into lines of at most width cells (a longer word is cut).
std::vector<std::string> WrapText(std::string_view text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t end = text.find(' ', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string word(text.substr(pos, end - pos));
    pos = end + 1;
    const int need = TextWidth(line) + (line.empty() ? 0 : 1) + TextWidth(word);
    if (!line.empty() && need > width) lines.push_back(std::exchange(line, std::string()));
    if (!line.empty()) line += ' ';
    line += word;
    while (TextWidth(line) > width && width > 0) {
      // Cut at a character boundary.
      std::size_t cut = 0;
      for (int cells = 0; cut < line.size(); ++cut) {
        if ((static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) continue;
        if (cells++ == width) break;
      }
      lines.push_back(line.substr(0, cut));
      line.erase(0, cut);
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

Pen PenFor(std::uint8_t attr, int colours, bool canBlink, bool canDim) {
  const int fore = attr & 15;
  const int back = (attr >> 4) & 7;
  Pen pen;
  pen.blink = canBlink && (attr & 0x80) != 0;
  if (colours >= 16) {
    pen.fore = TerminalColour(fore & 7) | (fore & 8);
    pen.back = TerminalColour(back);
  } else if (colours >= 8) {
    pen.fore = TerminalColour(fore & 7);
    pen.back = TerminalColour(back);
    pen.bold = (fore & 8) != 0;
  } else {
    pen.bold = (fore & 8) != 0 && fore != 8;
    pen.dim = fore == 8 && canDim;
    pen.reverse = back == 7;
  }
  return pen;
}

Painter::Painter(TermStrings strings, GlyphTable glyphs)
    : strings_(std::move(strings)), glyphs_(std::move(glyphs)) {
  if (!strings_.foreground || !strings_.background) strings_.colours = 0;
  for (int attr = 0; attr < 256; ++attr) {
    pens_[attr] = PenFor(static_cast<std::uint8_t>(attr), strings_.colours, !strings_.blink.empty(),
                         !strings_.dim.empty());
  }
}

void Painter::Resize(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  Invalidate();
}

void Painter::Invalidate() {
  frontValid_ = false;
  penKnown_ = false;
  row_ = -1;
  cursorVisible_ = -1;
}

void Painter::ResetPen(std::string& out) {
  // Normal attributes may also leave the line set: leave it first so the state stays known.
  if (lineSet_) out += strings_.lineSetOff;
  lineSet_ = false;
  out += strings_.sgr0;
  pen_ = Pen{};
  penKnown_ = true;
}

void Painter::SetPen(const Pen& pen, std::string& out) {
  if (penKnown_ && pen_ == pen) return;
  const bool reset = !penKnown_ || (pen_.bold && !pen.bold) || (pen_.blink && !pen.blink) ||
                     (pen_.reverse && !pen.reverse) || (pen_.dim && !pen.dim) ||
                     (pen.fore < 0 && pen_.fore >= 0) || (pen.back < 0 && pen_.back >= 0);
  if (strings_.ansiAttributes) {
    SetAnsiPen(pen, reset, out);
    return;
  }
  if (reset) ResetPen(out);
  if (pen.bold && !pen_.bold) out += strings_.bold;
  if (pen.dim && !pen_.dim) out += strings_.dim;
  if (pen.blink && !pen_.blink) out += strings_.blink;
  if (pen.reverse && !pen_.reverse) out += strings_.reverse;
  if (pen.fore >= 0 && pen.fore != pen_.fore) out += strings_.foreground(pen.fore);
  if (pen.back >= 0 && pen.back != pen_.back) out += strings_.background(pen.back);
  pen_ = pen;
}

void Painter::SetAnsiPen(const Pen& pen, bool reset, std::string& out) {
  // One SGR sequence for the whole change, its parameters joined by ';'.
  if (reset && lineSet_) {
    out += strings_.lineSetOff;
    lineSet_ = false;
  }
  std::string params;
  auto add = [&params](std::string_view p) {
    if (!params.empty()) params += ';';
    params += p;
  };
  const Pen from = reset ? Pen{} : pen_;
  if (reset) add("0");
  if (pen.bold && !from.bold) add("1");
  if (pen.dim && !from.dim) add("2");
  if (pen.blink && !from.blink) add("5");
  if (pen.reverse && !from.reverse) add("7");
  auto colour = [&add](int c, int base, int brightBase, const char* extended) {
    if (c < 8) {
      add(std::to_string(base + c));
    } else if (c < 16) {
      add(std::to_string(brightBase + c - 8));
    } else {
      add(std::string(extended) + std::to_string(c));
    }
  };
  if (pen.fore >= 0 && pen.fore != from.fore) colour(pen.fore, 30, 90, "38;5;");
  if (pen.back >= 0 && pen.back != from.back) colour(pen.back, 40, 100, "48;5;");
  if (!params.empty()) out += "\x1b[" + params + "m";
  pen_ = pen;
  penKnown_ = true;
}

void Painter::SetLineSet(bool on, std::string& out) {
  if (on == lineSet_) return;
  out += on ? strings_.lineSetOn : strings_.lineSetOff;
  lineSet_ = on;
}

void Painter::SetCursorVisible(bool visible, std::string& out) {
  if (cursorVisible_ == static_cast<int>(visible)) return;
  out += visible ? strings_.showCursor : strings_.hideCursor;
  cursorVisible_ = visible;
}

void Painter::MoveTo(int row, int col, const TextBuffer& grid, std::string& out) {
  if (row_ == row && col_ == col) return;
  std::string best = strings_.moveTo(row, col);
  if (row_ == row && col_ < col) {
    const int gap = col - col_;
    if (strings_.right) {
      std::string right = strings_.right(gap);
      if (!right.empty() && right.size() < best.size()) best = std::move(right);
    }
    // The cells in between are unchanged grid cells: writing them again may be shorter.
    if (gap <= kMaxRewrite && penKnown_ && col_ >= Left()) {
      std::string rewrite;
      const int gridRow = row - Top() + 1;
      bool ok = true;
      for (int c = col_; c < col && ok; ++c) {
        const Cell& cell = grid[CellIndex(gridRow, c - Left() + 1)];
        const Glyph& glyph = glyphs_[cell.ch];
        ok = pens_[cell.attr] == pen_ && glyph.lineSet == lineSet_;
        rewrite += glyph.bytes;
      }
      if (ok && rewrite.size() < best.size()) best = std::move(rewrite);
    }
  }
  out += best;
  row_ = row;
  col_ = col;
}

// The attribute of the grid's most common blank, when the terminal can clear the screen in it:
// it clears in the pen's colours (bce), the grid covers the whole terminal (no margin takes
// the colour) and the pen has no bold, dim, blink or reverse (a cleared cell takes none). Else -1.
int Painter::FillAttribute(const TextBuffer& grid) const {
  if (!strings_.backgroundErase || strings_.colours == 0 || rows_ != kScreenRows ||
      cols_ != kScreenCols) {
    return -1;
  }
  int count[256] = {};
  for (const Cell& cell : grid) {
    if (cell.ch == ' ') ++count[cell.attr];
  }
  int best = -1;
  for (int attr = 0; attr < 256; ++attr) {
    const Pen& pen = pens_[attr];
    if (pen.bold || pen.dim || pen.blink || pen.reverse || pen.back < 0) continue;
    if (count[attr] > 0 && (best < 0 || count[attr] > count[best])) best = attr;
  }
  return best;
}

void Painter::Paint(const TextBuffer& grid, const CursorShape& cursor, std::string& out) {
  if (!frontValid_) {
    ResetPen(out);
    // Cleared in the colours of the most common blank, the screen already shows those blanks.
    if (const int fill = FillAttribute(grid); fill >= 0) {
      SetPen(pens_[fill], out);
      front_.fill(Cell{' ', static_cast<std::uint8_t>(fill)});
      frontValid_ = true;
    }
    out += strings_.clear;
    row_ = 0;
    col_ = 0;
  }
  const int top = Top();
  const int left = Left();
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      const int i = CellIndex(r, c);
      const Cell cell = grid[i];
      if (frontValid_ && front_[i] == cell) continue;
      front_[i] = cell;
      const int row = top + r - 1;
      const int col = left + c - 1;
      if (strings_.lastCellScrolls && row == rows_ - 1 && col == cols_ - 1) continue;
      const Glyph& glyph = glyphs_[cell.ch];
      MoveTo(row, col, grid, out);
      SetPen(pens_[cell.attr], out);
      SetLineSet(glyph.lineSet, out);
      out += glyph.bytes;
      if (++col_ >= cols_) row_ = -1;  // at the right margin the cursor waits to wrap
    }
  }
  frontValid_ = true;
  if (cursor.visible && cursor.row >= 1 && cursor.row <= kScreenRows && cursor.col >= 1 &&
      cursor.col <= kScreenCols) {
    MoveTo(top + cursor.row - 1, left + cursor.col - 1, grid, out);
    SetCursorVisible(true, out);
  } else {
    SetCursorVisible(false, out);
  }
}

void Painter::PaintNotice(std::string_view text, std::string& out) {
  ResetPen(out);
  out += strings_.clear;
  const std::vector<std::string> lines = WrapText(text, cols_);
  const int first = std::max(0, (rows_ - static_cast<int>(lines.size())) / 2);
  for (int k = 0; k < static_cast<int>(lines.size()) && first + k < rows_; ++k) {
    const int col = std::max(0, (cols_ - TextWidth(lines[k])) / 2);
    out += strings_.moveTo(first + k, col);
    out += lines[k];
  }
  SetCursorVisible(false, out);
  frontValid_ = false;
  row_ = -1;
}

void Painter::Finish(std::string& out) {
  ResetPen(out);
  SetCursorVisible(true, out);
}

}  // namespace myolex
