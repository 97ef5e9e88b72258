// Rectangle operations on the cell grid: save, restore, paint, frame, scroll.
#include "window/screen.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace myolex::testing {
namespace {

using ScreenBoxTest = WindowTest;

TEST_F(ScreenBoxTest, FullScreenSaveDrawRestoreGivesBackEveryByte) {
  FillPattern();
  const TextBuffer before = console.Cells();
  ScreenBox box;
  SaveBox(console, {1, 1, 25, 80}, box);
  // The box holds columns minus one, rows minus one, then a character and attribute byte for each
  // cell in row order: 79, 24 and 4000 cell bytes. The size has two bytes more, which are not
  // examined here.
  ASSERT_EQ(box.size(), 2u * 80 * 25 + 4);
  EXPECT_EQ(static_cast<unsigned char>(box[0]), 79);
  EXPECT_EQ(static_cast<unsigned char>(box[1]), 24);
  EXPECT_EQ(box[2], static_cast<char>(before[0].ch));
  EXPECT_EQ(box[3], static_cast<char>(before[0].attr));

  // The frame starts at row 2 because FrameBox refuses row 1; the repaint below it covers row 1 as
  // well.
  FrameBox(console, mouse, {2, 1, 25, 80}, 14, 1, "", true);
  PaintAttributes(console, {1, 1, 25, 80}, 0x4F);
  ScrollBox(console, {2, 1, 25, 80}, 3, 2);
  console.MoveCursor(25, 1);
  console.PrintText("written over");
  // Without a changed screen the comparison after the restore would prove nothing.
  ASSERT_NE(console.Cells(), before);

  RestoreBox(console, 1, 1, box);
  EXPECT_EQ(console.Cells(), before);
}

TEST_F(ScreenBoxTest, SaveBoxOffTheScreenKeepsTheOldContents) {
  struct Case {
    int top, left, bottom, right;
  };
  // These break one edge apiece: right 81, top 0, bottom 26, left 0. SaveBox refuses such a
  // rectangle whole instead of clipping it, and must do so before it touches the box.
  for (const Case c : {Case{1, 1, 1, 81}, Case{0, 1, 2, 2}, Case{24, 1, 26, 2}, Case{1, 0, 2, 2}}) {
    ScreenBox box = "kept";
    SaveBox(console, {c.top, c.left, c.bottom, c.right}, box);
    EXPECT_EQ(box, "kept") << c.top << "," << c.left << "," << c.bottom << "," << c.right;
  }
}

TEST_F(ScreenBoxTest, RestoreBoxWritesOnlyItsRectangleAndNeverPastTheScreenEdge) {
  FillPattern();
  const TextBuffer pattern = console.Cells();
  ScreenBox box;
  SaveBox(console, {3, 5, 4, 14}, box);  // 10 x 2 cells
  console.ClearScreen();
  // From column 75 to 80 there is room for six of the ten columns; the other four must be dropped.
  RestoreBox(console, 24, 75, box);  // six columns of each row fit
  for (int i = 0; i < 2; ++i) {
    for (int k = 0; k < 6; ++k) {
      EXPECT_EQ(console.Cells()[CellIndex(24 + i, 75 + k)], pattern[CellIndex(3 + i, 5 + k)]);
    }
  }
  EXPECT_EQ(Rows(1, 23), std::string(23, '\n'));  // nothing wrapped round into other rows
  EXPECT_EQ(Text(24, 1, 74), std::string(74, ' '));
  // Cells lie row after row, so an unclipped seventh cell of row 24 would land in row 25, column
  // 1.
  EXPECT_EQ(Text(25, 1, 74), std::string(74, ' '));

  const TextBuffer before = console.Cells();
  // An origin off the screen, or an empty box without even its size bytes, writes nothing.
  RestoreBox(console, 0, 1, box);
  RestoreBox(console, 26, 1, box);
  RestoreBox(console, 1, 81, box);
  RestoreBox(console, 1, 1, ScreenBox{});
  EXPECT_EQ(console.Cells(), before);
}

TEST_F(ScreenBoxTest, PaintAttributesKeepsTheCharacters) {
  console.MoveCursor(5, 10);
  console.SetColours(14, 4);
  console.PrintText("Femur");
  // Painting replaces the attribute 4E that PrintText left under the word, and 0x108 comes out as
  // 08.
  PaintAttributes(console, {5, 9, 6, 15}, 0x108);  // the low eight bits count
  EXPECT_EQ(Rows(5, 6), "         Femur\n\n");
  EXPECT_EQ(Colours(5, 6, 8, 16),
            "gdddddddg  g=07 d=08\n"
            "gdddddddg  g=07 d=08\n");
  PaintAttributes(console, {1, 79, 1, 82}, 0x4F);  // clipped at column 80, not into row 2
  EXPECT_EQ(Colours(1, 2, 78, 80),
            "gRR  g=07 R=4F\n"
            "ggg  g=07\n");
  // Columns 81 and 82 of row 1 would be columns 1 and 2 of row 2 if the clip failed.
  EXPECT_EQ(Colours(2, 2, 1, 3), "ggg  g=07\n");
}

TEST_F(ScreenBoxTest, FrameBoxDrawsTheSetOrTheDefault) {
  FillPattern();
  // A frame set needs nine characters; with any fewer, such as these eight, the single line is
  // drawn.
  FrameBox(console, mouse, {2, 3, 5, 8}, 14, 1, "12345678", false);  // eight characters: default
  EXPECT_EQ(Text(2, 3, 8), "\xDA\xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(Text(3, 3, 8), "\xB3" + Text(3, 4, 7) + "\xB3");
  EXPECT_EQ(Text(5, 3, 8), "\xC0\xC4\xC4\xC4\xC4\xD9");
  EXPECT_EQ(Colours(2, 2, 3, 8), "YYYYYY  Y=1E\n");
  // The text cursor is left on the first interior cell, one row down and one column in from the
  // corner.
  EXPECT_EQ(console.CursorPosition(), std::make_pair(3, 4));

  // The nine characters are a three by three pattern read by rows. The middle ones repeat to fit
  // the width and height, and with fill true the fifth, e, covers the interior.
  FrameBox(console, mouse, {10, 10, 12, 14}, 15, 1, "abcdefghi", true);
  EXPECT_EQ(Text(10, 10, 14), "abbbc");
  EXPECT_EQ(Text(11, 10, 14), "deeef");
  EXPECT_EQ(Text(12, 10, 14), "ghhhi");
}

TEST_F(ScreenBoxTest, FrameBoxFillFalseLeavesTheInteriorCells) {
  FillPattern();
  const TextBuffer before = console.Cells();
  FrameBox(console, mouse, {4, 4, 9, 20}, 14, 1, "", false);
  for (int row = 5; row <= 8; ++row) {
    for (int col = 5; col <= 19; ++col) {
      EXPECT_EQ(console.Cells()[CellIndex(row, col)], before[CellIndex(row, col)])
          << row << "," << col;
    }
  }
}

TEST_F(ScreenBoxTest, FrameBoxRefusesRectanglesItCannotFrame) {
  struct Case {
    int top, left, bottom, right;
  };
  FillPattern();
  const TextBuffer before = console.Cells();
  // In order: two columns wide, so no interior; top on row 1; two rows high; left at 0; right at
  // 81; bottom at 26. Fill is true, so a partly drawn frame would change the pattern.
  for (const Case c : {Case{2, 5, 6, 6}, Case{1, 5, 6, 10}, Case{3, 5, 4, 10}, Case{3, 0, 6, 10},
                       Case{3, 75, 6, 81}, Case{20, 5, 26, 10}}) {
    FrameBox(console, mouse, {c.top, c.left, c.bottom, c.right}, 14, 1, "", true);
    EXPECT_EQ(console.Cells(), before)
        << c.top << "," << c.left << "," << c.bottom << "," << c.right;
  }
}

TEST_F(ScreenBoxTest, ScrollBoxMovesRowsUpAndBlanksInTheBackground) {
  for (int row = 3; row <= 6; ++row) {
    console.MoveCursor(row, 1);
    console.PrintText("row" + std::to_string(row) + "-abcdef");
  }
  // Sorted, this is rows 3 to 6, columns 4 to 8. In "row3-abcdef" that part is "3-abc", so only
  // those five characters move up.
  ScrollBox(console, {6, 8, 3, 4}, 1, 12);  // corners in either order; colour 12 gives red
  EXPECT_EQ(Rows(3, 6),
            "row4-abcdef\n"
            "row5-abcdef\n"
            "row6-abcdef\n"
            "row     def\n");
  // The blanked cells take the low three bits of the colour as background and black as text: 12
  // gives 4, hence 40.
  EXPECT_EQ(Colours(6, 6, 3, 9), "grrrrrg  g=07 r=40\n");
  EXPECT_EQ(Text(3, 1, 3), "row");  // columns outside the rectangle stay

  // A count of 0 blanks the whole rectangle. Colours 1 and 9 share the low bits 001, so both give
  // 10.
  for (int colour : {1, 9}) {
    ScrollBox(console, {3, 1, 6, 11}, 0, colour);
    EXPECT_EQ(Rows(3, 6), "\n\n\n\n");
    EXPECT_EQ(Colours(3, 3, 1, 12), "KKKKKKKKKKKg  g=07 K=10\n") << colour;
  }
}

}  // namespace
}  // namespace myolex::testing
