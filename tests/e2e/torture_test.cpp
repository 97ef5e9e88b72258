// The program on a hostile terminal: resized, signalled and hung up in the middle of a
// question, a dialog and the end screen; a terminal that stops reading; older terminal types
// and a locale without UTF-8.
#include <signal.h>
#include <sys/syscall.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"

namespace myolex::e2e {
namespace {

// The screens where the program waits for the user, in the order one test reaches them.
enum class Screen { kDialog, kQuestion, kEndScreen };

const char* Name(Screen s) {
  switch (s) {
    case Screen::kDialog:
      return "the area dialog";
    case Screen::kQuestion:
      return "a question";
    case Screen::kEndScreen:
      return "the end screen";
  }
  return "";
}

// Takes the program from the screen before `to` (the banner, for the dialog) to `to`: the area
// dialog from the main menu; question #80 from the dialog; the end screen after a right
// answer to it (a key ends the end screen's opening pause).
::testing::AssertionResult Advance(Terminal& t, Screen to) {
  switch (to) {
    case Screen::kDialog:
      if (auto r = WaitForMainMenu(t); !r) return r;
      t.Type("c");
      return t.WaitForText(kAreaDialog);
    case Screen::kQuestion:
      t.Type(kTab);
      t.Type(kEnter);
      return t.WaitForTextAt(23, 25, kAnswerPrompt);
    case Screen::kEndScreen:
      t.Type("4");
      if (auto r = t.WaitForTextAt(3, 42, "SCORE:  100% OF  1 QUESTIONS."); !r) return r;
      t.Type(kEsc);
      if (auto r = t.WaitForTextAt(2, 11, "Your Score Was:"); !r) return r;
      t.Type("x");
      return t.WaitForTextAt(25, 24, kEndPrompt);
  }
  return ::testing::AssertionFailure() << "no such screen";
}

// Takes a freshly started program to `screen`.
::testing::AssertionResult GoTo(Terminal& t, Screen screen) {
  for (Screen s : {Screen::kDialog, Screen::kQuestion, Screen::kEndScreen}) {
    if (auto r = Advance(t, s); !r) return r;
    if (s == screen) break;
  }
  return ::testing::AssertionSuccess();
}

// Cells of one row that change by themselves (a clock) or by chance (a verdict's text).
struct Span {
  int row, col1, col2;
};
constexpr Span kPromptClock{25, 66, 77};
constexpr Span kEndClock{11, 42, 53};
constexpr Span kVerdict{7, 41, 73};

bool Masked(const std::vector<Span>& masks, int row, int col) {
  for (const Span& m : masks) {
    if (row == m.row && col >= m.col1 && col <= m.col2) return true;
  }
  return false;
}

// The 80 x 25 grid shown with its top left cell at (top, left): every cell's text, and with
// colours also its colours and attributes, one line a row; masked cells as '?'.
std::string Picture(const Terminal& t, const std::vector<Span>& masks, bool colours = true,
                    int top = 1, int left = 1) {
  std::string out;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (Masked(masks, row, col)) {
        out += colours ? "? " : "?";
        continue;
      }
      const CellInfo c = t.Cell(top + row - 1, left + col - 1);
      out += c.text;
      if (colours) {
        out += "/" + std::to_string(c.fg) + "/" + std::to_string(c.bg) + (c.bold ? "b" : "") +
               (c.blink ? "k" : "") + (c.reverse ? "r" : "") + " ";
      }
    }
    out += "\n";
  }
  return out;
}

std::vector<Span> ChangingCells(Screen s) {
  if (s == Screen::kQuestion) return {kPromptClock};
  if (s == Screen::kEndScreen) return {kEndClock};
  return {};
}

// The end screen's border sparkles in random colours: only its text is compared.
bool Steady(Screen s) {
  return s != Screen::kEndScreen;
}

std::string TooSmallNotice(int cols, int rows) {
  return "Myolex needs a terminal of at least 80 × 25; this one is " + std::to_string(cols) +
         " × " + std::to_string(rows) + ".";
}

