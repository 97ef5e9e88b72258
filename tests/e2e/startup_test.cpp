// The program on a real terminal: refusing a non-terminal, the too-small notice, resizing,
// colours, and the terminal given back on every way out.
#include <signal.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/e2e.h"

namespace myolex::e2e {
namespace {

// The main menu is the first screen that waits for the user; the banner before it takes a
// few seconds of timed pauses.

std::string TooSmallNotice(int cols, int rows) {
  return "Myolex needs a terminal of at least 80 × 25; this one is " + std::to_string(cols) +
         " × " + std::to_string(rows) + ".";
}

// Waits until the program has taken the terminal over and drawn something, and then sits
// still (at a timed pause or waiting for a key).
::testing::AssertionResult WaitForTakeOver(Terminal& t) {
  auto drawn = t.WaitUntil(
      [&] {
        if (!t.Modes().altScreen) return false;
        for (int r = 1; r <= t.rows(); ++r) {
          if (t.Row(r).find_first_not_of(' ') != std::string::npos) return true;
        }
        return false;
      },
      "the program to take the screen over");
  if (!drawn) return drawn;
  t.WaitForQuiet(Millis{150});
  return ::testing::AssertionSuccess();
}

// Leaves the main menu with Esc and the end screen with Space (typed as soon as the end screen
// has begun: it ends the end screen's opening pause and then the end screen itself).
void EndFromMainMenu(Terminal& t) {
  t.Type(kEsc);
  ASSERT_TRUE(t.WaitForNoText(kMenuPrompt));
  t.Type(" ");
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
    o.stdinTo = c.in;
    o.stdoutTo = c.out;
    o.stderrTo = Stream::kPipe;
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
    int row, col;  // where the notice's 65 columns stand, in the middle
  } cases[] = {{80, 24, 12, 8}, {79, 25, 13, 8}};
  // All cases start at once: their start-ups overlap.
  std::vector<std::unique_ptr<Terminal>> runs;
  for (const auto& c : cases) {
    Options o;
    o.cols = c.cols;
    o.rows = c.rows;
    runs.push_back(std::make_unique<Terminal>(o));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Terminal& t = *runs[i];
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows));
    std::string notice = TooSmallNotice(c.cols, c.rows);
    ASSERT_TRUE(t.WaitForText(notice));
    const auto [row, col] = *t.Find(notice);
    EXPECT_EQ(t.Find(notice), std::make_pair(c.row, c.col)) << t.Dump();
    // In the terminal's own colours, and alone on the screen.
    EXPECT_EQ(t.Cell(row, col).fg, -1);
    EXPECT_EQ(t.Cell(row, col).bg, -1);
    for (int r = 1; r <= c.rows; ++r) {
      if (r != row) {
        EXPECT_EQ(t.Row(r), std::string(static_cast<std::size_t>(c.cols), ' ')) << "row " << r;
      }
    }

    t.Resize(25, 80);
  }
  // Grown to 80 x 25, each program goes on to its main menu and ends normally.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    Terminal& t = *runs[i];
    SCOPED_TRACE(std::to_string(cases[i].cols) + " x " + std::to_string(cases[i].rows));
    EXPECT_TRUE(WaitForMainMenu(t));
    EXPECT_TRUE(t.WaitForNoText("Myolex needs a terminal"));
    EndFromMainMenu(t);
    EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
  }
}

TEST(Startup, EveryResizeRepaintsTheWholeScreenCentred) {
  Terminal t;
  ASSERT_TRUE(WaitForMainMenu(t));
  ASSERT_TRUE(t.WaitForQuiet());
  const std::string picture = t.Rows(1, 25);

  // 100 x 30: the same 25 rows, 10 columns right and 2 rows down, blank around them.
  t.Resize(30, 100);
  ASSERT_TRUE(t.WaitForTextAt(17 + 2, 23 + 10, kMenuPrompt));
  ASSERT_TRUE(t.WaitForQuiet());
  EXPECT_EQ(t.Rect(3, 11, 27, 90), picture);
  for (int r : {1, 2, 28, 29, 30}) EXPECT_EQ(t.Row(r), std::string(100, ' ')) << "row " << r;
  for (int r = 3; r <= 27; ++r) {
    EXPECT_EQ(t.Cell(r, 10).text + t.Cell(r, 91).text, "  ") << "row " << r;
  }

  // Too small, then back: the notice goes and the screen returns as it was.
  t.Resize(24, 80);
  ASSERT_TRUE(t.WaitForText(TooSmallNotice(80, 24)));
  EXPECT_TRUE(t.WaitForNoText(kMenuPrompt));
  t.Resize(25, 80);
  ASSERT_TRUE(t.WaitForTextAt(17, 23, kMenuPrompt));
  ASSERT_TRUE(t.WaitForQuiet());
  EXPECT_EQ(t.Rows(1, 25), picture);
}

