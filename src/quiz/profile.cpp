// The machine profile: speed class, display kind, palette; the border animation.
#include "quiz/quiz.h"
#include "quiz/whatcpu.h"

namespace myolex {

void Quiz::DetectMachine() {
  profile_.speed = SpeedClassOf(ProbeCpu());
  // The video mode byte of the BIOS data area: 7 and 15 are the monochrome modes.
  const int videoMode = console_.ReadLowMemory(1097);
  if (videoMode == 7 || videoMode == 15) {
    profile_.display = DisplayKind::kMonochrome;
    profile_.palette = Palette::Monochrome();
  } else {
    profile_.display = DisplayKind::kColour;
    profile_.palette = Palette::Colour();
  }
}

namespace {

// One straight line of the animation: from (row1, col1) to (row2, col2), a row or a column.
struct SparkleLine {
  int row1, col1, row2, col2;
};

// The 25 lines in drawing order; a slow machine stops after 4, a medium one after 8.
constexpr SparkleLine kSparkleLines[] = {
    {1, 1, 1, 78},    {1, 78, 23, 78}, {23, 78, 23, 1}, {23, 1, 1, 1},     // outer ring
    {2, 2, 22, 2},    {22, 2, 22, 77}, {22, 77, 2, 77}, {2, 77, 2, 2},     // second ring
    {3, 3, 3, 76},    {3, 76, 21, 76}, {21, 76, 21, 3}, {21, 3, 2, 3},     // third ring
    {4, 75, 20, 75},  {20, 4, 4, 4},   {4, 74, 20, 74}, {20, 5, 4, 5},     //
    {4, 73, 20, 73},  {20, 6, 4, 6},   {4, 72, 20, 72}, {20, 7, 4, 7},     //
    {20, 8, 4, 8},    {20, 9, 4, 9},   {20, 10, 4, 10}, {20, 10, 20, 29},  //
    {20, 54, 20, 71},
};

int Step(int from, int to) {
  return from < to ? 1 : (from > to ? -1 : 0);
}

// std::nearbyint of a number in [0, 2^52), without the call into the maths library: adding
// 2^52 leaves no fraction bits, so the sum is rounded to a whole number in the current
// rounding mode (to nearest, halves to the even one), and taking 2^52 off again is exact.
int NearestWhole(double x) {
  constexpr double kNoFraction = 0x1.0p52;
  return static_cast<int>((x + kNoFraction) - kNoFraction);
}

}  // namespace

void Quiz::BorderSparkle() {
  int lines = 25;
  if (profile_.speed == SpeedClass::kSlow) {
    lines = 4;
  } else if (profile_.speed == SpeedClass::kMedium) {
    lines = 8;
  }
  // Each cell is drawn as a move, a colour and a line of one block, which on rows 1-23 of the
  // full scroll region only puts the block there: those cells go straight into the grid, and
  // the last one is drawn in full, leaving the cursor and colours as every other draw would.
  const bool direct = console_.ScrollTop() == 1 && console_.ScrollBottom() == kScreenRows - 1;
  TextBuffer& cells = console_.Cells();
  for (int i = 0; i < lines; ++i) {
    const SparkleLine& l = kSparkleLines[i];
    const int dr = Step(l.row1, l.row2);
    const int dc = Step(l.col1, l.col2);
    int row = l.row1;
    int col = l.col1;
    for (;;) {
      // Nearest whole number, halves to the even one (the default rounding mode).
      const int fore = NearestWhole(14.0 * console_.NextRandom() + 1.0);
      const bool end = row == l.row2 && col == l.col2;
      if (direct && !(end && i == lines - 1)) {
        cells[CellIndex(row, col)] = Cell{0xDC, MakeAttribute(fore, 0)};
      } else {
        console_.MoveCursor(row, col);
        console_.SetColours(fore, 0);
        console_.PrintLine("\xDC");
      }
      if (end) break;
      row += dr;
      col += dc;
    }
  }
  console_.SetColours(7, 0);
}

}  // namespace myolex