TEST(Torture, EveryScreenComesBackWholeAfterResizes) {
  Terminal t(OnFixture("one_per_area"));
  for (Screen s : {Screen::kDialog, Screen::kQuestion, Screen::kEndScreen}) {
    SCOPED_TRACE(Name(s));
    ASSERT_TRUE(Advance(t, s));
    if (Steady(s)) {
      ASSERT_TRUE(t.WaitForQuiet());
    }
    const std::vector<Span> masks = ChangingCells(s);
    const std::string before = Picture(t, masks, Steady(s));

    // Too small by a column, then by a row: the notice alone.
    for (auto [rows, cols] : {std::pair{25, 79}, std::pair{24, 80}}) {
      t.Resize(rows, cols);
      ASSERT_TRUE(t.WaitForText(TooSmallNotice(cols, rows)));
      EXPECT_TRUE(t.WaitForNoText("Tarnwick")) << "the screen left behind the notice";
    }
    // Large: the same screen, centred on a blank terminal.
    t.Resize(60, 200);
    EXPECT_TRUE(t.WaitUntil([&] { return Picture(t, masks, Steady(s), 18, 61) == before; },
                            "the screen whole at 200 x 60, centred"))
        << "before the resize:\n"
        << before;
    for (int r : {1, 17, 43, 60}) EXPECT_EQ(t.Row(r), std::string(200, ' ')) << "row " << r;
    // Back to 80 x 25: cell for cell as before.
    t.Resize(25, 80);
    EXPECT_TRUE(t.WaitUntil([&] { return Picture(t, masks, Steady(s)) == before; },
                            "the screen whole again at 80 x 25"))
        << "before the resizes:\n"
        << before;
  }
  t.Type(" ");
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
  EXPECT_TRUE(t.TerminalRestored());
}

TEST(Torture, SignalsAndHangUpOnEveryScreenEndTheProgramAndGiveTheTerminalBack) {
  struct Case {
    Screen screen;
    int signal;
    bool hangup;  // the terminal closes (its master side), which sends the signal
  };
  std::vector<Case> cases;
  for (Screen s : {Screen::kDialog, Screen::kQuestion, Screen::kEndScreen}) {
    cases.push_back({s, SIGHUP, false});
    cases.push_back({s, SIGTERM, false});
    cases.push_back({s, SIGINT, false});
    cases.push_back({s, SIGHUP, true});
  }
  // All start at once: the start-up banner takes seconds.
  std::vector<std::unique_ptr<Terminal>> runs;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    runs.push_back(std::make_unique<Terminal>(OnFixture("one_per_area")));
  }
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    Terminal& t = *runs[i];
    SCOPED_TRACE(std::string(Name(c.screen)) + ", " +
                 (c.hangup ? "the terminal closed" : sigabbrev_np(c.signal)));
    ASSERT_TRUE(GoTo(t, c.screen));
    if (c.hangup) {
      t.Hangup();
    } else {
      t.SendSignal(c.signal);
    }
    EXPECT_EQ(t.WaitForExit(), ExitStatus::Signal(c.signal));
    if (!c.hangup) {
      EXPECT_TRUE(t.TerminalRestored());
    }
  }
}

// Seconds since midnight shown by a clock text such as " 8:05:09 Pm", on a 12-hour dial.
std::optional<int> DialSeconds(const std::string& text) {
  int h = 0, m = 0, s = 0;
  if (std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &s) != 3) return std::nullopt;
  return (h % 12) * 3600 + m * 60 + s;
}

// The local time now, on the same dial.
int DialNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return (tm.tm_hour % 12) * 3600 + tm.tm_min * 60 + tm.tm_sec;
}

// The text of one span of cells.
std::string Text(const Terminal& t, const Span& span) {
  std::string text;
  for (int col = span.col1; col <= span.col2; ++col) text += t.Cell(span.row, col).text;
  return text;
}

// True when the prompt's clock shows the time now (give or take a second).
bool ClockIsNow(const Terminal& t) {
  const auto shown = DialSeconds(Text(t, kPromptClock));
  if (!shown) return false;
  const int diff = (DialNow() - *shown + 12 * 3600) % (12 * 3600);
  return diff <= 1 || diff == 12 * 3600 - 1;
}

// The number of the system call the process is blocked in (from /proc/<pid>/syscall), or -1.
long CurrentSystemCall(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
  long number = -1;
  in >> number;
  return in ? number : -1;
}