TEST(Startup, ColoursOnSixteenAndEightColourTerminals) {
  // The main menu: "(C)" is bright white on white, its count line yellow on blue. PC colours
  // reach the terminal with bits 0 and 2 swapped (blue 1 is 4, brown 6 is 3); the bright ones
  // are 8-15 where the terminal has 16 colours, else 0-7 and bold. Read back as PC attributes,
  // both terminals show the same screen.
  struct Case {
    const char* term;
    int bright_white, yellow;
    bool bold;
  } cases[] = {{"xterm-256color", 15, 11, false}, {kTerm8, 7, 3, true}};
  std::vector<std::string> pictures;
  std::vector<std::unique_ptr<Terminal>> runs;  // started at once: their start-ups overlap
  for (const auto& c : cases) {
    Options o;
    o.term = c.term;
    runs.push_back(std::make_unique<Terminal>(o));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Terminal& t = *runs[i];
    SCOPED_TRACE(c.term);
    ASSERT_TRUE(t.WaitForTextAt(13, 22, "(C)hoose Area to Test", kStartTimeout));
    ASSERT_TRUE(t.WaitForQuiet());
    CellInfo key = t.Cell(13, 22);
    EXPECT_EQ(key.fg, c.bright_white);
    EXPECT_EQ(key.bg, 7);
    EXPECT_EQ(key.bold, c.bold);
    CellInfo count = t.Cell(3, 15);
    EXPECT_EQ(count.text, "T");
    EXPECT_EQ(count.fg, c.yellow);
    EXPECT_EQ(count.bg, 4);
    EXPECT_EQ(count.bold, c.bold);
    CellInfo plain = t.Cell(13, 25);  // "h" of "hoose": black on white, never bold
    EXPECT_EQ(plain.fg, 0);
    EXPECT_EQ(plain.bg, 7);
    EXPECT_FALSE(plain.bold);
    pictures.push_back(t.ScreenRows(1, 25) + t.AttributeRows(1, 25));
  }
  EXPECT_EQ(pictures[0], pictures[1]);
}

TEST(Startup, NormalEndGivesTheTerminalBack) {
  Terminal t;
  ASSERT_TRUE(WaitForMainMenu(t));
  EXPECT_TRUE(t.Modes().altScreen);
  EXPECT_TRUE(t.Modes().mouseDrag) << "held-button motion is not reported";
  EndFromMainMenu(t);
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(t.TerminalRestored());
}

