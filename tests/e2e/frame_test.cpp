// The frame of the program in a real terminal: the start-up banner before the main menu, and
// the end screen with its pause, running clock and sparkling border, left with Space.
#include <chrono>
#include <string>

#include "support/e2e.h"

namespace myolex::e2e {
namespace {

constexpr const char* kCaption = "S O F T W A R E";
constexpr const char* kVersion = "Version 1.0  -  Human Anatomy Multiple-Choice Review";

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(FrameEndToEnd, StartUpShowsTheMakersScreenThenTheTitleThenTheMainMenu) {
  Terminal t;
  const Clock::time_point start = Clock::now();
  // The maker's screen: the caption at rest inside the blue panel under the title bar.
  ASSERT_TRUE(t.WaitForTextAt(18, 32, std::string(kCaption) + "  ")) << t.Dump();
  EXPECT_EQ(t.Cell(18, 3).text, " ") << "the trail of S is wiped";
  EXPECT_EQ(t.Cell(18, 78).text, " ") << "the trail of E is wiped";
  EXPECT_EQ(t.Cell(4, 1).text, "╔");
  EXPECT_EQ(t.Cell(23, 80).text, "╝");
  EXPECT_EQ(t.Cell(18, 40).bg, TerminalColour(1));
  EXPECT_EQ(t.Cell(2, 40).bg, TerminalColour(6));
  EXPECT_TRUE(t.Find("The Tarnwick MedStudy Line")) << t.Dump();
  EXPECT_FALSE(t.Find(kVersion));

  // The title screen follows after about 2.8 s, then the main menu after about 2.5 s more.
  ASSERT_TRUE(t.WaitForTextAt(25, 15, kVersion)) << t.Dump();
  const double title = SecondsSince(start);
  EXPECT_EQ(t.Cell(1, 3).text, "█");
  EXPECT_FALSE(t.Find(kCaption));
  ASSERT_TRUE(WaitForMainMenu(t)) << t.Dump();
  const double menu = SecondsSince(start);
  EXPECT_GE(title, 2.5);
  EXPECT_GE(menu - title, 2.0);
  t.Type("e ");
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
}

TEST(FrameEndToEnd, EndScreenRunsItsClockAndEndsOnSpaceWithTheTerminalRestored) {
  Terminal t;
  ASSERT_TRUE(WaitForMainMenu(t)) << t.Dump();
  t.Type("e");
  const Clock::time_point pressed = Clock::now();
  ASSERT_TRUE(t.WaitForText(kEndPrompt)) << t.Dump();
  EXPECT_GE(SecondsSince(pressed), 2.8) << "the three-second pause";
  ASSERT_TRUE(t.WaitForTextAt(11, 25, "Current time is: ")) << t.Dump();
  EXPECT_TRUE(t.Find("Todays date is: "));
  EXPECT_EQ(t.Cell(1, 1).text, "▄");

  // The clock runs while the screen waits; other keys leave it waiting.
  const std::string first = t.Row(11);
  t.Type("x\r");
  EXPECT_TRUE(t.WaitUntil([&] { return t.Row(11) != first; }, "the clock to move", Millis{2500}))
      << t.Dump();
  EXPECT_TRUE(t.Running());

  t.Type(" ");
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(t.TerminalRestored());
}

TEST(FrameEndToEnd, AKeyDuringThePauseEndsIt) {
  Terminal t;
  ASSERT_TRUE(WaitForMainMenu(t)) << t.Dump();
  t.Type("e");
  const Clock::time_point pressed = Clock::now();
  t.Type("x");
  ASSERT_TRUE(t.WaitForText(kEndPrompt)) << t.Dump();
  EXPECT_LT(SecondsSince(pressed), 2.0) << "well before the three seconds are up";
  t.Type(" ");
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(t.TerminalRestored());
}

}  // namespace
}  // namespace myolex::e2e
