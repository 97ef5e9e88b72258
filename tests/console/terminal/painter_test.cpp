// The painter: what it sends for a grid, a changed cell, colours, the cursor and the notice.
#include "painter.h"

#include <gtest/gtest.h>

#include <string>

namespace myolex {
namespace {

// The control strings of an xterm-like terminal.
TermStrings Xterm(int colours = 256, bool ansi = true) {
  TermStrings s;
  s.clear = "\x1b[H\x1b[2J";
  s.sgr0 = "\x1b(B\x1b[m";
  s.bold = "\x1b[1m";
  s.blink = "\x1b[5m";
  s.reverse = "\x1b[7m";
  s.hideCursor = "\x1b[?25l";
  s.showCursor = "\x1b[?25h";
  s.lineSetOn = "\x1b(0";
  s.lineSetOff = "\x1b(B";
  s.moveTo = [](int r, int c) {
    return "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
  };
  s.right = [](int n) { return "\x1b[" + std::to_string(n) + "C"; };
  s.foreground = [](int c) {
    return c < 8 ? "\x1b[3" + std::to_string(c) + "m" : "\x1b[9" + std::to_string(c - 8) + "m";
  };
  s.background = [](int c) { return "\x1b[4" + std::to_string(c) + "m"; };
  s.colours = colours;
  s.ansiAttributes = ansi;
  return s;
}

// ESC shown as "\e", for readable expectations.
std::string Show(const std::string& bytes) {
  std::string out;
  for (char c : bytes) out += c == '\x1b' ? std::string("\\e") : std::string(1, c);
  return out;
}

// What bytes draw, with the control sequences taken out.
std::string Glyphs(const std::string& bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\x1b') {
      out += bytes[i];
    } else if (bytes[i + 1] == '(') {
      i += 2;
    } else {
      for (i += 2; bytes[i] < 0x40 || bytes[i] > 0x7E; ++i) {
      }
    }
  }
  return out;
}

TextBuffer Blank(std::uint8_t attr = 0x07) {
  TextBuffer grid;
  grid.fill(Cell{' ', attr});
  return grid;
}

void Put(TextBuffer& grid, int row, int col, std::string_view text, std::uint8_t attr) {
  for (char c : text) grid[CellIndex(row, col++)] = Cell{static_cast<std::uint8_t>(c), attr};
}

const CursorShape kHidden{1, 1, false};

// A painter on an 80 x 25 (or larger) terminal that has drawn one frame already.
struct PainterTest : ::testing::Test {
  Painter painter{Xterm(), Utf8Glyphs()};
  TextBuffer grid = Blank(0x1E);
  std::string Frame(const CursorShape& cursor = kHidden) {
    std::string out;
    painter.Paint(grid, cursor, out);
    return out;
  }
  void SetUp() override {
    painter.Resize(25, 80);
    Put(grid, 25, 66, "10:59:58 am", 0x1E);
    Frame();
  }
};

TEST_F(PainterTest, AClockTickSendsOneMoveAndTheDigit) {
  grid[CellIndex(25, 73)].ch = '9';
  EXPECT_EQ(Show(Frame()), "\\e[25;73H9");
  // The next second rolls two digits over: they are neighbours, so one move serves both.
  Put(grid, 25, 66, "11:00:00", 0x1E);
  EXPECT_EQ(Show(Frame()), "\\e[25;67H1:00:00");
  EXPECT_EQ(Frame(), "");
}

TEST_F(PainterTest, AttributesCarryOverBetweenFrames) {
  grid[CellIndex(3, 5)] = Cell{'A', 0x4F};
  EXPECT_EQ(Show(Frame()), "\\e[3;5H\\e[97;41mA");
  grid[CellIndex(9, 5)] = Cell{'B', 0x4F};
  EXPECT_EQ(Show(Frame()), "\\e[9;5HB");
  // Leaving bright and blink takes a reset; the grid's own colours then come back.
  grid[CellIndex(9, 6)] = Cell{'C', 0x9E};
  grid[CellIndex(9, 7)] = Cell{'D', 0x1E};
  EXPECT_EQ(Show(Frame()), "\\e[5;93;44mC\\e[0;93;44mD");
}

TEST_F(PainterTest, ShortGapsAreWrittenOverOrSkipped) {
  grid[CellIndex(5, 10)].ch = 'x';
  grid[CellIndex(5, 12)].ch = 'y';  // one unchanged blank in between: written again
  grid[CellIndex(5, 40)].ch = 'z';  // far: the cursor moves right
  EXPECT_EQ(Show(Frame()), "\\e[5;10Hx y\\e[27Cz");
}

