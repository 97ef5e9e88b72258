// The mouse driver interface over the headless device: presence test, positions, nesting.
#include "mouse/mouse.h"

#include <gtest/gtest.h>

#include <array>

#include "support/stack.h"

namespace myolex {
namespace {

// A mouse over a fresh console; the device has a mouse unless the test says otherwise.
struct MouseTest : ::testing::Test, testing::ConsoleStack<> {
  Mouse mouse{console};

  struct Read {
    std::int16_t row = 0, col = 0, left = 0, right = 0;
  };
  Read ReadOnce() {
    Read r;
    mouse.ReadMouse(r.row, r.col, r.left, r.right);
    return r;
  }
};

TEST_F(MouseTest, ResetFindsTheDriverOnTheFirstCall) {
  EXPECT_FALSE(mouse.MouseProbed());
  mouse.InitInputLayer();
  EXPECT_TRUE(mouse.MouseProbed());
  EXPECT_TRUE(mouse.MousePresent());
  EXPECT_EQ(mouse.HideDepth(), 1);
  std::int16_t ax = 0, bx = 0, cx = 0, dx = 0;
  mouse.CallMouseDriver(ax, bx, cx, dx);
  EXPECT_EQ(ax, -1);  // 0FFFFh: installed
}

TEST_F(MouseTest, PositionsAndButtonsConvertToCellsAndFlags) {
  mouse.ResetMouse();
  struct Case {
    MouseReport report;
    std::int16_t cx, dx, bx;
    std::int16_t row, col, left, right;
  };
  const Case cases[] = {
      {{1, 1, false, false}, 0, 0, 0, 1, 1, 0, 0},
      {{25, 80, true, false}, 632, 192, 1, 25, 80, -1, 0},
      {{12, 40, false, true}, 312, 88, 2, 12, 40, 0, -1},
      {{7, 3, true, true}, 16, 48, 3, 7, 3, -1, -1},
  };
  for (const Case& c : cases) {
    device.PushMouse(c.report);
    std::int16_t ax = 3, bx = 0, cx = 0, dx = 0;
    mouse.CallMouseDriver(ax, bx, cx, dx);
    EXPECT_EQ((std::array{bx, cx, dx}), (std::array{c.bx, c.cx, c.dx})) << c.row;
    device.PushMouse(c.report);
    const Read r = ReadOnce();
    EXPECT_EQ((std::array{r.row, r.col, r.left, r.right}),
              (std::array{c.row, c.col, c.left, c.right}))
        << c.row;
  }
}

TEST_F(MouseTest, HideAndShowNestAndShowNeverGoesBelowVisible) {
  mouse.ResetMouse();
  mouse.ShowPointer();
  EXPECT_EQ(mouse.HideDepth(), 0);
  mouse.ShowPointer();
  EXPECT_EQ(mouse.HideDepth(), 0);
  {
    PointerHidden outer(mouse);
    PointerHidden inner(mouse);
    EXPECT_EQ(mouse.HideDepth(), 2);
  }
  EXPECT_EQ(mouse.HideDepth(), 0);
  mouse.HidePointer();
  mouse.ResetMouse();  // a reset hides the pointer again, once
  EXPECT_EQ(mouse.HideDepth(), 1);
  const TextBuffer before = console.Cells();
  mouse.ShowPointer();
  EXPECT_EQ(console.Cells(), before);  // the terminal draws its own pointer
}

TEST_F(MouseTest, WithoutADriverNothingHappens) {
  device.SetMouse(false);
  device.PushMouse({5, 5, true, true});
  mouse.InitInputLayer();
  EXPECT_TRUE(mouse.MouseProbed());
  EXPECT_FALSE(mouse.MousePresent());
  mouse.HidePointer();
  mouse.HidePointer();
  EXPECT_EQ(mouse.HideDepth(), 1);
  std::int16_t ax = 3, bx = 7, cx = 8, dx = 9;
  mouse.CallMouseDriver(ax, bx, cx, dx);
  EXPECT_EQ((std::array{ax, bx, cx, dx}), (std::array<std::int16_t, 4>{3, 7, 8, 9}));
  const Read r = ReadOnce();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 0);
  EXPECT_FALSE(device.ScriptEmpty());  // the device's report was never read
  device.SetMouse(true);               // a driver that turns up later is not noticed
  mouse.ResetMouse();
  EXPECT_FALSE(mouse.MousePresent());
}

}  // namespace
}  // namespace myolex
