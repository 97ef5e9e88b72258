// The painter: a front buffer of what the terminal shows and the cheapest bytes to change it.
#include "painter.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <type_traits>
#include <utility>
#include <vector>

namespace myolex {
namespace {

static_assert(std::has_unique_object_representations_v<Cell>, "cells compare as bytes");

// Writing over at most this many unchanged cells is tried before a cursor move.
constexpr int kMaxRewrite = 8;

// Display width of text in the terminal's encoding (UTF-8 continuation bytes take no cell).
int TextWidth(std::string_view text) {
  int width = 0;
  for (char c : text) width += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return width;
}

// Splits text at blanks into lines of at most width cells (a longer word is cut).
[[gnu::cold]] std::vector<std::string> WrapText(std::string_view text, int width) {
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

// Decimal digits of a non-negative n.
std::size_t Digits(int n) {
  std::size_t d = 1;
  for (; n >= 10; n /= 10) ++d;
  return d;
}

void AppendNumber(std::string& out, int n) {
  char buf[12];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out.append(buf, end);
}

// True when moveTo spells every move ESC [ row+1 ; col+1 H (tried at a few cells).
[[gnu::cold]] bool IsAnsiMove(const std::function<std::string(int, int)>& moveTo) {
  for (const auto& [row, col] : {std::pair{0, 0}, {4, 9}, {23, 79}, {123, 456}}) {
    std::string want = "\x1b[";
    AppendNumber(want, row + 1);
    want += ';';
    AppendNumber(want, col + 1);
    want += 'H';
    if (moveTo(row, col) != want) return false;
  }
  return true;
}

// True when right spells every move ESC [ n C.
[[gnu::cold]] bool IsAnsiRight(const std::function<std::string(int)>& right) {
  for (const int n : {1, 2, 9, 10, 57, 123}) {
    std::string want = "\x1b[";
    AppendNumber(want, n);
    want += 'C';
    if (right(n) != want) return false;
  }
  return true;
}

// The parameters of one SGR sequence, joined by ';' as they are added.
class SgrParams {
 public:
  void Add(int value) {
    char* at = buf_ + size_;
    char* const end = buf_ + sizeof buf_;
    if (size_ > 0 && at < end) *at++ = ';';
    size_ = static_cast<std::size_t>(std::to_chars(at, end, value).ptr - buf_);
  }
  void AddColour(int c, int base, int brightBase, int extended) {
    if (c < 8) {
      Add(base + c);
    } else if (c < 16) {
      Add(brightBase + c - 8);
    } else {
      Add(extended);
      Add(5);
      Add(c);
    }
  }
  // Appends ESC [ params m, or nothing when there are none.
  void AppendTo(std::string& out) const {
    if (size_ == 0) return;
    out += "\x1b[";
    out.append(buf_, size_);
    out += 'm';
  }

 private:
  char buf_[64];  // at most 0;1;2;5;7;38;5;255;48;5;255
  std::size_t size_ = 0;
};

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

// Set-up, the too-small notice and the finish run once a screen at most: built for size.
[[gnu::cold]] Painter::Painter(TermStrings strings, GlyphTable glyphs)
    : strings_(std::move(strings)), glyphs_(std::move(glyphs)) {
  if (!strings_.foreground || !strings_.background) strings_.colours = 0;
  for (int attr = 0; attr < 256; ++attr) {
    pens_[attr] = PenFor(static_cast<std::uint8_t>(attr), strings_.colours, !strings_.blink.empty(),
                         !strings_.dim.empty());
  }
  ansiMoves_ = strings_.moveTo && IsAnsiMove(strings_.moveTo);
  ansiRight_ = strings_.right && IsAnsiRight(strings_.right);
  if (strings_.colours > 0) {
    // The pens' colours are at most 15.
    for (int c = 0; c < 16; ++c) {
      foregrounds_[c] = strings_.foreground(c);
      backgrounds_[c] = strings_.background(c);
    }
  }
  // A terminal that takes the standard colour codes takes the standard code for normal
  // intensity; one without colours may be older than it.
  normalIntensity_ = strings_.ansiAttributes && strings_.colours >= 8;
  // The commonest change of a coloured screen, a new foreground (with bold begun or ended),
  // spelt once here as the general case below would spell it.
  for (int c = 0; c < 16; ++c) {
    constexpr int kIntensity[] = {0, 1, 22};
    for (int change = 0; change < 3; ++change) {
      SgrParams params;
      if (kIntensity[change] != 0) params.Add(kIntensity[change]);
      params.AddColour(c, 30, 90, 38);
      params.AppendTo(foreChanges_[change][c]);
    }
  }
}

void Painter::AppendMoveTo(int row, int col, std::string& out) const {
  if (!ansiMoves_) {
    out += strings_.moveTo(row, col);
    return;
  }
  out += "\x1b[";
  AppendNumber(out, row + 1);
  out += ';';
  AppendNumber(out, col + 1);
  out += 'H';
}

std::size_t Painter::MoveToSize(int row, int col) const {
  if (!ansiMoves_) return strings_.moveTo(row, col).size();
  return 4 + Digits(row + 1) + Digits(col + 1);
}

bool Painter::UsesRightOne(int gap) const {
  if (gap != 1 || strings_.rightOne.empty()) return false;
  std::size_t counted = 0;
  if (ansiRight_) {
    counted = 4;
  } else if (strings_.right) {
    counted = strings_.right(1).size();
  }
  return counted == 0 || strings_.rightOne.size() < counted;
}

void Painter::AppendRight(int gap, std::string& out) const {
  if (UsesRightOne(gap)) {
    out += strings_.rightOne;
  } else if (ansiRight_) {
    out += "\x1b[";
    AppendNumber(out, gap);
    out += 'C';
  } else if (strings_.right) {
    out += strings_.right(gap);
  }
}

std::size_t Painter::RightSize(int gap) const {
  if (UsesRightOne(gap)) return strings_.rightOne.size();
  if (ansiRight_) return 3 + Digits(gap);
  return strings_.right ? strings_.right(gap).size() : 0;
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
  if (const int change = ForeChange(pen); change >= 0) {
    out += foreChanges_[change][pen.fore];
    pen_ = pen;
    return;
  }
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
  if (pen.fore >= 0 && pen.fore != pen_.fore) out += foregrounds_[pen.fore];
  if (pen.back >= 0 && pen.back != pen_.back) out += backgrounds_[pen.back];
  pen_ = pen;
}

int Painter::ForeChange(const Pen& pen) const {
  if (!strings_.ansiAttributes || !penKnown_ || pen.fore < 0 || pen.fore == pen_.fore ||
      pen.back != pen_.back || pen.blink != pen_.blink || pen.reverse != pen_.reverse || pen.dim ||
      pen_.dim) {
    return -1;
  }
  if (pen.bold == pen_.bold) return 0;
  if (pen.bold) return 1;
  return normalIntensity_ ? 2 : -1;
}

void Painter::SetAnsiPen(const Pen& pen, bool reset, std::string& out) {
  // One SGR sequence for the whole change, its parameters joined by ';'. Where only bold or dim
  // ends, normal intensity (22) keeps the colours that a reset would have to send again.
  const bool intensityOnly = reset && normalIntensity_ && penKnown_ &&
                             !(pen_.blink && !pen.blink) && !(pen_.reverse && !pen.reverse) &&
                             !(pen.fore < 0 && pen_.fore >= 0) && !(pen.back < 0 && pen_.back >= 0);
  if (intensityOnly) reset = false;
  if (reset && lineSet_) {
    out += strings_.lineSetOff;
    lineSet_ = false;
  }
  SgrParams params;
  Pen from = reset ? Pen{} : pen_;
  if (reset) params.Add(0);
  if (intensityOnly) {
    params.Add(22);
    from.bold = false;
    from.dim = false;
  }
  if (pen.bold && !from.bold) params.Add(1);
  if (pen.dim && !from.dim) params.Add(2);
  if (pen.blink && !from.blink) params.Add(5);
  if (pen.reverse && !from.reverse) params.Add(7);
  if (pen.fore >= 0 && pen.fore != from.fore) params.AddColour(pen.fore, 30, 90, 38);
  if (pen.back >= 0 && pen.back != from.back) params.AddColour(pen.back, 40, 100, 48);
  params.AppendTo(out);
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
  // The shortest of: the move to the cell, a move right, writing the cells in between again.
  enum class Way { kMoveTo, kRight, kRewrite } way = Way::kMoveTo;
  std::size_t best = MoveToSize(row, col);
  const int gap = col - col_;
  const int gridRow = row - Top() + 1;
  if (row_ == row && col_ < col) {
    if (const std::size_t right = RightSize(gap); right > 0 && right < best) {
      best = right;
      way = Way::kRight;
    }
    // The cells in between are unchanged grid cells: writing them again may be shorter.
    if (gap <= kMaxRewrite && penKnown_ && col_ >= Left()) {
      std::size_t rewrite = 0;
      bool ok = true;
      for (int c = col_; c < col && ok; ++c) {
        const Cell& cell = grid[CellIndex(gridRow, c - Left() + 1)];
        const Glyph& glyph = glyphs_[cell.ch];
        ok = pens_[cell.attr] == pen_ && glyph.lineSet == lineSet_;
        rewrite += glyph.bytes.size();
      }
      if (ok && rewrite < best) way = Way::kRewrite;
    }
  }
  switch (way) {
    case Way::kMoveTo:
      AppendMoveTo(row, col, out);
      break;
    case Way::kRight:
      AppendRight(gap, out);
      break;
    case Way::kRewrite:
      for (int c = col_; c < col; ++c)
        out += glyphs_[grid[CellIndex(gridRow, c - Left() + 1)].ch].bytes;
      break;
  }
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
    // An unchanged row is passed over in one comparison.
    const int rowStart = CellIndex(r, 1);
    if (frontValid_ &&
        std::memcmp(&front_[rowStart], &grid[rowStart], sizeof(Cell) * kScreenCols) == 0) {
      continue;
    }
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

[[gnu::cold]] void Painter::PaintNotice(std::string_view text, std::string& out) {
  ResetPen(out);
  out += strings_.clear;
  const std::vector<std::string> lines = WrapText(text, cols_);
  const int first = std::max(0, (rows_ - static_cast<int>(lines.size())) / 2);
  for (int k = 0; k < static_cast<int>(lines.size()) && first + k < rows_; ++k) {
    const int col = std::max(0, (cols_ - TextWidth(lines[k])) / 2);
    AppendMoveTo(first + k, col, out);
    out += lines[k];
  }
  SetCursorVisible(false, out);
  frontValid_ = false;
  row_ = -1;
}

[[gnu::cold]] void Painter::Finish(std::string& out) {
  ResetPen(out);
  SetCursorVisible(true, out);
}

}  // namespace myolex
