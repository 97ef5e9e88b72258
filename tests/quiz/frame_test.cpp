// The frame of the program on the headless device: the start-up banner, the instructions pages
// and the end screen, seen in the frames the console presents.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/exit.h"
#include "quiz_fixture.h"
#include "support/headless.h"
#include "support/pictures.h"
#include "support/quiz_stack.h"
#include "text/cp437.h"

namespace myolex::testing {
namespace {

// Thrown by the device to stop the program at a chosen present.
struct Stopped {};

// The headless device that keeps the frames it is shown, each with the script time it was shown
// at, and can stop the program at a given present (stopAt, 1-based; 0 never).
class FilmingBackend : public HeadlessBackend {
 public:
  // The cells are held by value because the console goes on drawing into its own grid after a
  // present; a reference would show the newest screen in every entry. Times are the device's
  // monotonic time, so just the differences between them mean something.
  struct Frame {
    Nanos time;
    TextBuffer cells;
    CursorShape cursor;
  };

  // The base class presents first, so PresentCount() and Screen() already cover this present when
  // the checks below run. The frame is stored before the throw, so the present that stops the
  // program is itself in frames: with stopAt = 2, frames holds two entries.
  void Present(const TextBuffer& grid, const CursorShape& cursor) override {
    HeadlessBackend::Present(grid, cursor);
    // Presents beyond the cap still reach the base class and count towards stopAt; they are merely
    // not filmed.
    if (frames.size() < kKept) frames.push_back({Monotonic(), grid, cursor});
    // The test is for equality and comes after the base class has counted this present, so the
    // first one compares as 1 and a stopAt of 0 does not match. The exception travels out through
    // the quiz code to the EXPECT_THROW of the test.
    if (PresentCount() == stopAt) throw Stopped{};
  }

  // It has to stay above the largest stopAt in these tests, which is 200; otherwise the last
  // frames before the stop would be missing from the checks.
  static constexpr std::size_t kKept = 256;
  // Entry i is present number i + 1 as long as the cap is not reached, so frames[0] is the first
  // present.
  std::vector<Frame> frames;
  // Set it before the quiz call that is to be stopped, since it is compared at each present as it
  // happens.
  int stopAt = 0;
};

// The quiz over the filming device with the machine profile and today's date taken, as at
// start-up; the wall clock starts at 5 January 1994, 13:05:09.
struct FrameRig : QuizStack<FilmingBackend> {
  // The display kind and the wall clock go into the device before the quiz takes its machine
  // profile and its date text, so both come from the scripted values. The fixed clock is what lets
  // the pictures below spell out "January 05 1994". A test that wants another machine speed
  // presets it after this constructor.
  explicit FrameRig(bool colour = true, LocalTime clock = {1994, 1, 5, 13, 5, 9, 0}) {
    device.SetColour(colour);
    device.SetWallClock(clock);
    quiz.DetectMachine();
    quiz.MakeTodayText();
  }