TEST_F(PainterTest, TheVisibleCursorEndsWhereTheConsoleHasIt) {
  grid[CellIndex(25, 73)].ch = '9';
  EXPECT_EQ(Show(Frame({12, 40, true})), "\\e[25;73H9\\e[12;40H\\e[?25h");
  grid[CellIndex(25, 73)].ch = '8';
  EXPECT_EQ(Show(Frame({12, 40, true})), "\\e[25;73H8\\e[12;40H");
  EXPECT_EQ(Show(Frame(kHidden)), "\\e[?25l");
}

TEST_F(PainterTest, ALargerTerminalShowsTheGridCentred) {
  painter.Resize(30, 100);
  const std::string out = Show(Frame());
  EXPECT_EQ(out.substr(0, out.find("\\e[93;44m") + 9), "\\e(B\\e[m\\e[H\\e[2J\\e[3;11H\\e[93;44m");
  const std::size_t row27 = out.find("\\e[27;11H");
  ASSERT_NE(row27, std::string::npos);
  EXPECT_EQ(out.find("10:59:58 am", row27), row27 + 9 + 65);
}

TEST_F(PainterTest, AFullRepaintDrawsEveryCellOnceInOrder) {
  painter.Invalidate();
  const std::string out = Frame();
  EXPECT_EQ(Show(out).substr(0, 17), "\\e(B\\e[m\\e[H\\e[2J");
  std::string text;
  for (int i = 0; i < kScreenRows * kScreenCols; ++i) text += static_cast<char>(grid[i].ch);
  EXPECT_EQ(Glyphs(out), text);
}

TEST(Painter, BottomRightCellIsLeftAloneWhereItWouldScroll) {
  TermStrings s = Xterm();
  s.lastCellScrolls = true;
  Painter painter(s, Utf8Glyphs());
  painter.Resize(25, 80);
  TextBuffer grid = Blank();
  std::string out;
  painter.Paint(grid, kHidden, out);
  grid[CellIndex(25, 79)].ch = 'a';
  grid[CellIndex(25, 80)].ch = 'b';
  out.clear();
  painter.Paint(grid, kHidden, out);
  EXPECT_EQ(Show(out), "\\e[25;79Ha");
}

TEST(Painter, NoControlByteOfTheGridReachesTheTerminal) {
  // Control strings without control bytes: then everything sent is free of them.
  TermStrings s;
  s.clear = "[clear]";
  s.sgr0 = "[sgr0]";
  s.bold = "[bold]";
  s.blink = "[blink]";
  s.reverse = "[rev]";
  s.moveTo = [](int r, int c) { return "[" + std::to_string(r) + "," + std::to_string(c) + "]"; };
  s.foreground = [](int c) { return "[f" + std::to_string(c) + "]"; };
  s.background = [](int c) { return "[b" + std::to_string(c) + "]"; };
  s.colours = 16;
  for (bool utf8 : {true, false}) {
    Painter painter(s, utf8 ? Utf8Glyphs() : NarrowGlyphs("lqkx", nullptr));
    TextBuffer grid;
    for (int i = 0; i < kScreenRows * kScreenCols; ++i) {
      grid[i] = Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7)};
    }
    std::string out;
    painter.Paint(grid, kHidden, out);
    for (char c : out) {
      const auto b = static_cast<unsigned char>(c);
      ASSERT_TRUE(b >= 0x20 && b != 0x7F) << "byte " << int(b) << (utf8 ? " utf8" : " narrow");
    }
  }
}

TEST(Painter, LineSetIsSwitchedOnlyAtItsEdges) {
  Painter painter(Xterm(), NarrowGlyphs("jjkkllmmqqxx", nullptr));
  painter.Resize(25, 80);
  TextBuffer grid = Blank();
  std::string out;
  painter.Paint(grid, kHidden, out);
  Put(grid, 2, 1,
      "\xc9\xcd\xcd\xbb"
      "A"
      "\xc8",
      0x07);
  out.clear();
  painter.Paint(grid, kHidden, out);
  EXPECT_EQ(Show(out), "\\e[2;1H\\e(0lqqk\\e(BA\\e(0m");
  // A reset of the attributes leaves the line set first, so its state stays known.
  grid[CellIndex(2, 7)] = Cell{0xCD, 0x87};
  grid[CellIndex(2, 8)] = Cell{0xCD, 0x07};
  out.clear();
  painter.Paint(grid, kHidden, out);
  EXPECT_EQ(Show(out), "\\e[5mq\\e(B\\e[0;37;40m\\e(0q");
}

TEST(Painter, TooSmallNoticeIsCentredAndWrapped) {
  Painter painter(Xterm(), Utf8Glyphs());
  const std::string text =
      "Myolex needs a terminal of at least 80 \u00d7 25; this one is 80 \u00d7 24.";
  painter.Resize(24, 80);
  EXPECT_FALSE(painter.Fits());
  std::string out;
  painter.PaintNotice(text, out);
  EXPECT_EQ(Show(out), "\\e(B\\e[m\\e[H\\e[2J\\e[12;8H" + text + "\\e[?25l");
  painter.Resize(10, 40);
  out.clear();
  painter.PaintNotice(text, out);
  EXPECT_EQ(Show(out),
            "\\e(B\\e[m\\e[H\\e[2J\\e[5;1HMyolex needs a terminal of at least 80 \u00d7"
            "\\e[6;9H25; this one is 80 \u00d7 24.\\e[?25l");
}