TEST(Torture, ATerminalThatStopsReadingHoldsTheProgramUpOnlyUntilItReadsAgain) {
  Terminal t(OnFixture("one_per_area"));
  ASSERT_TRUE(GoTo(t, Screen::kQuestion));
  ASSERT_TRUE(t.WaitForQuiet());
  const std::string before = Picture(t, {kPromptClock});
  ASSERT_TRUE(t.WaitUntil([&] { return ClockIsNow(t); }, "the clock to show the time"));

  // Nothing is read for three seconds, while repaints asked for by SIGWINCH (the size
  // unchanged) pile up far more output than the pseudo-terminal holds.
  const auto quietUntil = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  for (int i = 0; i < 60; ++i) {
    t.SendSignal(SIGWINCH);
    std::this_thread::sleep_for(Millis{20});
  }
  std::this_thread::sleep_until(quietUntil);
  ASSERT_TRUE(t.Running());
  ASSERT_EQ(CurrentSystemCall(t.pid()), SYS_write) << "the program was not held up by the terminal";

  // Reading again: the screen catches up whole, the clock shows the time now and goes on.
  EXPECT_TRUE(t.WaitUntil([&] { return ClockIsNow(t); }, "the clock to catch up"));
  ASSERT_TRUE(t.WaitForQuiet());
  EXPECT_EQ(Picture(t, {kPromptClock}), before);
  const std::string clock = Text(t, kPromptClock);
  EXPECT_TRUE(t.WaitUntil([&] { return Text(t, kPromptClock) != clock && ClockIsNow(t); },
                          "the clock's next second", Millis{2500}));

  // Keys work as before.
  t.Type("4");
  EXPECT_TRUE(t.WaitForTextAt(3, 42, "SCORE:  100% OF  1 QUESTIONS."));
  t.Type(kEsc);
  ASSERT_TRUE(t.WaitForTextAt(2, 11, "Your Score Was:"));
  t.Type("x ");
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
}

// One step of a walk through every screen: keys to type, then the text that shows the screen
// is there (at a cell, or anywhere when row is 0), and the cells that differ between runs.
struct Step {
  const char* name;
  std::string keys;
  int row, col;
  const char* text;
  std::vector<Span> masks;
  bool sparkles = false;  // the border sparkles on a colour display only
};

const std::vector<Step>& EveryScreen() {
  static const std::vector<Step> steps = {
      {"the maker's screen", "", 22, 22, "A Product of Tarnwick Software, Inc.", {}},
      {"the title screen", "", 25, 15, "Version 1.0  -  Human Anatomy", {}},
      {"the main menu", "", 17, 23, kMenuPrompt, {}},
      {"instructions page 1", "r", 24, 15, "(C)ontinue Instructions", {kPromptClock}},
      {"instructions page 2", "c", 0, 0, "The program will let you know", {kPromptClock}},
      {"the area dialog", " ", 0, 0, kAreaDialog, {}},
      {"a question",
       std::string(kTab) + std::string(kEnter),
       23,
       25,
       kAnswerPrompt,
       {kPromptClock}},
      {"a wrong answer and the score",
       "1",
       3,
       42,
       "SCORE:  0% OF  1 QUESTIONS.",
       {kPromptClock, kVerdict}},
      {"the repeat notice", " ", 0, 0, "This is a Repeat", {kPromptClock}},
      {"the main menu again", std::string(kEnter) + std::string(kEsc), 17, 23, kMenuPrompt, {}},
      {"the end screen", std::string(kEsc), 25, 24, kEndPrompt, {kEndClock}, true},
  };
  return steps;
}

// What a screen drawn in UTF-8 looks like where the locale has no UTF-8: lines come from the
// terminal's line set, which has single lines only; blocks and the sun are ASCII look-alikes.
std::string Narrow(const std::string& picture) {
  static const std::pair<const char*, const char*> kFallbacks[] = {
      {"═", "─"}, {"║", "│"}, {"╔", "┌"}, {"╗", "┐"}, {"╚", "└"}, {"╝", "┘"}, {"╟", "├"},
      {"╢", "┤"}, {"╠", "├"}, {"╣", "┤"}, {"█", "#"}, {"▄", "#"}, {"▀", "#"}, {"☼", "*"},
  };
  std::string out = picture;
  for (const auto& [from, to] : kFallbacks) {
    for (std::size_t at = out.find(from); at != std::string::npos; at = out.find(from, at)) {
      out.replace(at, std::string_view(from).size(), to);
      at += std::string_view(to).size();
    }
  }
  return out;
}

