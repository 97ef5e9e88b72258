// Turns the 80 x 25 cell grid into the bytes a terminal needs to show it, sending only what
// differs from what the terminal already shows.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/backend.h"
#include "console/cell.h"
#include "glyphs.h"

namespace myolex {

// The terminal's control strings, expanded from its description. Parameterised strings are
// functions; an empty string or function means the terminal lacks it.
struct TermStrings {
  std::string clear;  // clears the screen, cursor to the top left
  std::string sgr0;   // normal attributes (colours included)
  std::string bold;
  std::string dim;  // half-bright
  std::string blink;
  std::string reverse;
  std::string hideCursor;
  std::string showCursor;
  std::string lineSetOn;
  std::string lineSetOff;
  std::function<std::string(int row, int col)> moveTo;  // 0-based terminal cell
  std::function<std::string(int n)> right;              // moves the cursor n cells right
  std::string rightOne;                                 // moves the cursor one cell right
  std::function<std::string(int colour)> foreground;    // terminal colour numbers
  std::function<std::string(int colour)> background;
  int colours = 0;               // colours shown: 0 none, 8, or 16 and more
  bool ansiAttributes = false;   // attributes and colours are the standard SGR codes
  bool lastCellScrolls = false;  // writing the bottom-right cell scrolls the screen
  bool backgroundErase = false;  // clearing fills the screen with the current background (bce)
};

// How one attribute byte shows on the terminal: colours in terminal order (-1 the terminal's
// default) and the attributes.
struct Pen {
  int fore = -1;
  int back = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool dim = false;
  bool operator==(const Pen&) const = default;
};

// A PC colour number (0-7) in terminal order: red and blue trade places.
constexpr int TerminalColour(int pc) {
  return ((pc & 1) << 2) | (pc & 2) | ((pc & 4) >> 2);
}

// The pen of a PC attribute on a terminal with `colours` colours (0: none); blink only where
// the terminal can blink. Without colours intensity is bold and background 7 is reverse, but
// dark grey (intensity on black, a shadow's colour) is dim where the terminal can dim, else
// plain: bold would brighten what a shadow covers.
Pen PenFor(std::uint8_t attr, int colours, bool canBlink, bool canDim);

// The painter keeps a copy of what the terminal shows, its attributes and cursor, across
// frames. Invariants: when frontValid_ is false the next Paint clears the terminal and draws
// every cell (but the blanks the clear already shows, where it clears in their colours); row_ < 0
// means the terminal's cursor position is unknown; pen_ is the terminal's current pen whenever
// penKnown_. The control strings a frame uses are expanded once, at construction: moves in the
// standard form (ansiMoves_, ansiRight_) are written directly, colours come from the tables.
class Painter {
 public:
  Painter(TermStrings strings, GlyphTable glyphs);

  // The terminal's size in cells; what it shows is unknown afterwards.
  void Resize(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  // True when the 80 x 25 grid fits on the terminal.
  bool Fits() const { return rows_ >= kScreenRows && cols_ >= kScreenCols; }
  // 0-based terminal row and column of the grid's top left cell (the grid is centred).
  int Top() const { return (rows_ - kScreenRows) / 2; }
  int Left() const { return (cols_ - kScreenCols) / 2; }
  // Forgets what the terminal shows: the next Paint repaints everything.
  void Invalidate();

  // Appends to out the bytes that make the terminal show grid and cursor (the grid must fit).
  void Paint(const TextBuffer& grid, const CursorShape& cursor, std::string& out);
  // Appends a cleared screen with text (already in the terminal's encoding) centred on it in
  // the terminal's own colours, wrapped at blanks to the terminal's width; the cursor hidden.
  void PaintNotice(std::string_view text, std::string& out);
  // Appends what leaves the terminal in normal attributes with the cursor shown.
  void Finish(std::string& out);

 private:
  void MoveTo(int row, int col, const TextBuffer& grid, std::string& out);
  // The move to (row, col) and the move gap cells right, as the terminal spells them.
  void AppendMoveTo(int row, int col, std::string& out) const;
  std::size_t MoveToSize(int row, int col) const;
  void AppendRight(int gap, std::string& out) const;
  std::size_t RightSize(int gap) const;  // 0: the terminal cannot move right
  bool UsesRightOne(int gap) const;      // the one-cell move is the shorter
  void SetPen(const Pen& pen, std::string& out);
  void SetAnsiPen(const Pen& pen, bool reset, std::string& out);
  // For a change of the known pen to pen in its foreground alone (0), with bold begun (1) or
  // ended (2) on a terminal with the standard codes: the index into foreChanges_; else -1.
  int ForeChange(const Pen& pen) const;
  void SetLineSet(bool on, std::string& out);
  void SetCursorVisible(bool visible, std::string& out);
  void ResetPen(std::string& out);
  int FillAttribute(const TextBuffer& grid) const;

  TermStrings strings_;
  GlyphTable glyphs_;
  Pen pens_[256];
  bool ansiMoves_ = false;       // moveTo(r, c) is ESC [ r+1 ; c+1 H
  bool ansiRight_ = false;       // right(n) is ESC [ n C
  std::string foregrounds_[16];  // strings_.foreground(c), for the non-combined pens
  std::string backgrounds_[16];
  // ESC [ 3x m, ESC [ 1 ; 3x m and ESC [ 22 ; 3x m (or their bright forms) for each colour.
  std::string foreChanges_[3][16];
  // True when leaving bold or dim takes ESC [ 22 m rather than a full reset.
  bool normalIntensity_ = false;
  int rows_ = kScreenRows;
  int cols_ = kScreenCols;
  TextBuffer front_{};
  bool frontValid_ = false;
  Pen pen_{};
  bool penKnown_ = false;
  bool lineSet_ = false;
  int row_ = -1;
  int col_ = -1;
  int cursorVisible_ = -1;  // -1 unknown, 0 hidden, 1 shown
};

}  // namespace myolex
