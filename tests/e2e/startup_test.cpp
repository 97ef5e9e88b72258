// The program on a real terminal: refusing a non-terminal, the too-small notice, resizing,
// colours, and the terminal given back on every way out.
#include <signal.h>

#include <string>

#include "e2e/harness.h"

namespace myolex::e2e {
namespace {

constexpr const char* kChecking = "Checking Database Integrity...";

std::string TooSmallNotice(int cols, int rows) {
  return "Myolex needs a terminal of at least 80 × 25; this one is " + std::to_string(cols) +
         " × " + std::to_string(rows) + ".";
}

// Columns text takes on screen (one per code point).
int Width(const std::string& text) {
  int n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

TEST(Startup, RefusesToRunWithoutATerminal) {
  struct Case {
    const char* name;
    Stream in;
    Stream out;
  } cases[] = {
      {"stdin not a terminal", Stream::kNull, Stream::kTerminal},
      {"stdout not a terminal", Stream::kTerminal, Stream::kPipe},
      {"neither a terminal", Stream::kPipe, Stream::kPipe},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    o.stdin_to = c.in;
    o.stdout_to = c.out;
    o.stderr_to = Stream::kPipe;
    Terminal t(o);
    EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(2));
    EXPECT_EQ(t.Stderr(), "myolex: needs an interactive terminal\n");
    // Nothing drawn: not a byte to the terminal nor to the redirected output.
    EXPECT_EQ(t.BytesWritten(), 0u) << t.Dump();
    EXPECT_EQ(t.Stdout(), "");
  }
}

TEST(Startup, TooSmallTerminalShowsACentredNoticeUntilItGrows) {
  struct Case {
    int cols, rows;
  } cases[] = {{80, 24}, {79, 25}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    Options o;
    o.cols = c.cols;
    o.rows = c.rows;
    Terminal t(o);
    std::string notice = TooSmallNotice(c.cols, c.rows);
    ASSERT_TRUE(t.WaitForText(notice));
    auto [row, col] = *t.Find(notice);
    int right = c.cols - (col - 1 + Width(notice));
    EXPECT_LE(std::abs((col - 1) - right), 1) << "not centred across:\n" << t.Dump();
    EXPECT_LE(std::abs(row - (c.rows + 1) / 2), 1) << "not centred down:\n" << t.Dump();
    // In the terminal's own colours.
    EXPECT_EQ(t.Cell(row, col).fg, -1);
    EXPECT_EQ(t.Cell(row, col).bg, -1);
    EXPECT_FALSE(t.Find(kChecking)) << t.Dump();

    t.Resize(25, 80);
    EXPECT_TRUE(t.WaitForText(kChecking));
    EXPECT_TRUE(t.WaitForNoText("Myolex needs a terminal"));
    t.Type("x");
    EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
  }
}

TEST(Startup, EveryResizeRepaintsTheScreenCentred) {
  Terminal t;
  ASSERT_TRUE(t.WaitForText(kChecking));
  auto [row, col] = *t.Find(kChecking);

  t.Resize(24, 80);
  ASSERT_TRUE(t.WaitForText(TooSmallNotice(80, 24)));
  EXPECT_TRUE(t.WaitForNoText(kChecking));

  // 100 x 30: the 80 x 25 screen moves 10 columns right and 2 rows down.
  t.Resize(30, 100);
  EXPECT_TRUE(t.WaitForTextAt(row + 2, col + 10, kChecking));
  EXPECT_TRUE(t.WaitForNoText("Myolex needs a terminal"));

  t.Resize(25, 80);
  EXPECT_TRUE(t.WaitForTextAt(row, col, kChecking));
  t.Type("x");
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
}

TEST(Startup, BrightColoursOnSixteenAndEightColourTerminals) {
  // Bright white on blue: colour 15 where the terminal has 16 colours, else 7 and bold.
  struct Case {
    const char* term;
    int fg;
    bool bold;
  } cases[] = {{"xterm-256color", 15, false}, {kTerm8, 7, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.term);
    Options o;
    o.term = c.term;
    Terminal t(o);
    ASSERT_TRUE(t.WaitForText(kChecking));
    auto [row, col] = *t.Find(kChecking);
    CellInfo cell = t.Cell(row, col);
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, 4);  // PC blue (1) is colour 4 in the terminal's order
    EXPECT_EQ(cell.bold, c.bold);
  }
}

TEST(Startup, NormalEndGivesTheTerminalBack) {
  Terminal t;
  ASSERT_TRUE(t.WaitForText(kChecking));
  ASSERT_TRUE(t.Modes().alt_screen) << "the program never took the screen over";
  t.Type("x");
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(t.TerminalRestored());
}

TEST(Startup, SignalsGiveTheTerminalBackAndEndWithTheSignal) {
  // Each signal is sent with kill, or typed as the key the terminal turns into it.
  struct Case {
    const char* name;
    int signal;
    const char* typed;
  } cases[] = {
      {"SIGTERM", SIGTERM, nullptr},    {"SIGHUP", SIGHUP, nullptr},
      {"SIGINT", SIGINT, nullptr},      {"SIGQUIT", SIGQUIT, nullptr},
      {"typed Ctrl+C", SIGINT, "\x03"}, {"typed Ctrl+\\", SIGQUIT, "\x1c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Terminal t;
    ASSERT_TRUE(t.WaitForText(kChecking));
    ASSERT_TRUE(t.Modes().alt_screen) << "the program never took the screen over";
    if (c.typed) {
      t.Type(c.typed);
    } else {
      t.SendSignal(c.signal);
    }
    EXPECT_EQ(t.WaitForExit(), ExitStatus::Signal(c.signal));
    EXPECT_TRUE(t.TerminalRestored());
  }
}

}  // namespace
}  // namespace myolex::e2e
