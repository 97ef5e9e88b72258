// The terminal device in a pseudo-terminal: keys as terminals send them, mouse reports on a
// centred screen, and the line set where the locale is not UTF-8.
#include <gtest/gtest.h>

#include <string>

#include "e2e/harness.h"

namespace myolex {
namespace {

using e2e::Millis;
using e2e::Options;
using e2e::Terminal;

Options Echo(const std::string& term = "xterm-256color") {
  Options o;
  o.program = MYOLEX_TERMINAL_ECHO;
  o.copyBank = false;
  o.term = term;
  return o;
}

// What the echo program has logged, from row 3 on, without the trailing blanks.
std::string Log(const Terminal& t) {
  std::string log = t.Row(3) + t.Row(4);
  log.erase(log.find_last_not_of(' ') + 1);
  return log;
}

struct KeyCase {
  const char* what;
  std::string bytes;
  std::string code;
};

// Types each key on its own, then "z" as an end mark, and checks what arrived.
void ExpectKeys(const std::string& term, const std::vector<KeyCase>& cases) {
  for (const KeyCase& c : cases) {
    Terminal t(Echo(term));
    ASSERT_TRUE(t.WaitForTextAt(1, 1, "ready"));
    t.Type(c.bytes);
    t.Type("z");
    ASSERT_TRUE(t.WaitForText("c122")) << term << " " << c.what;
    EXPECT_EQ(Log(t), (c.code.empty() ? "" : c.code + " ") + "c122") << term << " " << c.what;
  }
}

TEST(TerminalKeys, XtermSequencesGiveThePcKeys) {
  ExpectKeys("xterm-256color", {{"Up", "\x1b[A", "e72"},
                                {"F1", "\x1bOP", "e59"},
                                {"Shift+F1", "\x1b[1;2P", "e84"},
                                {"Alt+F12", "\x1b[24;3~", "e140"},
                                {"Ctrl+Left", "\x1b[1;5D", "e115"},
                                {"Ctrl+PgUp", "\x1b[5;5~", "e132"},
                                {"Home as tmux sends it", "\x1b[1~", "e71"},
                                {"Shift+Tab", "\x1b[Z", "e15"},
                                {"Alt+A",
                                 "\x1b"
                                 "a",
                                 "e30"},
                                {"Ctrl+S (no flow control)", "\x13", "c19"},
                                {"Backspace", "\x7f", "c8"},
                                {"Enter", "\r", "c13"},
                                {"an accented letter in UTF-8", "\xc3\xa9", "c130"},
                                {"a character CP437 lacks", "\xe2\x82\xac", ""}});
}

TEST(TerminalKeys, MultiplexerTermsStillGetModifiedKeys) {
  // Under TERM=screen the modified keys are not in the description but arrive in xterm form.
  ExpectKeys("screen", {{"Shift+F1", "\x1b[1;2P", "e84"},
                        {"Ctrl+Right", "\x1b[1;5C", "e116"},
                        {"End", "\x1b[4~", "e79"}});
}

TEST(TerminalKeys, ALoneEscIsEscAndNotAlt) {
  Terminal t(Echo());
  ASSERT_TRUE(t.WaitForTextAt(1, 1, "ready"));
  t.Type("\x1b");
  ASSERT_TRUE(t.WaitForText("c27", Millis{500}));
  t.Type("z");
  ASSERT_TRUE(t.WaitForText("c122"));
  EXPECT_EQ(Log(t), "c27 c122");
}

TEST(TerminalMouse, ADragOnACentredScreenIsReportedInGridCells) {
  Options o = Echo();
  o.rows = 30;
  o.cols = 100;  // the grid starts at terminal row 3, column 11
  Terminal t(o);
  ASSERT_TRUE(t.WaitForTextAt(3, 11, "ready"));
  ASSERT_TRUE(t.MousePress(12, 40));
  ASSERT_TRUE(t.WaitForText("m10,30,1"));
  ASSERT_TRUE(t.MouseMove(13, 45));
  ASSERT_TRUE(t.WaitForText("m11,35,1"));
  ASSERT_TRUE(t.MouseRelease(13, 45));
  ASSERT_TRUE(t.WaitForText("m11,35,0"));
  // Outside the grid a report is held at its edge.
  ASSERT_TRUE(t.Click(1, 1));
  ASSERT_TRUE(t.WaitForText("m1,1,0"));
  std::string log = t.Row(5).substr(10, 80) + t.Row(6).substr(10, 80);
  log.erase(log.find_last_not_of(' ') + 1);
  EXPECT_EQ(log, "m10,30,1 m11,35,1 m11,35,0 m1,1,1 m1,1,0");
}

TEST(TerminalGlyphs, WithoutUtf8BoxesUseTheLineSetAndLettersLookAlikes) {
  Options o = Echo();
  o.env = {"LANG=C", "LC_ALL=C"};
  Terminal t(o);
  ASSERT_TRUE(t.WaitForTextAt(1, 1, "ready"));
  EXPECT_EQ(t.Row(2).substr(0, 11), "\u250c\u2500\u2510 e");
  Options u = Echo();
  Terminal t8(u);
  ASSERT_TRUE(t8.WaitForTextAt(1, 1, "ready"));
  EXPECT_EQ(t8.Row(2).substr(0, 12), "\u2554\u2550\u2557 \u00e9");
}

}  // namespace
}  // namespace myolex
