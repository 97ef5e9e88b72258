// The machine profile: palette by display kind, speed classes, and the border animation.
#include <cmath>
#include <set>
#include <utility>

#include "quiz/whatcpu.h"
#include "quiz_fixture.h"

namespace myolex::testing {
namespace {

// Slots in the order black, blue, red, brown, white, light green, light cyan, light magenta,
// yellow, bright white, flash white.
std::vector<int> Slots(const Palette& p) {
  return {p.black,     p.blue,         p.red,    p.brown,       p.white,     p.lightGreen,
          p.lightCyan, p.lightMagenta, p.yellow, p.brightWhite, p.flashWhite};
}

TEST(MachineProfile, ColourAndMonochromeDisplaysFillEverySlot) {
  QuizRig colour({}, true);
  colour.quiz.DetectMachine();
  EXPECT_EQ(colour.quiz.Profile().display, DisplayKind::kColour);
  EXPECT_EQ(Slots(colour.quiz.Profile().palette),
            (std::vector<int>{0, 1, 4, 6, 7, 10, 11, 13, 14, 15, 31}));

  QuizRig mono({}, false);
  mono.quiz.DetectMachine();
  EXPECT_EQ(mono.quiz.Profile().display, DisplayKind::kMonochrome);
  EXPECT_EQ(Slots(mono.quiz.Profile().palette),
            (std::vector<int>{0, 0, 0, 7, 7, 0, 0, 0, 15, 15, 31}));
}

TEST(MachineProfile, ProcessorCodesMapToSpeedClasses) {
  using enum SpeedClass;
  const SpeedClass expected[8] = {kSlow, kSlow, kSlow, kSlow, kSlow, kMedium, kMedium, kFast};
  for (int code = 0; code < 8; ++code) EXPECT_EQ(SpeedClassOf(code), expected[code]) << code;
  // Every processor this program can run on is of the 80386 class or later.
  EXPECT_EQ(ProbeCpu(), 7);
  QuizRig rig({});
  rig.quiz.DetectMachine();
  EXPECT_EQ(rig.quiz.Profile().speed, SpeedClass::kFast);
}

// How many random numbers one BorderSparkle takes: one per cell drawn.
int RandomsTaken(SpeedClass speed) {
  QuizRig rig({});
  QuizRig twin({});
  rig.console.SeedRandom(42);
  twin.console.SeedRandom(42);
  rig.quiz.Preset(speed);
  rig.quiz.BorderSparkle();
  const double next = rig.console.NextRandom();
  for (int n = 0; n < 2000; ++n) {
    if (twin.console.NextRandom() == next) return n;
  }
  return -1;
}

TEST(BorderSparkle, DrawsOneCellPerRandomNumberByRing) {
  EXPECT_EQ(RandomsTaken(SpeedClass::kSlow), 202);
  EXPECT_EQ(RandomsTaken(SpeedClass::kMedium), 396);
  EXPECT_EQ(RandomsTaken(SpeedClass::kFast), 808);
}

TEST(BorderSparkle, EachColourIsItsRandomNumberScaledAndRoundedToTheNearest) {
  // Row 1 between its corners is drawn once, left to right, by the first line: cell k of it
  // takes the k-th random number r, as colour 14 r + 1 rounded to the nearest whole number.
  QuizRig rig({});
  QuizRig twin({});
  rig.console.SeedRandom(42);
  twin.console.SeedRandom(42);
  rig.quiz.Preset(SpeedClass::kFast);
  rig.quiz.BorderSparkle();
  twin.console.NextRandom();  // the corner, drawn again later
  for (int col = 2; col <= 77; ++col) {
    const int want = static_cast<int>(std::nearbyint(14.0 * twin.console.NextRandom() + 1.0));
    EXPECT_EQ(rig.console.Cells()[CellIndex(1, col)].attr, want) << col;
  }
}

TEST(BorderSparkle, PaintsTheRingsInBrightColoursOnBlack) {
  struct Case {
    SpeedClass speed;
    int distinct;                // cells painted, repaints counted once
    std::pair<int, int> cursor;  // after the line end of the last cell
  };
  for (const Case& c :
       {Case{SpeedClass::kSlow, 198, {2, 1}}, Case{SpeedClass::kMedium, 388, {3, 1}},
        Case{SpeedClass::kFast, 794, {21, 1}}}) {
    QuizRig rig({});
    rig.quiz.Preset(c.speed);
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
    EXPECT_EQ(painted, c.distinct) << static_cast<int>(c.speed);
    EXPECT_FALSE(colours.count(0)) << "no cell is black on black";
    EXPECT_EQ(rig.console.Foreground(), 7);
    EXPECT_EQ(rig.console.Background(), 0);
    EXPECT_EQ(rig.console.CursorPosition(), c.cursor);
  }

  // The full animation: three rings, then strokes down columns 4-10 and 72-75 and two
  // pieces of row 20 that leave the middle of the row open.
  QuizRig fast({});
  fast.quiz.Preset(SpeedClass::kFast);
  fast.quiz.BorderSparkle();
  EXPECT_EQ(fast.Text(21, 1, 80),
            "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄  ");
  EXPECT_EQ(fast.Text(20, 1, 80),
            "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄                        ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄  ");
  EXPECT_EQ(fast.Text(4, 1, 80),
            "▄▄▄▄▄▄▄▄▄▄                                                             ▄▄▄▄▄▄▄  ");
  EXPECT_EQ(fast.Text(24, 1, 80),
            "                                                                                ");
}

}  // namespace
}  // namespace myolex::testing