struct PenCase {
  std::uint8_t attr;
  int colours;
  Pen pen;
};

TEST(Painter, PensFollowTheTerminalsColours) {
  const PenCase cases[] = {
      // Blue and red trade places; brown is the terminal's yellow.
      {0x1F, 256, {15, 4, false, false, false}},
      {0x46, 256, {3, 1, false, false, false}},
      {0x1F, 8, {7, 4, true, false, false}},
      {0x8E, 16, {11, 0, false, true, false}},
      {0x8E, 8, {3, 0, true, true, false}},
      // Without colours: intensity is bold, a light background reverse.
      {0x0F, 0, {-1, -1, true, false, false}},
      {0x70, 0, {-1, -1, false, false, true}},
      {0x17, 0, {-1, -1, false, false, false}},
      {0xF0, 0, {-1, -1, false, true, true}},
      // Dark grey, a shadow's colour, is dim: bold would brighten what the shadow covers.
      {0x08, 0, {-1, -1, false, false, false, true}},
      {0x78, 0, {-1, -1, false, false, true, true}},
      {0x08, 8, {0, 0, true, false, false, false}},
  };
  for (const PenCase& c : cases) {
    EXPECT_EQ(PenFor(c.attr, c.colours, true, true), c.pen) << int(c.attr) << " on " << c.colours;
  }
  EXPECT_FALSE(PenFor(0x8E, 16, false, true).blink);
  // A terminal that cannot dim leaves dark grey plain.
  EXPECT_EQ(PenFor(0x08, 0, true, false), Pen{});
}

