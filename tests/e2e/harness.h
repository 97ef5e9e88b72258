// End-to-end harness: runs a program in a pseudo-terminal and watches it through libvterm.
//
// A Terminal starts the program (by default the myolex binary) under forkpty with a given
// size, TERM, environment and working directory, feeds everything it writes into an emulated
// screen, and lets a test type keys, click, resize, send signals, wait for texts and read
// cells. Every wait has a timeout, and a failed wait reports the whole emulated screen.
// The child is killed when the Terminal goes away, so a test never leaves a process behind.
//
// Rows and columns are 1-based, as on the PC screen.
//
//   Terminal t;  // myolex, 80 x 25, xterm-256color, in a temporary directory of its own
//   ASSERT_TRUE(t.WaitForText("Choose one of the Above Selections Please", Millis{20000}));
//   EXPECT_EQ(t.Cell(13, 22).fg, 15);  // PC colours in the terminal's order
//   t.Type("c");                       // bytes as typed; Press(Key::kF1) for named keys
//   EXPECT_TRUE(t.Click(14, 30));      // sent only while the program has mouse reports on
//   EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
//   EXPECT_TRUE(t.TerminalRestored());
//
// Several Terminals may run side by side (start them all first when each takes a while to
// start up). Each file *_test.cpp in this folder joins the e2e test executable.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/temp_dir.h"

struct VTerm;
struct VTermScreen;

namespace myolex::e2e {

using Millis = std::chrono::milliseconds;

// How long a wait gives the program by default.
inline constexpr Millis kDefaultTimeout{5000};

// Path of the myolex binary and of the bundled question bank this harness was built against.
std::filesystem::path MyolexPath();
std::filesystem::path BankPath();

// A fresh temporary directory, removed with everything in it when the object goes away.
using myolex::testing::TempDir;

// Where one of the child's standard streams goes.
enum class Stream {
  kTerminal,  // the pseudo-terminal (the default for all three)
  kNull,      // /dev/null
  kPipe,      // a pipe the harness reads (stdout and stderr; for stdin it gives an empty pipe)
};

// How to start the program.
struct Options {
  std::filesystem::path program = MyolexPath();
  std::vector<std::string> args;  // arguments after the program name
  int rows = 25;
  int cols = 80;
  std::string term = "xterm-256color";
  // Extra "NAME=value" entries; they override the base environment. The base is PATH, HOME,
  // LANG=C.UTF-8, TERM and the sanitizer options of the test's own environment.
  std::vector<std::string> env;
  // Working directory; empty: a fresh temporary directory owned by the Terminal, holding a
  // copy of the question bank when copyBank is set.
  std::filesystem::path cwd;
  bool copyBank = true;
  Stream stdinTo = Stream::kTerminal;
  Stream stdoutTo = Stream::kTerminal;
  Stream stderrTo = Stream::kTerminal;
};

// The 8-colour TERM for colour tests (its terminfo has 8 colours and 64 pairs).
inline constexpr const char* kTerm8 = "xterm";

// How the child ended.
struct ExitStatus {
  bool signaled = false;
  int code = 0;    // exit code when !signaled
  int signal = 0;  // terminating signal when signaled

