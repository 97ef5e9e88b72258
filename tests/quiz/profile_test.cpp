// The machine profile: palette by display kind, speed classes, and the border animation.
#include <set>
#include <utility>

#include "quiz/whatcpu.h"
#include "quiz_fixture.h"

namespace myolex::testing {
namespace {

// Slots in the order black, blue, red, brown, white, light green, light cyan, light magenta,
// yellow, bright white, flash white.
std::vector<int> Slots(const PaletteSlots& p) {
  return {p.PaletteBlack,  p.PaletteBlue,        p.PaletteRed,       p.PaletteBrown,
          p.PaletteWhite,  p.PaletteLightGreen,  p.PaletteLightCyan, p.PaletteLightMagenta,
          p.PaletteYellow, p.PaletteBrightWhite, p.PaletteFlashWhite};
}

TEST(MachineProfile, ColourAndMonochromeDisplaysFillEverySlot) {
  QuizRig colour({}, true);
  colour.quiz.DetectMachine();
  EXPECT_EQ(colour.quiz.st.VideoMode, 3);
  EXPECT_EQ(colour.quiz.st.DisplayKind, "Color");
  EXPECT_EQ(Slots(colour.quiz.st.Palette),
            (std::vector<int>{0, 1, 4, 6, 7, 10, 11, 13, 14, 15, 31}));

  QuizRig mono({}, false);
  mono.quiz.DetectMachine();
  EXPECT_EQ(mono.quiz.st.VideoMode, 7);
  EXPECT_EQ(mono.quiz.st.DisplayKind, "Monochrome");
  EXPECT_EQ(Slots(mono.quiz.st.Palette), (std::vector<int>{0, 0, 0, 7, 7, 0, 0, 0, 15, 15, 31}));
}

TEST(MachineProfile, ProcessorCodesMapToSpeedClasses) {
  const char* expected[8] = {"Slow", "Slow", "Slow", "Slow", "Slow", "Medium", "Medium", "Fast"};
  for (int code = 0; code < 8; ++code) EXPECT_EQ(SpeedClassOf(code), expected[code]) << code;
  // Every processor this program can run on is of the 80386 class or later.
  EXPECT_EQ(ProbeCpu(), 7);
  QuizRig rig({});
  rig.quiz.DetectMachine();
  EXPECT_EQ(rig.quiz.st.SpeedClass, "Fast");
}

// n lower half blocks, as UTF-8.
std::string Blocks(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "\u2584";
  return out;
}

// How many random numbers one BorderSparkle takes: one per cell drawn.
int RandomsTaken(const std::string& speed) {
  QuizRig rig({});
  QuizRig twin({});
  rig.console.SeedRandom(42);
  twin.console.SeedRandom(42);
  rig.quiz.st.SpeedClass = speed;
  rig.quiz.BorderSparkle();
  const double next = rig.console.NextRandom();
  for (int n = 0; n < 2000; ++n) {
    if (twin.console.NextRandom() == next) return n;
  }
  return -1;
}

TEST(BorderSparkle, DrawsOneCellPerRandomNumberByRing) {
  EXPECT_EQ(RandomsTaken("Slow"), 202);
  EXPECT_EQ(RandomsTaken("Medium"), 396);
  EXPECT_EQ(RandomsTaken("Fast"), 808);
}

TEST(BorderSparkle, PaintsTheRingsInBrightColoursOnBlack) {
  struct Case {
    std::string speed;
    int distinct;  // cells painted, repaints counted once
  };
  for (const Case& c : {Case{"Slow", 198}, Case{"Medium", 388}}) {
    QuizRig rig({});
    rig.quiz.st.SpeedClass = c.speed;
    rig.quiz.BorderSparkle();
    int painted = 0;
    std::set<int> colours;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const Cell cell = rig.console.Cells()[CellIndex(row, col)];
        if (cell.ch != 220) continue;
        ++painted;
        EXPECT_EQ(cell.attr & 0xF0, 0) << row << "," << col;
        colours.insert(cell.attr & 0x0F);
      }
    }
    EXPECT_EQ(painted, c.distinct) << c.speed;
    EXPECT_FALSE(colours.count(0)) << "no cell is black on black";
    EXPECT_EQ(rig.console.Foreground(), 7);
    EXPECT_EQ(rig.console.Background(), 0);
  }

  // The full animation: three rings, then strokes down columns 4-10 and 72-75 and two
  // pieces of row 20 that leave the middle of the row open.
  QuizRig fast({});
  fast.quiz.st.SpeedClass = "Fast";
  fast.quiz.BorderSparkle();
  EXPECT_EQ(fast.Text(21, 1, 80), Blocks(78) + "  ");
  EXPECT_EQ(fast.Text(20, 1, 80), Blocks(29) + std::string(24, ' ') + Blocks(25) + "  ");
  EXPECT_EQ(fast.Text(4, 1, 80), Blocks(10) + std::string(61, ' ') + Blocks(7) + "  ");
  EXPECT_EQ(fast.Text(24, 1, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace myolex::testing
