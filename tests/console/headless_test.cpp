// The scripted test device: step order, bursts, clocks, the end of a script and screen pictures.
#include "support/headless.h"

#include <gtest/gtest.h>

#include <array>

#include "support/pictures.h"
#include "text/cp437.h"

namespace myolex {
namespace {

// These tests drive a HeadlessBackend with a script of key and mouse steps, then check what each
// take returns and how waiting moves its clocks. Steps queue in push order, and a take of the
// wrong kind leaves the front step in place. Waiting advances simulated time, so hours pass
// without delay. The last test fills a TextBuffer by hand and checks its printed text and
// attributes.
constexpr Nanos kSecond = 1'000'000'000;

TEST(HeadlessBackend, StepsAreTakenInOrderByTheirKind) {
  HeadlessBackend dev;
  dev.PushKey("a");
  dev.PushMouse({2, 3, true, false});
  dev.PushKey("b");
  EXPECT_EQ(dev.TakeMouse(), MouseReport{});  // a key is in front
  EXPECT_EQ(dev.TakeKey(), "a");
  EXPECT_EQ(dev.TakeKey(), "");  // a mouse step is in front
  EXPECT_EQ(dev.TakeMouse(), (MouseReport{2, 3, true, false}));
  EXPECT_EQ(dev.TakeMouse(), (MouseReport{2, 3, true, false}));  // the last known state
  EXPECT_EQ(dev.TakeKey(), "b");
  EXPECT_TRUE(dev.ScriptEmpty());
}

TEST(HeadlessBackend, BurstIsSeenAsItsLastReport) {
  HeadlessBackend dev;
  dev.PushMouseBurst({{4, 4, true, false}, {4, 4, false, false}, {5, 9, false, true}});
  // The burst is one step: a single take uses up all three reports, so the next one already gives
  // this position.
  dev.PushMouse({6, 6, false, false});
  EXPECT_EQ(dev.TakeMouse(), (MouseReport{5, 9, false, true}));
  EXPECT_EQ(dev.TakeMouse(), (MouseReport{6, 6, false, false}));
}

TEST(HeadlessBackend, WaitingReturnsOnInputOrMovesTheClocksToTheDeadline) {
  HeadlessBackend dev;
  dev.SetWallClock({2026, 12, 31, 23, 59, 59, 0});
  const Nanos t0 = dev.Monotonic();
  dev.WaitForInput(t0 + kSecond / 2);
  EXPECT_EQ(dev.Monotonic(), t0 + kSecond / 2);
  dev.WaitForInput(t0);  // a deadline already past
  EXPECT_EQ(dev.Monotonic(), t0 + kSecond / 2);
  dev.PushKey("x");
  dev.WaitForInput(t0 + 5 * kSecond);
  EXPECT_EQ(dev.Monotonic(), t0 + kSecond / 2);
  dev.TakeKey();
  // With the half second waited above, this makes 1.25 s after 23:59:59.00, which carries into the
  // new year at 00:00:00.25.
  dev.Advance(kSecond / 2 + 250'000'000);
  const LocalTime t = dev.WallClock();
  EXPECT_EQ((std::array{t.year, t.month, t.day, t.hour, t.minute, t.second, t.hundredths}),
            (std::array{2027, 1, 1, 0, 0, 0, 25}));
}

TEST(HeadlessBackend, ExhaustedScriptStopsTheTest) {
  HeadlessBackend dev;
  EXPECT_THROW(dev.WaitForInput(kForever), ScriptExhausted);
  dev.WaitForInput(dev.Monotonic() + 3600 * kSecond);  // an hour of waiting is allowed
  dev.WaitForInput(dev.Monotonic() + 1);
  EXPECT_THROW(dev.WaitForInput(dev.Monotonic() + kSecond), ScriptExhausted);
  dev.PushKey("k");  // a new step: the test goes on
  dev.WaitForInput(kForever);
  dev.TakeKey();
  // The same one-second wait threw before the key was pushed and taken.
  EXPECT_NO_THROW(dev.WaitForInput(dev.Monotonic() + kSecond));
}

TEST(HeadlessBackend, StepThatNobodyTakesStopsTheTest) {
  HeadlessBackend dev;
  dev.PushMouse({1, 1, true, false});
  EXPECT_THROW(
      for (;;) {
        // The mouse step stays in front of every key take, so only the exception ends this loop.
        dev.TakeKey();
        dev.WaitForInput(dev.Monotonic() + kSecond);
      },
      ScriptExhausted);
}

TEST(ScreenPictures, RowsAsUtf8AndAttributesAsHex) {
  TextBuffer grid{};
  const std::string text = Utf8ToCp437("╔═☺");
  for (int i = 0; i < 3; ++i) {
    grid[CellIndex(2, i + 1)] = Cell{static_cast<std::uint8_t>(text[i]), 0x1E};
  }
  grid[CellIndex(2, 5)] = Cell{0, 0x07};  // code 0 shows as a blank
  grid[CellIndex(2, 6)] = Cell{'x', 0xCF};
  EXPECT_EQ(ScreenRows(grid, 1, 3), "\n╔═☺  x\n\n");
  const std::string attrs = AttributeRows(grid, 2, 2);
  // One row is 80 cells of two hex digits plus a newline: 161.
  EXPECT_EQ(attrs.size(), 161u);
  EXPECT_EQ(attrs.substr(0, 12), "1E1E1E0707CF");
}

}  // namespace
}  // namespace myolex