  static ExitStatus Code(int c) { return {false, c, 0}; }
  static ExitStatus Signal(int s) { return {true, 0, s}; }
  bool operator==(const ExitStatus&) const = default;
};
std::ostream& operator<<(std::ostream& os, const ExitStatus& s);

// The terminal modes the program has switched, read from its output (DEC private modes).
struct TerminalModes {
  bool altScreen = false;      // 1049, 1047 or 47
  bool cursorVisible = true;   // 25
  bool cursorKeysApp = false;  // 1 (arrow keys send ESC O x)
  bool mouseClick = false;     // 1000
  bool mouseDrag = false;      // 1002
  bool mouseMotion = false;    // 1003
  bool mouseSgr = false;       // 1006
  bool MouseReporting() const { return mouseClick || mouseDrag || mouseMotion; }
};

// One cell of the emulated screen. Colours are palette indexes (0-15 for the PC colours in
// the terminal's own order), or -1 for the terminal's default colour.
struct CellInfo {
  std::string text;  // the character as UTF-8; a blank for an empty cell
  int fg = -1;
  int bg = -1;
  bool bold = false;
  bool blink = false;
  bool reverse = false;
  bool underline = false;
};

// Named keys, sent as xterm sends them (arrows, Home and End follow the cursor-key mode).
enum class Key {
  kUp,
  kDown,
  kRight,
  kLeft,
  kHome,
  kEnd,
  kPageUp,
  kPageDown,
  kInsert,
  kDelete,
  kF1,
  kF2,
  kF3,
  kF4,
  kF5,
  kF6,
  kF7,
  kF8,
  kF9,
  kF10,
  kF11,
  kF12,
};
// Modifier bits of a named key (xterm's "1;m" parameter is 1 + the bits).
enum Modifier : int { kNoMod = 0, kShift = 1, kAlt = 2, kCtrl = 4 };

// Plain key strings.
inline constexpr std::string_view kEnter = "\r";
inline constexpr std::string_view kEsc = "\x1b";
inline constexpr std::string_view kTab = "\t";
inline constexpr std::string_view kShiftTab = "\x1b[Z";
inline constexpr std::string_view kBackspace = "\x7f";
inline constexpr std::string_view kCtrlC = "\x03";

// Mouse buttons as xterm numbers them.
enum class Button { kLeft = 0, kMiddle = 1, kRight = 2 };

// A program running in an emulated terminal.
class Terminal {
 public:
  explicit Terminal(Options options = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  pid_t pid() const { return pid_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  // The working directory the program runs in.
  const std::filesystem::path& cwd() const { return cwd_; }

  // --- waiting (each reads the program's output while it waits) ---

  // Waits until text appears with its first character at (row, col).
  ::testing::AssertionResult WaitForTextAt(int row, int col, std::string_view text,
                                           Millis timeout = kDefaultTimeout);
  // Waits until text appears anywhere on one row of the screen.
  ::testing::AssertionResult WaitForText(std::string_view text, Millis timeout = kDefaultTimeout);
  // Waits until text is nowhere on the screen.
  ::testing::AssertionResult WaitForNoText(std::string_view text, Millis timeout = kDefaultTimeout);
  // Waits until done() holds; what names the condition in the failure report.
  ::testing::AssertionResult WaitUntil(const std::function<bool()>& done, std::string_view what,
                                       Millis timeout = kDefaultTimeout);
  // Waits until the program has written nothing for quiet (or timeout passes: then false).
  bool WaitForQuiet(Millis quiet = Millis{150}, Millis timeout = kDefaultTimeout);
  // Waits for the program to end and returns how; nullopt when it is still running at timeout.
  std::optional<ExitStatus> WaitForExit(Millis timeout = kDefaultTimeout);
  // Reads whatever output is pending, waiting up to wait for the first of it.
  void Pump(Millis wait = Millis{0});

  // --- the emulated screen ---

  CellInfo Cell(int row, int col) const;
  // One row as UTF-8, all columns, empty cells as blanks.
  std::string Row(int row) const;
  // Rows row1..row2, one line each (each ending in '\n').
  std::string Rows(int row1, int row2) const;
  // Rows row1..row2 as the unit tests' ScreenRows pictures: one line each, trailing blanks cut.
  std::string ScreenRows(int row1, int row2) const;
  // Rows row1..row2 as the unit tests' AttributeRows pictures: each cell's colours turned back
  // into a PC attribute byte, two hex digits per cell (default colours read as 7 on 0, bold
  // as the bright form, blink as 128; reverse video is not shown).
  std::string AttributeRows(int row1, int row2) const;
  // The PC attribute byte a cell's colours stand for (as AttributeRows).
  static int PcAttribute(const CellInfo& cell);
  // The rectangle of cells from (row1, col1) to (row2, col2), one line per row.
  std::string Rect(int row1, int col1, int row2, int col2) const;
  // The whole screen framed with row numbers, for failure reports.
  std::string Dump() const;
  // The cell (row, col) where text first appears (row by row, left to right), if it does.
  std::optional<std::pair<int, int>> Find(std::string_view text) const;
  // Where the terminal's cursor is (1-based).
  std::pair<int, int> CursorPosition() const;

  // --- the program's output as bytes ---

  const std::string& Output() const { return output_; }
  std::size_t BytesWritten() const { return output_.size(); }
  // Text the program wrote to a piped stdout or stderr (after it ended, everything).
  const std::string& Stdout() const { return stdout_; }
  const std::string& Stderr() const { return stderr_; }

  // --- terminal state ---

  const TerminalModes& Modes() const { return modes_; }
  // The pty's line settings as the program left them.
  termios LineSettings() const;
  // Changes the pty's line settings from outside, as a shell does while the program is stopped.
  void SetLineSettings(const termios& line);
  // Success when the alternate screen is left, the cursor shown, mouse reporting off and the
  // line back in canonical mode with echo; else a report of what is wrong.
  ::testing::AssertionResult TerminalRestored() const;

  // --- input ---

  // Sends bytes to the program as typed.
  void Type(std::string_view bytes);
  // Sends a named key with modifiers.
  void Press(Key key, int mods = kNoMod);
  // The bytes a named key sends in the terminal's current cursor-key mode.
  std::string KeyBytes(Key key, int mods = kNoMod) const;
  // Mouse events at (row, col) as a real terminal would report them under the modes the
  // program has set: SGR (1006) or X10 encoding; nothing at all while reporting is off, or
  // for motion without 1002/1003. Return whether anything was sent.
  bool MousePress(int row, int col, Button button = Button::kLeft);
  bool MouseRelease(int row, int col, Button button = Button::kLeft);
  // Motion with button held (left by default); motion with no button needs 1003.
  bool MouseMove(int row, int col, std::optional<Button> held = Button::kLeft);
  // Press and release at one cell.
  bool Click(int row, int col, Button button = Button::kLeft);

  // --- the process ---

  // Changes the pty size (the program gets SIGWINCH) and the emulated screen's.
  void Resize(int rows, int cols);
  void SendSignal(int sig);
  // True until the program has ended (and been reaped).
  bool Running();
  // Closes the master side of the pty, as when a terminal window is closed.
  void Hangup();
  // CPU time the program has used so far, from /proc/<pid>/stat (utime + stime), in clock ticks.
  long CpuTicks() const;
  // CPU time the program has used so far in nanoseconds, from /proc/<pid>/schedstat.
  long long CpuNanos() const;

 private:
  void Feed(const char* data, std::size_t n);
  void TrackModes(const char* data, std::size_t n);
  void SetMode(int mode, bool on);
  void ReadPipes();
  bool Reap(int flags);
  void Drain(Millis limit);
  std::string MouseBytes(int code, int row, int col, bool release) const;
  ::testing::AssertionResult Failure(std::string_view what, Millis elapsed, Millis timeout) const;

  std::optional<TempDir> ownDir_;
  std::filesystem::path cwd_;
  int rows_;
  int cols_;
  pid_t pid_ = -1;
  int master_ = -1;
  int stdoutPipe_ = -1;
  int stderrPipe_ = -1;
  bool masterEof_ = false;
  std::optional<ExitStatus> status_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  std::string output_;
  std::string stdout_;
  std::string stderr_;
  TerminalModes modes_;
  // Parser state of the mode tracker, carried across reads.
  int escState_ = 0;
  std::string escParams_;
  std::optional<termios> lastLine_;
  std::optional<Button> held_;
};

}  // namespace myolex::e2e