TEST(Startup, CtrlZGivesTheTerminalBackAndResumesWithAFullRepaint) {
  // A job-control shell runs the program, as a user's shell would, and resumes it on Enter.
  Options o;
  o.program = "/bin/bash";
  o.args = {"-c", "set -m; '" + MyolexPath().string() +
                      "'; echo suspended; read -r x; fg >/dev/null; echo \"ended $?\"; sleep 5"};
  Terminal t(o);
  ASSERT_TRUE(WaitForMainMenu(t));
  ASSERT_TRUE(t.WaitForQuiet());
  const std::string picture = t.ScreenRows(1, 25) + t.AttributeRows(1, 25);

  t.Type("\x1a");
  ASSERT_TRUE(t.WaitForText("suspended"));
  EXPECT_TRUE(t.TerminalRestored());

  t.Type(kEnter);
  ASSERT_TRUE(t.WaitForTextAt(17, 23, kMenuPrompt));
  ASSERT_TRUE(t.WaitForQuiet());
  EXPECT_EQ(t.ScreenRows(1, 25) + t.AttributeRows(1, 25), picture);
  EndFromMainMenu(t);
  EXPECT_TRUE(t.WaitForText("ended 0"));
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
    ASSERT_TRUE(WaitForTakeOver(t));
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

namespace myolex::e2e {
namespace {

TEST(Startup, BothStatusBoxesReachTheTerminalBeforeTheWorkTheyAnnounce) {
  // Each box is overwritten before the program next waits: only a send of its own shows it.
  Terminal t;
  ASSERT_TRUE(WaitForMainMenu(t));
  EXPECT_NE(t.Output().find("Checking Database Integrity..."), std::string::npos);
  EXPECT_EQ(t.Output().find("Loading Questions.."), std::string::npos);
  t.Type("c");
  ASSERT_TRUE(t.WaitForText(kAreaDialog));
  t.Type(kEnter);
  ASSERT_TRUE(t.WaitForTextAt(1, 1, "Question Number: #"));
  EXPECT_NE(t.Output().find("Loading Questions.."), std::string::npos);
}

// The state letter of a process ('T' when stopped), from /proc/<pid>/stat.
char ProcessState(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = all.rfind(')');
  return close == std::string::npos || close + 2 >= all.size() ? '?' : all[close + 2];
}

TEST(Startup, AStopBySignalThenAContinueBringsTheProgramsLineModesBack) {
  Terminal t;
  ASSERT_TRUE(WaitForMainMenu(t));
  ASSERT_TRUE(t.WaitForQuiet());
  t.SendSignal(SIGSTOP);
  ASSERT_TRUE(t.WaitUntil([&] { return ProcessState(t.pid()) == 'T'; }, "the program stopped"));
  // The shell takes the terminal back in its own line mode, then `fg` continues the program.
  termios line = t.LineSettings();
  line.c_lflag |= ICANON | ECHO;
  t.SetLineSettings(line);
  t.SendSignal(SIGCONT);
  EXPECT_TRUE(t.WaitUntil([&] { return (t.LineSettings().c_lflag & (ICANON | ECHO)) == 0; },
                          "the line out of canonical mode, without echo"));
  // A key reaches the program at once, without Enter.
  t.Type("r");
  EXPECT_TRUE(t.WaitForText("(C)ontinue Instructions")) << t.Dump();
}

// True when the output sets the dim attribute (SGR parameter 2) anywhere.
bool SetsDim(const std::string& output) {
  for (std::size_t at = output.find("\x1b["); at != std::string::npos;
       at = output.find("\x1b[", at + 2)) {
    const std::size_t end = output.find_first_not_of("0123456789;", at + 2);
    if (end == std::string::npos || output[end] != 'm') continue;
    const std::string params = ";" + output.substr(at + 2, end - at - 2) + ";";
    if (params.find(";2;") != std::string::npos) return true;
  }
  return false;
}

TEST(Startup, ShadowsOnAMonochromeTerminalAreDimOrPlainNeverBold) {
  // The main menu's active window (rows 13-17, columns 20-65) casts its shadow on row 19,
  // columns 21-68, and on columns 67-68 of rows 13-18.
  struct Case {
    const char* name;
    const char* term;
    bool dim;
  } cases[] = {{"dim from terminfo", "xterm-256color", true},
               {"no dim: plain", "xterm-mono", false}};
  std::vector<std::unique_ptr<Terminal>> runs;  // started at once: their start-ups overlap
  for (const auto& c : cases) {
    Options o;
    o.term = c.term;
    o.env = {"NO_COLOR=1"};
    runs.push_back(std::make_unique<Terminal>(o));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    Terminal& t = *runs[i];
    ASSERT_TRUE(WaitForMainMenu(t));
    ASSERT_TRUE(t.WaitForQuiet());
    std::string bold;
    for (int col = 21; col <= 68; ++col) {
      if (t.Cell(19, col).bold) bold += " 19," + std::to_string(col);
    }
    for (int row = 13; row <= 18; ++row) {
      for (int col = 67; col <= 68; ++col) {
        if (t.Cell(row, col).bold) bold += " " + std::to_string(row) + "," + std::to_string(col);
      }
    }
    EXPECT_EQ(bold, "") << "bold shadow cells\n" << t.Dump();
    EXPECT_TRUE(t.Cell(13, 22).bold) << "bright white stays bold";
    EXPECT_EQ(SetsDim(t.Output()), cases[i].dim);
  }
}

}  // namespace
}  // namespace myolex::e2e
