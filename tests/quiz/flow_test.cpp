// The quiz flow: the main menu screen and its keys, the area dialog, the ways in and out of a test.
#include "quiz_fixture.h"

namespace myolex::testing {
namespace {

const std::vector<Question> kBank = {MakeQuestion(1, 3), MakeQuestion(80, 1), MakeQuestion(155, 2)};

// A row of the main panel: its two frame edges around the 77 interior cells.
std::string Panel(const std::string& inner) {
  return "║" + inner + std::string(77 - inner.size(), ' ') + "║";
}
// A row of the main panel crossing the selection panel (columns 19-66).
std::string Selection(const std::string& inner) {
  return "║" + std::string(17, ' ') + "║" + inner + std::string(46 - inner.size(), ' ') + "║" +
         std::string(12, ' ') + "║";
}
std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

TEST(MainMenu, IsDrawnAsItsScreenTableSays) {
  QuizRig rig(kBank);
  rig.StartUp();
  rig.quiz.MainMenuEntry();
  rig.quiz.DrawMainMenu();
  const std::string expected =
      "\n" + ("╔" + Times("═", 77) + "╗") + "\n" +
      Panel("             There are Currently 3 Questions in the DataBase") + "\n" +
      ("╠" + Times("═", 77) + "╣") + "\n" + Panel("") + "\n" + Panel("") + "\n" + Panel("") + "\n" +
      Panel("") + "\n" + Panel("") + "\n" +
      Panel(" Choose Read the Program Instructions from menu below for more information. ") + "\n" +
      Panel("") + "\n" +
      ("║" + std::string(17, ' ') + "╔" + Times("═", 46) + "╗" + std::string(12, ' ') + "║") +
      "\n" + Selection("  (C)hoose Area to Test - (E)nd Program") + "\n" + Selection("") + "\n" +
      Selection("  (R)ead the Program Instructions") + "\n" + Selection("") + "\n" +
      Selection("   Choose one of the Above Selections Please") + "\n" +
      ("║" + std::string(17, ' ') + "╚" + Times("═", 46) + "╝" + std::string(12, ' ') + "║") +
      "\n" + Panel("") + "\n" + Panel("") + "\n" + Panel("                                Myolex") +
      "\n" + Panel("               Version 1.0 - multiple-choice questions on human anatomy") +
      "\n" + Panel("                   Origins and insertions of the limb muscles, and more") +
      "\n" + Panel("                   Tarnwick Software - written for students of anatomy") +
      "\n" + ("╚" + Times("═", 77) + "╝") + "\n";
  EXPECT_EQ(rig.Rows(1, 25), expected);
  struct Spot {
    int row, col, attr;
  };
  for (const Spot& s :
       {Spot{1, 1, 0x0F}, Spot{2, 1, 0x17}, Spot{4, 40, 0x17}, Spot{3, 15, 0x1E}, Spot{10, 3, 0x17},
        Spot{12, 19, 0x7F}, Spot{13, 22, 0x7F}, Spot{13, 25, 0x70}, Spot{13, 46, 0x7F},
        Spot{13, 49, 0x70}, Spot{15, 24, 0x7F}, Spot{15, 25, 0x70}, Spot{17, 23, 0x70},
        Spot{19, 30, 0x08}, Spot{14, 67, 0x08}, Spot{21, 34, 0x1E}, Spot{24, 21, 0x1E}}) {
    EXPECT_EQ(rig.Attr(s.row, s.col), s.attr) << s.row << "," << s.col;
  }
  EXPECT_EQ(rig.windows.StackDepth(), 2);
  EXPECT_EQ(rig.windows.CurrentWindow(), 2);
  EXPECT_FALSE(rig.console.CursorVisible());
  EXPECT_EQ(rig.console.Foreground(), 15);
  EXPECT_EQ(rig.console.Background(), 1);
}

// What the main menu led to after a script of keys.
enum class After { Menu, AreaDialog, EndScreen };

After RunMenu(QuizRig& rig, const std::vector<std::string>& keys) {
  rig.StartUp();
  rig.quiz.MainMenuEntry();
  rig.Keys(keys);
  try {
    rig.quiz.MainMenuScreen();
  } catch (const ScriptExhausted&) {
    if (rig.Text(9, 10, 60).find("Please Choose One of The Following Actions") !=
        std::string::npos) {
      return After::AreaDialog;
    }
    return After::Menu;
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
    return After::EndScreen;
  }
  return After::Menu;
}

TEST(MainMenu, KeysChooseTheWayOnInEitherCaseAndAsExtendedKeys) {
  const std::string F9("\0C", 2), CtrlF6("\0c", 2), CtrlF8("\0e", 2), Insert("\0R", 2);
  struct Case {
    std::vector<std::string> keys;
    After after;
  };
  const Case cases[] = {
      {{"c"}, After::AreaDialog},
      {{"C"}, After::AreaDialog},
      {{F9}, After::AreaDialog},
      {{CtrlF6}, After::AreaDialog},
      {{"e", " "}, After::EndScreen},
      {{"E", " "}, After::EndScreen},
      {{CtrlF8, " "}, After::EndScreen},
      {{"\x1B", " "}, After::EndScreen},
      {{"r", "c", "c"}, After::AreaDialog},
      {{Insert, "c", "c"}, After::AreaDialog},
      {{"r", "g"}, After::Menu},
      {{"R", "G"}, After::Menu},
  };
  for (const Case& c : cases) {
    QuizRig rig(kBank);
    EXPECT_EQ(RunMenu(rig, c.keys), c.after) << ::testing::PrintToString(c.keys);
    if (c.after == After::Menu) {
      EXPECT_EQ(rig.Text(3, 14, 40), " There are Currently 3 Ques");
      EXPECT_EQ(rig.windows.StackDepth(), 2);
    }
  }
}

TEST(MainMenu, OtherKeysAreIgnoredWithoutARedraw) {
  QuizRig quiet(kBank);
  ASSERT_EQ(RunMenu(quiet, {}), After::Menu);
  QuizRig rig(kBank);
  ASSERT_EQ(
      RunMenu(rig, {"1", "x", ".", " ", "\r", std::string("\0;", 2), std::string("\0H", 2), "\t"}),
      After::Menu);
  EXPECT_EQ(rig.console.Cells(), quiet.console.Cells());

  // A redraw after the first key would show the count changed behind the screen's back.
  QuizRig changed(kBank);
  changed.device.onKey = [&] { changed.quiz.PresetQuestionCount(777); };
  ASSERT_EQ(RunMenu(changed, {"1", "x", std::string("\0;", 2)}), After::Menu);
  EXPECT_EQ(changed.console.Cells(), quiet.console.Cells());
}

TEST(MainMenu, BackFromTheInstructionsKeepsTheCount) {
  QuizRig rig(kBank);
  rig.StartUp();
  rig.quiz.MainMenuEntry();
  rig.quiz.PresetQuestionCount(777);  // not what the table holds: the count is not re-read
  rig.Keys({"r", "g"});
  EXPECT_THROW(rig.quiz.MainMenuScreen(), ScriptExhausted);
  EXPECT_EQ(rig.Text(3, 14, 40), " There are Currently 777 Qu");
}

TEST(Flow, EscAtTheAnswerPromptReturnsToTheMenuWithTheCountersKept) {
  QuizRig rig(kBank);
  rig.Keys({"c", "\r", "\x1B"});
  EXPECT_THROW(rig.quiz.Run(), ScriptExhausted);
  EXPECT_EQ(rig.Text(3, 14, 40), " There are Currently 3 Ques");
  EXPECT_EQ(rig.windows.StackDepth(), 2);
  EXPECT_EQ(rig.quiz.Score().Asked(), 1) << "the abandoned question stays counted";
  EXPECT_EQ(rig.quiz.Score().Serial(), 1);
  EXPECT_EQ(rig.quiz.Range().Low(), 1);
  EXPECT_EQ(rig.quiz.Range().High(), 79);
}

TEST(Flow, EachTestStartEmptiesTheMissedQuestionMemory) {
  QuizRig rig(kBank);
  // Area 1 holds one question: missed with 4, announced, then abandoned with Esc.
  rig.Keys({"c", "\r", "4", " ", "\r", "\x1B", "c", "\r"});
  EXPECT_THROW(rig.quiz.Run(), ScriptExhausted);
  EXPECT_EQ(rig.quiz.Score().Serial(), 3);
  EXPECT_FALSE(rig.quiz.Score().LastAnswerCorrect()) << "the last judged answer was wrong";
  EXPECT_EQ(rig.Text(9, 15, 64), std::string(50, ' ')) << "asked without a repeat notice";
  EXPECT_EQ(rig.Text(23, 25, 53), "Which is the Correct Answer ?");
  EXPECT_EQ(rig.quiz.Score().MissedNumberOf(1), "");
  EXPECT_EQ(rig.quiz.Score().MissedAnswerOf(1), "");
  EXPECT_EQ(rig.quiz.Score().MissedNumberOf(3), "#1   ");
}

TEST(ChooseArea, ButtonsSetTheRangesAndTheThirdFollowsTheCount) {
  struct Case {
    std::vector<std::string> keys;
    int count, low, high;
  };
  const Case cases[] = {
      {{"\r"}, 3, 1, 79},
      {{"\t", " "}, 3, 80, 154},
      {{"\t", "\t", "\r"}, 0, 155, 304},
      {{"\t", "\t", "\r"}, 303, 155, 304},
      {{"\t", "\t", "\r"}, 304, 155, 304},
      {{"\t", "\t", "\r"}, 305, 155, 305},
      {{std::string("\0\x0F", 2), "\r"}, 9999, 155, 9999},  // Shift+Tab wraps to the last
  };
  for (const Case& c : cases) {
    QuizRig rig(kBank);
    rig.StartUp();
    rig.quiz.PresetQuestionCount(c.count);
    rig.Keys(c.keys);
    rig.quiz.ChooseArea();
    EXPECT_EQ(rig.quiz.Range().Low(), c.low) << ::testing::PrintToString(c.keys) << c.count;
    EXPECT_EQ(rig.quiz.Range().High(), c.high) << ::testing::PrintToString(c.keys) << c.count;
  }
}

TEST(ChooseArea, EscShowsTheDialogAgainAndAClickChooses) {
  QuizRig rig(kBank);
  rig.StartUp();
  rig.quiz.Preset(TestRange(80, 154));
  rig.Keys({"\x1B", "\x1B"});
  EXPECT_THROW(rig.quiz.ChooseArea(), ScriptExhausted);
  EXPECT_EQ(rig.Text(9, 19, 60), "Please Choose One of The Following Actions");
  EXPECT_EQ(rig.quiz.Range().Low(), 80);
  EXPECT_EQ(rig.quiz.Range().High(), 154);

  // The second button ("Upper Extremity O&I") starts at column 31 of row 15.
  rig.device.PushMouse({15, 35, true, false});
  rig.device.PushMouse({15, 35, false, false});
  rig.quiz.Preset(TestRange(0, 0));
  rig.quiz.ChooseArea();
  EXPECT_EQ(rig.quiz.Range().Low(), 80);
  EXPECT_EQ(rig.quiz.Range().High(), 154);
}

}  // namespace
}  // namespace myolex::testing