TEST(Painter, AShadowOnAMonochromeTerminalIsDimOrPlainNeverBold) {
  // "Hi" in bright white, then the shadow's dark grey over it (the pen is plain by then).
  struct Case {
    const char* name;
    bool ansi;
    std::string dim;
    std::string shadow;  // the bytes of the second frame
  } cases[] = {
      {"combined codes", true, "\x1b[2m", "\\e[3;5H\\e[2mHi"},
      {"one capability at a time", false, "\x1b[2m", "\\e[3;5H\\e[2mHi"},
      {"no dim: plain", true, "", "\\e[3;5HHi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TermStrings strings = Xterm(0, c.ansi);
    strings.dim = c.dim;
    Painter painter(strings, Utf8Glyphs());
    painter.Resize(25, 80);
    TextBuffer grid = Blank();
    Put(grid, 3, 5, "Hi", 0x0F);
    std::string out;
    painter.Paint(grid, kHidden, out);
    Put(grid, 3, 5, "Hi", 0x08);
    out.clear();
    painter.Paint(grid, kHidden, out);
    EXPECT_EQ(Show(out), c.shadow);
  }
}

TEST(Painter, WithoutCombinedCodesEachCapabilityIsSentAlone) {
  Painter painter(Xterm(8, false), Utf8Glyphs());
  painter.Resize(25, 80);
  TextBuffer grid = Blank();
  std::string out;
  painter.Paint(grid, kHidden, out);
  grid[CellIndex(1, 1)] = Cell{'A', 0x1E};
  out.clear();
  painter.Paint(grid, kHidden, out);
  EXPECT_EQ(Show(out), "\\e[1;1H\\e[1m\\e[33m\\e[44mA");
}

TEST(Painter, AFullRepaintClearsInTheColoursOfTheCommonestBlank) {
  // Blanks in yellow on blue, "Hi" in grey on black at (3, 5).
  TextBuffer grid = Blank(0x1E);
  Put(grid, 3, 5, "Hi", 0x07);
  struct Case {
    const char* name;
    bool bce;
    int colours, rows, cols;
    std::string start;   // up to the clear
    std::size_t glyphs;  // cells written after it
  } cases[] = {
      {"bce: only the text", true, 256, 25, 80, "\\e(B\\e[m\\e[93;44m\\e[H\\e[2J", 2},
      {"no bce", false, 256, 25, 80, "\\e(B\\e[m\\e[H\\e[2J", 2000},
      {"a larger terminal: its margins keep the terminal's colours", true, 256, 30, 100,
       "\\e(B\\e[m\\e[H\\e[2J", 2000},
      {"8 colours: the bright blank is bold, which a clear does not give", true, 8, 25, 80,
       "\\e(B\\e[m\\e[H\\e[2J", 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TermStrings strings = Xterm(c.colours);
    strings.backgroundErase = c.bce;
    Painter painter(strings, Utf8Glyphs());
    painter.Resize(c.rows, c.cols);
    std::string out;
    painter.Paint(grid, kHidden, out);
    const std::string shown = Show(out);
    EXPECT_EQ(shown.substr(0, c.start.size()), c.start);
    EXPECT_EQ(Glyphs(out).size(), c.glyphs);
    if (c.bce && c.glyphs == 2) {
      EXPECT_EQ(shown.substr(c.start.size()), "\\e[3;5H\\e[37;40mHi\\e[?25l");
    }
  }
}

// What goes out when "A" is written in the blanks' pen `first` and then "B" beside it in
// `second`, on an xterm of the given colours, after a first full paint.
std::string PenChangeBytes(int colours, std::uint8_t first, std::uint8_t second) {
  Painter painter(Xterm(colours), Utf8Glyphs());
  painter.Resize(25, 80);
  TextBuffer grid = Blank(first);
  std::string out;
  painter.Paint(grid, kHidden, out);
  grid[CellIndex(3, 5)].ch = 'A';
  grid[CellIndex(3, 6)] = Cell{'B', second};
  out.clear();
  painter.Paint(grid, kHidden, out);
  return Show(out);
}

TEST(Painter, EndingBoldKeepsTheColoursWhereTheTerminalHasThem) {
  // "A" in the first attribute (the pen of the blanks around it), then "B" in the second beside
  // it. Where the terminal takes the standard colour codes, normal intensity (22) ends bold
  // and dim without the full reset that would send the colours again; a terminal without
  // colours may predate that code and keeps the reset.
  struct Case {
    const char* name;
    int colours;
    std::uint8_t first, second;
    std::string bytes;
  } cases[] = {
      {"8 colours, the same colours", 8, 0x1E, 0x16, "\\e[3;5HA\\e[22mB"},
      {"8 colours, a new foreground", 8, 0x1E, 0x12, "\\e[3;5HA\\e[22;32mB"},
      {"8 colours, blink ends too: a reset", 8, 0x9E, 0x16, "\\e[3;5HA\\e[0;33;44mB"},
      {"no colours", 0, 0x1E, 0x16, "\\e[3;5HA\\e[0mB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PenChangeBytes(c.colours, c.first, c.second), c.bytes) << c.name;
  }
}

TEST(Painter, AChangeOfForegroundIsOneCodeWithTheIntensityItNeeds) {
  // As above: "A" in the blanks' pen, "B" beside it in another foreground on the same
  // background. The border of the end screen changes pens like this on every cell.
  struct Case {
    const char* name;
    int colours;
    std::uint8_t first, second;
    std::string bytes;
  } cases[] = {
      {"256 colours, dark to dark", 256, 0x02, 0x04, "\\e[3;5HA\\e[31mB"},
      {"256 colours, dark to bright", 256, 0x02, 0x0C, "\\e[3;5HA\\e[91mB"},
      {"256 colours, bright to dark", 256, 0x0E, 0x01, "\\e[3;5HA\\e[34mB"},
      {"8 colours, dark to dark", 8, 0x02, 0x04, "\\e[3;5HA\\e[31mB"},
      {"8 colours, bold begins", 8, 0x02, 0x0C, "\\e[3;5HA\\e[1;31mB"},
      {"8 colours, bold stays", 8, 0x0A, 0x0C, "\\e[3;5HA\\e[31mB"},
      {"8 colours, bold ends", 8, 0x0E, 0x01, "\\e[3;5HA\\e[22;34mB"},
      {"8 colours, a new background too", 8, 0x0E, 0x11, "\\e[3;5HA\\e[22;34;44mB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PenChangeBytes(c.colours, c.first, c.second), c.bytes) << c.name;
  }
}

TEST(Painter, ASingleCellSkipTakesTheShortestMove) {
  // "x" and "y" around one cell of other colours, which cannot be written over in their pen.
  struct Case {
    const char* name;
    std::string rightOne;
    std::string bytes;
  } cases[] = {
      {"cuf1", "\x1b[C", "\\e[5;10Hx\\e[Cy"},
      {"no cuf1", "", "\\e[5;10Hx\\e[1Cy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TermStrings strings = Xterm();
    strings.rightOne = c.rightOne;
    Painter painter(strings, Utf8Glyphs());
    painter.Resize(25, 80);
    TextBuffer grid = Blank(0x1E);
    grid[CellIndex(5, 11)] = Cell{'-', 0x4F};
    std::string out;
    painter.Paint(grid, kHidden, out);
    grid[CellIndex(5, 10)].ch = 'x';
    grid[CellIndex(5, 12)].ch = 'y';
    out.clear();
    painter.Paint(grid, kHidden, out);
    EXPECT_EQ(Show(out), c.bytes);
  }
}

}  // namespace
}  // namespace myolex