  // Rows of a presented frame, or of the console's own cells.
  static std::string Rows(const TextBuffer& cells, int row1, int row2) {
    // This overload is static because a filmed frame needs no rig: it shows the screen as it was
    // at that present, whatever has been drawn since.
    return ScreenRows(cells, row1, row2);
  }
  // Reads the cells as they stand now, so it also shows what a call left behind after its last
  // present or after an exception cut it short.
  std::string Rows(int row1, int row2) const { return ScreenRows(console.Cells(), row1, row2); }
};

// The division is done in floating point, so parts of a second survive: 500,000,000 ns gives 0.5.
double Seconds(Nanos ns) {
  return static_cast<double>(ns) / 1e9;
}

// ---------------------------------------------------------------------------------------------
// The start-up banner

constexpr const char* kMakersScreen =
    "╔══════════════════════════════════════════════════════════════════════════════╗\n"
    "║                          The Tarnwick MedStudy Line                          ║\n"
    "╚══════════════════════════════════════════════════════════════════════════════╝\n"
    "╔══════════════════════════════════════════════════════════════════════════════╗\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║    ☼☼☼☼☼☼☼   ☼☼☼☼☼   ☼☼☼☼☼☼   ☼☼   ☼☼  ☼☼   ☼☼  ☼☼☼☼☼☼   ☼☼☼☼☼   ☼☼   ☼☼     ║\n"
    "║      ☼☼☼    ☼☼   ☼☼  ☼☼   ☼☼  ☼☼☼  ☼☼  ☼☼   ☼☼    ☼☼    ☼☼   ☼☼  ☼☼  ☼☼      ║\n"
    "║      ☼☼☼    ☼☼   ☼☼  ☼☼   ☼☼  ☼☼☼☼ ☼☼  ☼☼   ☼☼    ☼☼    ☼☼       ☼☼ ☼☼       ║\n"
    "║      ☼☼☼    ☼☼☼☼☼☼☼  ☼☼☼☼☼☼   ☼☼ ☼☼☼☼  ☼☼ ☼ ☼☼    ☼☼    ☼☼       ☼☼☼☼        ║\n"
    "║      ☼☼☼    ☼☼   ☼☼  ☼☼ ☼☼    ☼☼  ☼☼☼  ☼☼☼☼☼☼☼    ☼☼    ☼☼       ☼☼ ☼☼       ║\n"
    "║      ☼☼☼    ☼☼   ☼☼  ☼☼  ☼☼   ☼☼   ☼☼  ☼☼☼ ☼☼☼    ☼☼    ☼☼   ☼☼  ☼☼  ☼☼      ║\n"
    "║      ☼☼☼    ☼☼   ☼☼  ☼☼   ☼☼  ☼☼   ☼☼  ☼☼   ☼☼  ☼☼☼☼☼☼   ☼☼☼☼☼   ☼☼   ☼☼     ║\n"
    "║  _________________________________________________________________________   ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                              S O F T W A R E                                 ║\n"
    "║                                                                              ║\n"
    "║                             Author: L. Tarnwick                              ║\n"
    "║                                                                              ║\n"
    "║                    A Product of Tarnwick Software, Inc.                      ║\n"
    "╚══════════════════════════════════════════════════════════════════════════════╝\n"
    "\n"
    "\n";

// All 25 rows, one newline each. Blanks at the end of a row are left out, as ScreenRows gives
// them, so an empty row is a bare newline.
constexpr const char* kTitleScreen =
    "  ████                ████  ████              ████     ██████████████████\n"
    "  ██████            ██████    ████          ████     ████              ████\n"
    "  ████████        ████████      ████      ████      ████                ████\n"
    "  ████  ████    ████  ████        ██████████        ████                ████\n"
    "  ████    ████████    ████           ████           ████                ████\n"
    "  ████      ████      ████           ████            ████              ████\n"
    "  ████                ████           ████              ██████████████████\n"
    "\n"
    "  ████                ████           ████              ██████████████████\n"
    "  ████      ████      ████           ████            ████              ████\n"
    "  ████    ████████    ████           ████           ████                ████\n"
    "  ████  ████    ████  ████        ██████████        ████                ████\n"
    "  ████████        ████████      ████      ████      ████                ████\n"
    "  ██████            ██████    ████          ████     ████              ████\n"
    "  ████                ████  ████              ████     ██████████████████\n"
    "\n"
    "     ████                ██████████████████  ████              ████\n"
    "     ████                ████                  ████          ████\n"
    "     ████                ████                    ████      ████\n"
    "     ████                ██████████████            ██████████\n"
    "     ████                ████                    ████      ████\n"
    "     ████                ████                  ████          ████\n"
    "     ██████████████████  ██████████████████  ████              ████\n"
    "\n"
    "              Version 1.0  -  Human Anatomy Multiple-Choice Review\n";

// Presents of the banner: the caption with its trails (held 240 units), the maker's screen
// (1800 units), the title screen (1800 units).
TEST(Banner, MakersScreenTheCaptionsTrailsAndTheTitleScreenInTheirTimes) {
  // The default rig does not stop the device, so ShowBanner runs to its own end and all of its
  // presents are filmed.
  FrameRig rig;
  // Taken after the rig is built and just before the call, so that comparing it with the first
  // frame's time shows the banner starts without a delay.
  const Nanos start = rig.device.Monotonic();
  rig.quiz.ShowBanner();
  const auto& frames = rig.device.frames;
  // A fatal check, because the lines below index frames 0 to 2 and would read past the end if a
  // present were missing.
  ASSERT_EQ(frames.size(), 3u);

  // Trails: S behind the word from column 3, E in front of it up to column 78.
  EXPECT_EQ(FrameRig::Rows(frames[0].cells, 18, 18),
            "║ SSSSSSSSSSSSSSSSSSSSSSSSSSSSSS O F T W A R EEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEEE ║\n");
  // Comparing the whole picture also proves that the trails are gone: row 18 is back to the plain
  // spaced word, with its S in column 32 and its E in column 46.
  EXPECT_EQ(FrameRig::Rows(frames[1].cells, 1, 25), kMakersScreen);
  // Taken from the console after the call instead of from frames[2], which shows that the title is
  // left standing when the banner returns.
  EXPECT_EQ(FrameRig::Rows(rig.console.Cells(), 1, 25), kTitleScreen);

  // A unit is 1/40 of a clock tick (18.2065 ticks a second); nothing else takes time.
  EXPECT_EQ(frames[0].time, start);
  // 240 / 40 is an integer division, exact here: 6 ticks, and 6 / 18.2065 is about 0.3296 s. A
  // hold that is not a multiple of 40 units would lose its fraction in this form. The tolerance is
  // there because a tick is not a whole number of nanoseconds.
  EXPECT_NEAR(Seconds(frames[1].time - frames[0].time), 240 / 40 / 18.2065, 1e-6);
  // 1800 / 40 gives 45 ticks, about 2.4716 s.
  EXPECT_NEAR(Seconds(frames[2].time - frames[1].time), 1800 / 40 / 18.2065, 1e-6);
  // No present follows the title screen's hold, so its end is read from the device's clock after
  // the call.
  EXPECT_NEAR(Seconds(rig.device.Monotonic() - frames[2].time), 1800 / 40 / 18.2065, 1e-6);

  // The hidden cursor is checked in each frame, not just at the end, since a cursor shown during
  // one of the holds would be visible to the user.
  for (const auto& frame : frames) EXPECT_FALSE(frame.cursor.visible);
  // From here on the checks are on the state the banner hands to whatever runs next: a scroll
  // region of rows 1 to 24, which keeps row 25 out of scrolling, and bright white (15) on black
  // (0).
  EXPECT_EQ(rig.console.ScrollTop(), 1);
  EXPECT_EQ(rig.console.ScrollBottom(), 24);
  EXPECT_EQ(rig.console.Foreground(), 15);
  EXPECT_EQ(rig.console.Background(), 0);
}

// The colours of the makers' screen: rows 1-3 the bar, rows 4-23 the panel, then black.
constexpr const char* kMakersColour =
    "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN  N=6F\n"
    "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN  N=6F\n"
    "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN  N=6F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n";
// The colour maps have one letter per cell and end each row with a key of letter and attribute.
// The first hex digit is the background and the second the foreground, so 7F is bright white on
// grey and 0F bright white on black. As in the colour version, 23 rows are painted and rows 24 and
// 25 stay at 07.
constexpr const char* kMakersMonochrome =
    "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII  I=7F\n"
    "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII  I=7F\n"
    "IIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIIII  I=7F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n"
    "gggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggg  g=07\n";
// The colours of the title screen: the name bright white, its reflection grey, all on black.
constexpr const char* kTitleColours =
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggwwww  g=07 w=0F\n"
    "wwggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggwwww  g=07 w=0F\n"
    "wwggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggwwww  g=07 w=0F\n"
    "wwggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggwwww  g=07 w=0F\n"
    "wwggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggwwww  g=07 w=0F\n"
    "wwggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggwwww  g=07 w=0F\n"
    "wwggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggggwwww  g=07 w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n";

// Runs the banner once per display kind and compares attributes alone, since the text is checked
// by the test above. The makers' screen has a different map for each kind, while the title screen
// must come out the same on both.
TEST(Banner, PanelColoursFillEveryRisenRowOnBothKindsOfDisplay) {
  struct Case {
    bool colour;
    const char* makers;  // bright white on brown and on blue; on grey and on black
  };
  // The braced list lives until the loop is over, so holding its cases by reference is sound.
  for (const Case& c : {Case{true, kMakersColour}, Case{false, kMakersMonochrome}}) {
    // Names the display kind in a failure message, which would otherwise be the same for both
    // turns of the loop.
    SCOPED_TRACE(c.colour ? "colour" : "monochrome");
    FrameRig rig(c.colour);
    rig.quiz.ShowBanner();
    // Index 1 is the makers' screen, after the caption with its trails. Using at() turns a missing
    // frame into an exception instead of a read past the end.
    EXPECT_EQ(Colours(rig.device.frames.at(1).cells, 1, 25, 1, 80), c.makers);
    // One map serves both kinds of display. In its rows 9 to 15 the grey spans columns 3 to 76,
    // and the cells on either side of it keep bright white.
    EXPECT_EQ(Colours(rig.console.Cells(), 1, 25, 1, 80), kTitleColours);
  }
}

// ---------------------------------------------------------------------------------------------
// The instructions pages

constexpr const char* kPageOne =
    "╔══════════════════════════════════════════════════════════════════════════════╗\n"
    "║   This program is fairly intuitive, and easy to use. Simply press the number ║\n"
    "║ or highlighted letter corresponding to your choice from the choices given.   ║\n"
    "║                                                                              ║\n"
    "║   From the Main Menu you can (C)hoose the area you want the test questions   ║\n"
    "║ to be selected from, (E)nding the program or (R)eading program instructions. ║\n"
    "║                                                                              ║\n"
    "║   Selecting choose area to test will cause a window to pop up onscreen for   ║\n"
    "║ you to select the test area from.  Available in this version are questions   ║\n"
    "║ about the Upper and Lower extremity Origin and Insertions, and Random, which ║\n"
    "║ will test you in general anatomy.                                            ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║   Selecting End the program does just that. Program control returns to the   ║\n"
    "║ operating system. (Versions ARE available for Windows and OS2).              ║\n"
    "║                                                                              ║\n"
    "╚══════════════════════════════════════════════════════════════════════════════╝\n"
    "\n"
    "              (C)ontinue Instructions      (G)o Back To Main Menu\n";

// The box here closes on row 23, one row lower than on page one, so the key line follows it
// directly. On both pages the key line is on row 24, which PagesShown relies on.
constexpr const char* kPageTwo =
    "╔══════════════════════════════════════════════════════════════════════════════╗\n"
    "║   The program will let you know if you have selected the correct answer,     ║\n"
    "║ and if you haven't, will show what IS correct by placing a \"*\" next to the   ║\n"
    "║ correct answer. The program also keeps \"Score\" so you will know how many     ║\n"
    "║ questions you have answered, and what percentage correct you have.           ║\n"
    "║                                                                              ║\n"
    "║   You may exit the program at any time. Follow instructions at the bottom of ║\n"
    "║ the screen. The program keeps track of missed questions, and will sometimes  ║\n"
    "║ ask you to answer a missed question. It displays your prior choice as an     ║\n"
    "║ incorrect answer, and prompts you to choose another answer.                  ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "║                                                                              ║\n"
    "╚══════════════════════════════════════════════════════════════════════════════╝\n"
    "        (C)ontinue Program   (R)ead First Page Again  (G)o Back To Main Menu\n";

// This is the first 48 characters of row 25, the length the test cuts the row to. The date comes
// from the rig's clock and has a two-digit day.
constexpr const char* kStatusLine = "  Date: January 05 1994        Tarnwick Software";

// The pages' colours: the box bright white on blue, the key line's texts yellow, the status line
// bright white, on black.
constexpr const char* kPageOneColours =
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
    "wwwwwwwwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwwwwwwwwwwwwww  y=0E w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n";
// Differs from page one's map in having 23 blue rows instead of 22 and in a wider yellow stretch
// on row 24, which starts in column 9. The yellow runs through the gaps between the texts as well.
constexpr const char* kPageTwoColours =
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW  W=1F\n"
    "wwwwwwwwyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyyywwww  y=0E w=0F\n"
    "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n";

// ShowInstructions does not return while a page waits, so the script is made to run dry there: the
// page is drawn, asks for a key, and the device throws ScriptExhausted. The console then still
// holds the page that was waiting.
TEST(Instructions, BothPagesPicturedWithTheirColoursAndTheStatusLine) {
  struct Case {
    // An empty list stops at page one; the single "c" leads on to page two, which finds no key
    // left.
    std::vector<std::string> keys;  // the keys that lead to the page, which then waits
    const char* picture;
    const char* colours;
  };
  // The two cases are temporaries, but the list that holds them lasts as long as the loop.
  for (const Case& c :
       {Case{{}, kPageOne, kPageOneColours}, Case{{"c"}, kPageTwo, kPageTwoColours}}) {
    // The number of keys plus one is the page number: no key is page 1, one key is page 2.
    SCOPED_TRACE(c.keys.size() + 1);
    FrameRig rig;
    rig.console.SetColours(15, 0);  // as the main menu leaves them
    // The keys have to be in the script before the call, because the pages take them while
    // ShowInstructions is running.
    rig.device.PushKeys(c.keys);
    // Any other way out fails here. A normal return would mean that the page did not wait for a
    // key.
    EXPECT_THROW(rig.quiz.ShowInstructions(), ScriptExhausted);
    // The rig outlives the exception, so its console can be read as the page left it. Row 25 is
    // compared separately because the page pictures end at row 24.
    EXPECT_EQ(rig.Rows(1, 24), c.picture);
    // 48 is the length of kStatusLine; whatever stands further right on the row is not compared as
    // text, though its colours are covered by the next check.
    EXPECT_EQ(rig.Rows(25, 25).substr(0, 48), kStatusLine);
    // Unlike the picture, the colour map takes in all 25 rows, so it covers the status line and
    // the blank cells too.
    EXPECT_EQ(Colours(rig.console.Cells(), 1, 25, 1, 80), c.colours);
  }
}

// The page the user saw at each prompt: 1 or 2, from the hint line on row 24.
std::vector<int> PagesShown(const FilmingBackend& device) {
  // Repeats are kept, not folded together. A page presented twice for one prompt would appear
  // twice and fail the comparison, so the list also checks that there is one such present per
  // prompt.
  std::vector<int> pages;
  for (const auto& frame : device.frames) {
    // Row 24 is where both pages put their key line, and their texts differ there.
    const std::string row = ScreenRows(frame.cells, 24, 24);
    // The longer text is needed because page two also has a "(C)ontinue", followed by "Program".
    // For the same reason page two is known by its "(R)ead First Page Again", which page one
    // lacks; the "(G)o Back" part is on both and tells nothing.
    const int page = row.find("(C)ontinue Instructions") != std::string::npos   ? 1
                     : row.find("(R)ead First Page Again") != std::string::npos ? 2
                                                                                : 0;
    // A frame with neither key line, such as a cleared screen, is not a page and is passed over.
    if (page != 0) pages.push_back(page);
  }
  // The order is that of the presents, so it can be compared with the expected path step by step.
  return pages;
}

// On page one, g or G goes back to the menu and the other keys tried lead to page two. On page
// two, g or G goes back to the menu, r or R returns to page one, and the other keys tried go on
// with the program.
TEST(Instructions, EveryKeyPathThroughTheTwoPages) {
  // An extended key is two bytes, a zero and then the scan code. The length must be given, because
  // a string built from the bare literal would end at the zero and be empty. Home has the scan
  // code 0x47, the code of 'G', and Insert 0x52, the code of 'R', so a reader that looked at the
  // second byte alone would take them for letters.
  const std::string home("\0G", 2), insert("\0R", 2), f1("\0;", 2);
  struct Case {
    std::vector<std::string> keys;
    // One entry for each prompt on the way. In the longest case c, r, c, R, c, x gives 1, 2, 1, 2,
    // 1, 2, and the x on page two then leaves.
    std::vector<int> pages;
    // False stands for going on with the program.
    bool backToMenu;
    bool cleared;  // the screen is cleared on return (else page 1 stays)
  };
  // The clearing depends on the page that is left, not on the exit taken: "g" on page one keeps
  // the page, "c" then "g" clears, and "c", "r", "g" keeps it again because the user is back on
  // page one.
  const Case cases[] = {
      {{"g"}, {1}, true, false},
      {{"G"}, {1}, true, false},
      {{"c", "g"}, {1, 2}, true, true},
      {{"c", "G"}, {1, 2}, true, true},
      {{"c", "c"}, {1, 2}, false, true},
      {{"\x1B", " "}, {1, 2}, false, true},
      {{" ", "\x1B"}, {1, 2}, false, true},
      {{"x", "\r"}, {1, 2}, false, true},
      // Extended keys whose scan codes are the codes of G and R are neither.
      {{home, insert}, {1, 2}, false, true},
      {{f1, home}, {1, 2}, false, true},
      {{"c", "r", "c", "R", "c", "x"}, {1, 2, 1, 2, 1, 2}, false, true},
      {{"c", "r", "g"}, {1, 2, 1}, true, false},
  };
  for (const Case& c : cases) {
    // Prints the key list with a failure, as the cases differ in little else.
    SCOPED_TRACE(::testing::PrintToString(c.keys));
    FrameRig rig;
    rig.console.SetColours(15, 0);  // as the main menu leaves them
    rig.device.PushKeys(c.keys);
    // A path that needed more keys than the case lists would throw ScriptExhausted here and fail
    // the test.
    const InstructionsExit exit = rig.quiz.ShowInstructions();
    // The counterpart to the check against too few keys: nothing may be left over, so each key has
    // answered exactly the prompt it was meant for.
    EXPECT_TRUE(rig.device.ScriptEmpty());
    EXPECT_EQ(PagesShown(rig.device), c.pages);
    // Compares two truths, so that the case table can say yes or no instead of naming both exit
    // values.
    EXPECT_EQ(exit == InstructionsExit::kMainMenu, c.backToMenu);

    if (c.cleared) {
      // A blank row comes out as a lone newline, so 25 of them are an empty screen.
      EXPECT_EQ(rig.Rows(1, 25), std::string(25, '\n'));
      // Blank cells look alike as text, so the attributes are checked as well: the clearing has to
      // leave the colours of the menu.
      EXPECT_EQ(Colours(rig.console.Cells(), 1, 25, 1, 80), kAllBrightWhite);
    } else {
      // Leaving from page one clears nothing, so its picture is still on the console, key line
      // included.
      EXPECT_EQ(rig.Rows(1, 24), kPageOne);
    }
  }
}

// ---------------------------------------------------------------------------------------------
// The end screen

// The end screen entered as the main menu enters it, in bright white on black.
void Enter(FrameRig& rig) {
  // The colours must be set before the call, since the screen is drawn over what the menu left.
  // ShowEndScreen does not return in these tests; it leaves by ProgramEnd, or by Stopped when the
  // device cuts it off, so callers must expect an exception.
  rig.console.SetColours(15, 0);
  rig.quiz.ShowEndScreen();
}

// The score line of row 2 as the end screen shows it before its pause.
std::string ScoreLine(std::int64_t correct, std::int64_t asked) {
  // Each call builds a fresh rig, so neither the score nor the screen of one case can reach the
  // next.
  FrameRig rig;
  // Puts the counts in directly, without any questions having to be answered first.
  rig.quiz.Preset(RunScore::WithCounts(correct, asked));
  rig.device.stopAt = 1;  // the pause presents first
  EXPECT_THROW(Enter(rig), Stopped);
  // Screen() is the frame last presented. The stopping present is included because the device
  // records it before it throws.
  return FrameRig::Rows(rig.device.Screen(), 2, 2);
}

// The percentage is a whole number: 1 of 3 is shown as 33. Each number has two blanks before it,
// and the count of right answers has two after it as well. With no right answer row 2 stays empty,
// even when questions were asked.
TEST(EndScreen, ScoreLineOnlyAfterARightAnswerWithItsNumberSpacing) {
  struct Case {
    std::int64_t correct, asked;
    const char* row2;
  };
  // The last two cases separate "none right" from "none asked". For 0 of 0 a percentage has no
  // value, and the empty row shows that none is printed.
  const Case cases[] = {
      {7, 10, "          Your Score Was:  7  Correct out of  10 Questions or  70 %\n"},
      {1, 3, "          Your Score Was:  1  Correct out of  3 Questions or  33 %\n"},
      {3, 3, "          Your Score Was:  3  Correct out of  3 Questions or  100 %\n"},
      {53, 100, "          Your Score Was:  53  Correct out of  100 Questions or  53 %\n"},
      {0, 5, "\n"},
      {0, 0, "\n"},
  };
  for (const Case& c : cases) {
    // The counts are added to the message because the helper's own failure would not say which
    // case was running.
    EXPECT_EQ(ScoreLine(c.correct, c.asked), c.row2) << c.correct << " of " << c.asked;
  }
}

// The clock in the picture follows from the rig: 13:05:09 plus the three-second pause is 13:05:12,
// shown on a 12-hour clock as 1:05:12 PM. The ring takes up rows 1 to 23, and the prompt stands
// alone on row 25.
constexpr const char* kEndScreen =
    "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄\n"
    "▄         Your Score Was:  7  Correct out of  10 Questions or  70 %          ▄\n"
    "▄                                                                            ▄\n"
    "▄          ╔═════════════════════════════════════════════════════════╗       ▄\n"
    "▄          ║   ╔═══════════════════╗       ╔══════════════════╗      ║       ▄\n"
    "▄          ║   ║ Tarnwick Software ║       ║MedStudy Tutorials║      ║       ▄\n"
    "▄          ║   ╚═══════════════════╝═══════╚══════════════════╝      ║       ▄\n"
    "▄          ║        ║ ╔══════════════════════════════════╗ ║         ║       ▄\n"
    "▄          ║        ║ ║ Todays date is: January 05 1994  ║ ║         ║       ▄\n"
    "▄          ║        ║ ║                                  ║ ║         ║       ▄\n"
    "▄          ║        ║ ║ Current time is:  1:05:12 PM     ║ ║         ║       ▄\n"
    "▄          ║        ║ ║                                  ║ ║         ║       ▄\n"
    "▄          ║        ║ ║ We program to fill YOUR needs.   ║ ║         ║       ▄\n"
    "▄          ║        ║ ║ For more Info Contact:           ║ ║         ║       ▄\n"
    "▄          ║        ║ ╚══════════════════════════════════╝ ║         ║       ▄\n"
    "▄          ║        ╚════════╔═════════════════════╗═══════╝         ║       ▄\n"
    "▄          ║                 ║  Tarnwick Software  ║                 ║       ▄\n"
    "▄          ║                 ║   1400 Alder Court  ║                 ║       ▄\n"
    "▄          ╚═════════════════║ Fernhill, OR 97099  ║═════════════════╝       ▄\n"
    "▄                            ╚═════════════════════╝                         ▄\n"
    "▄                                                                            ▄\n"
    "▄                                                                            ▄\n"
    "▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄\n"
    "\n"
    "                       Press Space Bar To Continue....\n";

// Colours of rows 4-20, columns 11-71: the panels bright white on brown, on blue, on magenta,
// on green and on cyan, the texts bright white and yellow on blue, around them bright white on
// black.
constexpr const char* kEndScreenColours =
    "wNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNw  w=0F N=6F\n"
    "wNNNNMMMMMMMMMMMMMMMMMMMMMNNNNNNNEEEEEEEEEEEEEEEEEEEENNNNNNNw  w=0F N=6F M=5F E=2F\n"
    "wNNNNMMMMMMMMMMMMMMMMMMMMMNNNNNNNEEEEEEEEEEEEEEEEEEEENNNNNNNw  w=0F N=6F M=5F E=2F\n"
    "wNNNNMMMMMMMMMMMMMMMMMMMMMWWWWWWWEEEEEEEEEEEEEEEEEEEENNNNNNNw  w=0F W=1F N=6F M=5F E=2F\n"
    "wNNNNNNNNNWWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWWNNNNNNNNNNw  w=0F Y=1E W=1F N=6F\n"
    "wNNNNNNNNNWWYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWYWWNNNNNNNNNNw  w=0F Y=1E W=1F N=6F\n"
    "wNNNNNNNNNWWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWWNNNNNNNNNNw  w=0F Y=1E W=1F N=6F\n"
    "wNNNNNNNNNWWYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWYYYYYWWNNNNNNNNNNw  w=0F Y=1E W=1F N=6F\n"
    "wNNNNNNNNNWWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWWNNNNNNNNNNw  w=0F Y=1E W=1F N=6F\n"
    "wNNNNNNNNNWWYYWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWYYYYWWNNNNNNNNNNw  w=0F Y=1E W=1F N=6F\n"
    "wNNNNNNNNNWWYYWWWWWWWWWWWWWWWWWWWWWWYYYYYYYYYYYYWWNNNNNNNNNNw  w=0F Y=1E W=1F N=6F\n"
    "wNNNNNNNNNWWYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYYWWNNNNNNNNNNw  w=0F Y=1E W=1F N=6F\n"
    "wNNNNNNNNNWWWWWWWWWCCCCCCCCCCCCCCCCCCCCCCCWWWWWWWWNNNNNNNNNNw  w=0F W=1F N=6F C=3F\n"
    "wNNNNNNNNNNNNNNNNNNCCCCCCCCCCCCCCCCCCCCCCCNNNNNNNNNNNNNNNNNNw  w=0F N=6F C=3F\n"
    "wNNNNNNNNNNNNNNNNNNCCCCCCCCCCCCCCCCCCCCCCCNNNNNNNNNNNNNNNNNNw  w=0F N=6F C=3F\n"
    "wNNNNNNNNNNNNNNNNNNCCCCCCCCCCCCCCCCCCCCCCCNNNNNNNNNNNNNNNNNNw  w=0F N=6F C=3F\n"
    "wwwwwwwwwwwwwwwwwwwCCCCCCCCCCCCCCCCCCCCCCCwwwwwwwwwwwwwwwwwww  w=0F C=3F\n";

// Stops inside the loop's first pass, where the panels, the clock, the ring and the prompt are all
// on the screen at once.
TEST(EndScreen, PanelsTextsAndTheFirstPassOfTheLoopPictured) {
  FrameRig rig;
  // 7 of 10 fills row 2 with the line that ends in 70 %.
  rig.quiz.Preset(RunScore::WithCounts(7, 10));
  // Given after the rig has detected its machine, so that this speed is the one in force. At the
  // fast setting the inner rings would be drawn too, and the second one would cover the score line
  // that the picture expects.
  rig.quiz.Preset(SpeedClass::kSlow);  // the outer ring only, around the panels
  rig.device.stopAt = 2;               // the pause, then the first pass of the loop
  EXPECT_THROW(Enter(rig), Stopped);
  // The frame as presented, not the console's cells, so the picture is what a user would have
  // seen.
  const TextBuffer& screen = rig.device.Screen();
  EXPECT_EQ(FrameRig::Rows(screen, 1, 25), kEndScreen);
  // The area is limited to the panels and a column on each side, which leaves the ring's own
  // colours out of the comparison.
  EXPECT_EQ(Colours(screen, 4, 20, 11, 71), kEndScreenColours);
  EXPECT_EQ(
      Colours(screen, 25, 25, 1, 80),
      "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n");
}

// The pause ends on a waiting key without taking it; the key stays for the loop's first pass. That
// is why one Space both cuts the pause short and ends the program, while another key is taken and
// dropped by that pass.
TEST(EndScreen, ThreeSecondPauseEndsEarlyOnAKeyAndSpaceThenEndsAtOnce) {
  struct Case {
    const char* name;
    // Both 7 and 0 are used, so the pause is shown to last the same with and without a score line.
    std::int64_t correct;
    std::vector<std::string> keys;
    double pause;     // seconds from the pause to the first pass
    bool endsAtOnce;  // the first pass ends the program
  };
  // The keys are in the script before the screen is entered, so a case with a key has a pause of
  // 0.0 s, not merely a shorter one.
  const Case cases[] = {
      {"no key", 7, {}, 3.0, false},   {"no key, no right answer", 0, {}, 3.0, false},
      {"a key", 7, {"x"}, 0.0, false}, {"an extended key", 0, {std::string("\0;", 2)}, 0.0, false},
      {"Space", 7, {" "}, 0.0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameRig rig;
    rig.quiz.Preset(RunScore::WithCounts(c.correct, 10));
    rig.device.PushKeys(c.keys);
    // Present 1 is the pause, 2 the first pass and 3 the second pass. Reaching the third proves
    // that the first pass did not end the program.
    rig.device.stopAt = 3;
    if (c.endsAtOnce) {
      EXPECT_THROW(Enter(rig), ProgramEnd);
      // Two presents mean the pause and one pass: Space was read in the very first pass, before
      // the stop could come into play.
      EXPECT_EQ(rig.device.PresentCount(), 2);
    } else {
      EXPECT_THROW(Enter(rig), Stopped);
      // Without a key this holds from the start; with one it shows that the key was used up before
      // the second pass was presented.
      EXPECT_TRUE(rig.device.ScriptEmpty()) << "the first pass took the key";
    }
    const auto& frames = rig.device.frames;
    // Fatal, because frames[1] is read in the next line.
    ASSERT_GE(frames.size(), 2u);
    // The scripted time moves in whole nanoseconds, so 3,000,000,000 ns is 3.0 s without any
    // tolerance.
    EXPECT_DOUBLE_EQ(Seconds(frames[1].time - frames[0].time), c.pause);
    // The pause shows only the score line; the panels come after it.
    EXPECT_EQ(FrameRig::Rows(frames[0].cells, 3, 25), std::string(23, '\n'));
  }
}

// The text of row, columns col1..col2 of a frame, as UTF-8.
std::string Cols(const TextBuffer& cells, int row, int col1, int col2) {
  // The code page 437 bytes are gathered first and converted together. One cell is one byte here
  // but may become several in UTF-8, so columns have to be counted before the conversion.
  std::string cp437;
  // Both ends are included and columns start at 1. Unlike Rows, blanks at the end are kept, which
  // the clock tests need in order to see leftovers of a longer text.
  for (int col = col1; col <= col2; ++col)
    cp437 += static_cast<char>(cells[CellIndex(row, col)].ch);
  return Cp437ToUtf8(cp437);
}

// How many cells of a frame hold the sparkle's lower half block.
int SparkleCells(const TextBuffer& cells) {
  int n = 0;
  // 220 is the lower half block in code page 437. The comparison adds 1 or 0, and the colour of
  // the cell plays no part.
  for (const Cell& cell : cells) n += cell.ch == 220;
  return n;
}

// On colour the border is redrawn at a fixed rate and covers the score line; on monochrome there
// is no border and the clock alone changes the screen. The clock has to tick through consecutive
// seconds in both cases.
TEST(EndScreen, ClockRunsOnEveryPassAndTheBorderSparklesOnlyOnColourFifteenTimesASecond) {
  for (bool colour : {true, false}) {
    SCOPED_TRACE(colour ? "colour" : "monochrome");
    FrameRig rig(colour);
    rig.quiz.Preset(RunScore::WithCounts(7, 10));
    // One present for the pause and 199 from the loop, all within the number of frames the device
    // keeps.
    rig.device.stopAt = 200;
    // No key is scripted, so the loop goes on until the device stops it.
    EXPECT_THROW(Enter(rig), Stopped);

    // A sparkling pass every 1/15 s (each one changes the screen); without the sparkle the
    // screen changes only with the clock, twice a second at most.
    const auto& frames = rig.device.frames;
    // Starts from the first pass. Frame 0 belongs to the pause, and the three seconds after it
    // would break the even spacing.
    Nanos last = frames[1].time;
    for (std::size_t i = 2; i < frames.size(); ++i) {
      // A present that shows the same cells is no change, so it is left out and last stays put.
      // The time measured is then from one visible change to the next, across any such frames.
      if (frames[i].cells == frames[i - 1].cells) continue;
      if (colour) {
        // The integer division gives 66,666,666 ns, and the step must match it exactly.
        EXPECT_EQ(frames[i].time - last, 1'000'000'000 / 15) << i;
      } else {
        // A lower bound, not an exact value: the clock may be looked at twice a second, but its
        // text has whole seconds and need not differ each time.
        EXPECT_GE(frames[i].time - last, 500'000'000) << i;
      }
      // Moves on only after a change, because the unchanged frames above skip this line.
      last = frames[i].time;
    }

    // Holds the readings in order with neighbouring repeats folded into one, so many passes within
    // the same second give a single entry.
    std::vector<std::string> clocks;
    for (std::size_t i = 1; i < frames.size(); ++i) {
      const TextBuffer& frame = frames[i].cells;
      // Twelve columns: a blank, the ten characters of a time such as "1:05:12 PM", and a blank.
      const std::string clock = Cols(frame, 11, 42, 53);
      if (clocks.empty() || clocks.back() != clock) clocks.push_back(clock);
      // "Fast": every ring is redrawn on every pass, the second one over the score line.
      EXPECT_EQ(SparkleCells(frame), colour ? 794 : 0) << i;
      // On monochrome the text must be found at position 0, which fixes its first letter in column
      // 11. On colour the second ring has covered it, so it must not be found.
      EXPECT_EQ(Cols(frame, 2, 11, 67).find("Your Score"), colour ? std::string::npos : 0u);
    }
    // Guards the indexing below. The fourth reading also shows that the clock ran on past the
    // third.
    ASSERT_GE(clocks.size(), 4u);
    // 13:05:09 plus the three-second pause. The next two readings follow one second apart, so no
    // second is skipped.
    EXPECT_EQ(clocks[0], " 1:05:12 PM ");
    EXPECT_EQ(clocks[1], " 1:05:13 PM ");
    EXPECT_EQ(clocks[2], " 1:05:14 PM ");
  }
}

// The time gets one character shorter when 12:59:59 turns into 1:00:00, so its last letter would
// stay on the screen if the clock did not blank it.
TEST(EndScreen, ClockLeavesNothingOfALongerTimeBehind) {
  // 12:59:55 and the pause: the clock goes from " 12:59:58 PM" on to " 1:00:00 PM".
  FrameRig rig(false, {1994, 1, 5, 12, 59, 55, 0});
  // Enough on monochrome, where passes do not keep to the border's pace. At 15 a second, the 18
  // steps between the 19 passes would cover 1.2 s at most, too little to get from 12:59:58 to
  // 1:00:00.
  rig.device.stopAt = 20;
  EXPECT_THROW(Enter(rig), Stopped);
  std::vector<std::string> clocks;
  // Skips frame 0, the pause, in which the clock has not been drawn yet.
  for (std::size_t i = 1; i < rig.device.frames.size(); ++i) {
    // Columns 25 to 54 are 30 characters, the label and one column more than the longest time
    // needs, so leftovers to the right would be seen.
    const std::string text = Cols(rig.device.frames[i].cells, 11, 25, 54);
    if (clocks.empty() || clocks.back() != text) clocks.push_back(text);
  }
  // Fatal, as three readings are indexed below.
  ASSERT_GE(clocks.size(), 3u);
  EXPECT_EQ(clocks[0], "Current time is:  12:59:58 PM ");
  EXPECT_EQ(clocks[1], "Current time is:  12:59:59 PM ");
  // Two blanks at the end instead of one: the extra one stands where the M of "12:59:59 PM" was.
  // Without it the row would read "1:00:00 PMM".
  EXPECT_EQ(clocks[2], "Current time is:  1:00:00 PM  ");
}

// Follows the normal way out of the program. Space raises ProgramEnd, and the checks after the
// catch look at what has been put in order by then: the store, the mouse, the screen and the
// colours.
TEST(EndScreen, SpaceEndsTheProgramWithTheScreenClearedAndTheStoreClosed) {
  // Declared before the rig, so it is destroyed after it; the bank outlasts the store that opened
  // it.
  const TempBank bank({QuestionRow(1, 1)});
  FrameRig rig;
  // The store has to be open beforehand, or finding it closed at the end would prove nothing.
  rig.store.Open(bank.path(), "AnatDat");
  // The depth is remembered because the check is on the change: leaving must add one hide,
  // whatever the count was at the start.
  const int hidden = rig.mouse.HideDepth();
  // Other keys, extended ones too, are taken and dropped.
  rig.device.PushKeys({"x", std::string("\0;", 2), "\r", " "});
  try {
    // The first key "x" also cuts the pause short, so the loop begins at once and takes the four
    // keys in turn.
    Enter(rig);
    // Reached if the call comes back normally. Without it a returning end screen would skip the
    // catch block, and the check of the status would be lost unnoticed.
    ADD_FAILURE() << "the end screen returned";
  } catch (const ProgramEnd& end) {
    // Status 0 marks an ordinary end.
    EXPECT_EQ(end.status, 0);
  }
  // Shows that the keys before Space neither ended the program nor stayed behind.
  EXPECT_TRUE(rig.device.ScriptEmpty());
  EXPECT_FALSE(rig.store.IsOpen());
  // Exactly one hide more than before, so a second one on the way out would fail as well.
  EXPECT_EQ(rig.mouse.HideDepth(), hidden + 1);
  // Read from the console, since this is the state left behind after the loop's last filmed pass.
  EXPECT_EQ(rig.Rows(1, 25), std::string(25, '\n'));
  // The cleared cells must have grey on black, not the bright white that the end screen was
  // entered with.
  EXPECT_EQ(Colours(rig.console.Cells(), 1, 25, 1, 80), kAllGrey);
  // The current colours are checked apart from the cells, because they decide how later output
  // would look: 7 on 0 is the usual grey on black.
  EXPECT_EQ(rig.console.Foreground(), 7);
  EXPECT_EQ(rig.console.Background(), 0);
}

}  // namespace
}  // namespace myolex::testing