// The end screen's picture with the sparkles of its border (a half block, or its look-alike
// where the locale has no UTF-8) taken away.
std::string WithoutSparkles(std::string picture, bool narrow) {
  const std::string sparkle = narrow ? "#" : "▄";
  for (std::size_t at = picture.find(sparkle); at != std::string::npos;
       at = picture.find(sparkle, at)) {
    picture.replace(at, sparkle.size(), " ");
  }
  return picture;
}

// Success when two pictures are the same, else the rows that differ.
::testing::AssertionResult SamePicture(const std::string& got, const std::string& want) {
  if (got == want) return ::testing::AssertionSuccess();
  auto result = ::testing::AssertionFailure() << "rows that differ (shown, then expected):\n";
  std::size_t a = 0, b = 0;
  for (int row = 1; a < got.size() || b < want.size(); ++row) {
    const std::size_t ea = std::min(got.find('\n', a), got.size());
    const std::size_t eb = std::min(want.find('\n', b), want.size());
    const std::string x = got.substr(a, ea - a);
    const std::string y = want.substr(b, eb - b);
    if (x != y) result << row << " |" << x << "|\n" << row << " |" << y << "|\n";
    a = ea + 1;
    b = eb + 1;
  }
  return result;
}

TEST(Torture, EveryScreenReadsTheSameOnOtherTerminalsAndWithoutUtf8) {
  struct Case {
    const char* name;
    const char* term;
    std::vector<std::string> env;
    bool narrow;   // the locale has no UTF-8
    bool colours;  // the terminal has colours
  };
  const Case cases[] = {
      {"xterm-256color", "xterm-256color", {}, false, true},
      {"xterm", "xterm", {}, false, true},
      {"screen", "screen", {}, false, true},
      {"vt100", "vt100", {}, false, false},
      {"LANG=C", "xterm-256color", {"LANG=C", "LC_ALL=C"}, true, true},
  };
  // All run at once, walked screen by screen side by side.
  std::vector<std::unique_ptr<Terminal>> runs;
  for (const Case& c : cases)
    runs.push_back(std::make_unique<Terminal>(OnFixture("one_per_area", c.env, c.term)));
  std::vector<std::string> reference;  // each screen on the first terminal
  for (const Step& step : EveryScreen()) {
    SCOPED_TRACE(step.name);
    for (auto& t : runs) t->Type(step.keys);
    for (std::size_t i = 0; i < runs.size(); ++i) {
      const Case& c = cases[i];
      Terminal& t = *runs[i];
      SCOPED_TRACE(c.name);
      ASSERT_TRUE(step.row == 0 ? t.WaitForText(step.text, kStartTimeout)
                                : t.WaitForTextAt(step.row, step.col, step.text, kStartTimeout));
      t.WaitForQuiet(Millis{100}, Millis{250});
      std::string picture = Picture(t, step.masks, false);
      if (step.sparkles) picture = WithoutSparkles(picture, c.narrow);
      if (i == 0) {
        reference.push_back(picture);
      } else {
        EXPECT_TRUE(SamePicture(picture, c.narrow ? Narrow(reference.back()) : reference.back()));
      }
      if (!c.colours) {
        for (int row = 1; row <= 25; ++row) {
          for (int col = 1; col <= 80; ++col) {
            const CellInfo cell = t.Cell(row, col);
            ASSERT_TRUE(cell.fg == -1 && cell.bg == -1)
                << "a colour at row " << row << ", column " << col << "\n"
                << t.Dump();
          }
        }
      }
    }
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    Terminal& t = *runs[i];
    SCOPED_TRACE(c.name);
    t.Type(" ");
    EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
    EXPECT_TRUE(t.TerminalRestored());
    if (c.narrow) {
      bool ascii = true;
      for (unsigned char b : t.Output()) ascii = ascii && b < 0x80;
      EXPECT_TRUE(ascii) << "bytes beyond ASCII written in a locale without them";
    }
  }
}

}  // namespace
}  // namespace myolex::e2e
