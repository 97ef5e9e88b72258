// The quiz flow: the main menu screen and its keys, the area dialog, the ways in and out of a test.
#include "quiz_fixture.h"

namespace myolex::testing {
namespace {

// One question stands at the first number of each area: 1 for 1 to 79, 80 for 80 to 154, 155 for
// the third. The second argument is the marked answer, so question 1 is answered rightly with 3
// and wrongly with 4.
const std::vector<Question> kBank = {MakeQuestion(1, 3), MakeQuestion(80, 1), MakeQuestion(155, 2)};

TEST(MainMenu, IsDrawnAsItsScreenTableSays) {
  QuizRig rig(kBank);
  rig.StartUp();
  rig.quiz.MainMenuEntry();
  rig.quiz.DrawMainMenu();
  // The 3 in the heading is the size of kBank, so adding a question there changes this picture.
  // Row 1 lies above the panel and comes back as an empty line.
  EXPECT_EQ(rig.Rows(1, 25),
            "\n"
            "╔═════════════════════════════════════════════════════════════════════════════╗\n"
            "║             There are Currently 3 Questions in the DataBase                 ║\n"
            "╠═════════════════════════════════════════════════════════════════════════════╣\n"
            "║                                                                             ║\n"
            "║                                                                             ║\n"
            "║                                                                             ║\n"
            "║                                                                             ║\n"
            "║                                                                             ║\n"
            "║ Choose Read the Program Instructions from menu below for more information.  ║\n"
            "║                                                                             ║\n"
            "║                 ╔══════════════════════════════════════════════╗            ║\n"
            "║                 ║  (C)hoose Area to Test - (E)nd Program       ║            ║\n"
            "║                 ║                                              ║            ║\n"
            "║                 ║  (R)ead the Program Instructions             ║            ║\n"
            "║                 ║                                              ║            ║\n"
            "║                 ║   Choose one of the Above Selections Please  ║            ║\n"
            "║                 ╚══════════════════════════════════════════════╝            ║\n"
            "║                                                                             ║\n"
            "║                                                                             ║\n"
            "║                                Myolex                                       ║\n"
            "║               Version 1.0 - multiple-choice questions on human anatomy      ║\n"
            "║                   Origins and insertions of the limb muscles, and more      ║\n"
            "║                   Tarnwick Software - written for students of anatomy       ║\n"
            "╚═════════════════════════════════════════════════════════════════════════════╝\n");
  // The panel grey on blue, its texts yellow; the selection panel bright white on grey, its
  // texts black, its shadow dark grey.
  EXPECT_EQ(rig.Colours(1, 25, 1, 40),
            "wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww  w=0F\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
            "GGGGGGGGGGGGGYYYYYYYYYYYYYYYYYYYYYYYYYYY  G=17 Y=1E\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
            "GGGGGGGGGGGGGGGGGGIIIIIIIIIIIIIIIIIIIIII  G=17 I=7F\n"
            "GGGGGGGGGGGGGGGGGGIIIIIIiiiiiiiiiiiiiiii  G=17 i=70 I=7F\n"
            "GGGGGGGGGGGGGGGGGGIIIIIIIIIIIIIIIIIIIIII  G=17 I=7F\n"
            "GGGGGGGGGGGGGGGGGGIIIIIIiiiiiiiiiiiiiiii  G=17 i=70 I=7F\n"
            "GGGGGGGGGGGGGGGGGGIIIIIIIIIIIIIIIIIIIIII  G=17 I=7F\n"
            "GGGGGGGGGGGGGGGGGGIIIIiiiiiiiiiiiiiiiiii  G=17 i=70 I=7F\n"
            "GGGGGGGGGGGGGGGGGGIIIIIIIIIIIIIIIIIIIIII  G=17 I=7F\n"
            "GGGGGGGGGGGGGGGGGGGGdddddddddddddddddddd  d=08 G=17\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGYYYYYYG  G=17 Y=1E\n"
            "GGGGGGGGGGGGGGGGYYYYYYYYYYYYYYYYYYYYYYYY  G=17 Y=1E\n"
            "GGGGGGGGGGGGGGGGGGGGYYYYYYYYYYYYYYYYYYYY  G=17 Y=1E\n"
            "GGGGGGGGGGGGGGGGGGGGYYYYYYYYYYYYYYYYYYYY  G=17 Y=1E\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGG  G=17\n");
  // The right half of the rows around the selection panel, where the shadow shows. The panel
  // covers columns 19 to 66 of rows 12 to 18; its shadow lies two columns to the right and one row
  // down, so it starts in row 13 at columns 67 and 68 and ends in row 19.
  EXPECT_EQ(rig.Colours(11, 20, 41, 80),
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGw  w=0F G=17\n"
            "IIIIIIIIIIIIIIIIIIIIIIIIIIGGGGGGGGGGGGGw  w=0F G=17 I=7F\n"
            "iiiiiIIIiiiiiiiiiiIIIIIIIIddGGGGGGGGGGGw  d=08 w=0F G=17 i=70 I=7F\n"
            "IIIIIIIIIIIIIIIIIIIIIIIIIIddGGGGGGGGGGGw  d=08 w=0F G=17 I=7F\n"
            "iiiiiiiiiiiiIIIIIIIIIIIIIIddGGGGGGGGGGGw  d=08 w=0F G=17 i=70 I=7F\n"
            "IIIIIIIIIIIIIIIIIIIIIIIIIIddGGGGGGGGGGGw  d=08 w=0F G=17 I=7F\n"
            "iiiiiiiiiiiiiiiiiiiiiiiIIIddGGGGGGGGGGGw  d=08 w=0F G=17 i=70 I=7F\n"
            "IIIIIIIIIIIIIIIIIIIIIIIIIIddGGGGGGGGGGGw  d=08 w=0F G=17 I=7F\n"
            "ddddddddddddddddddddddddddddGGGGGGGGGGGw  d=08 w=0F G=17\n"
            "GGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGGw  w=0F G=17\n");
  // The main panel and the selection panel are both open, the second on top. Later tests expect
  // the same depth of 2 after coming back to the menu, which shows that each way back closes the
  // windows it opened.
  EXPECT_EQ(rig.windows.StackDepth(), 2);
  EXPECT_EQ(rig.windows.CurrentWindow(), 2);
  EXPECT_FALSE(rig.console.CursorVisible());
  // The colours left for the next output are bright white on blue, a pair that no cell checked
  // above has, so they must be set apart from the drawing of the texts.
  EXPECT_EQ(rig.console.Foreground(), 15);
  EXPECT_EQ(rig.console.Background(), 1);
}

// What the main menu led to after a script of keys.
enum class After { kMenu, kAreaDialog, kEndScreen };

// Plays the keys into the menu and judges by how the run stops: ProgramEnd means the program was
// left, while a script that runs out leaves a screen to be read. The script has to be queued
// before MainMenuScreen starts asking for keys.
After RunMenu(QuizRig& rig, const std::vector<std::string>& keys) {
  rig.StartUp();
  rig.quiz.MainMenuEntry();
  rig.Keys(keys);
  try {
    rig.quiz.MainMenuScreen();
  } catch (const ScriptExhausted&) {
    // Menu and dialog both wait for a key, so the exception alone cannot tell them apart. Row 9
    // can: it is blank inside the menu's panel and holds the heading in the dialog.
    if (rig.Text(9, 10, 60).find("Please Choose One of The Following Actions") !=
        std::string::npos) {
      return After::kAreaDialog;
    }
    return After::kMenu;
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.status, 0);
    return After::kEndScreen;
  }
  return After::kMenu;
}

TEST(MainMenu, KeysChooseTheWayOnInEitherCaseAndAsExtendedKeys) {
  // The length of 2 is needed because the strings begin with a NUL, at which a plain literal would
  // end and give an empty key. The scan codes equal letter codes: F9 is 67, which is also 'C', and
  // Ctrl+F8 is 101, which is also 'e'.
  const std::string F9("\0C", 2), CtrlF6("\0c", 2), CtrlF8("\0e", 2), Insert("\0R", 2);
  struct Case {
    std::vector<std::string> keys;
    After after;
  };
  // The blank after an end key answers the end screen, so that the run reaches ProgramEnd instead
  // of running out of keys there. From the instructions, g leads back to the menu, and c pressed
  // twice leads on to the area dialog.
  const Case cases[] = {
      {{"c"}, After::kAreaDialog},
      {{"C"}, After::kAreaDialog},
      {{F9}, After::kAreaDialog},
      {{CtrlF6}, After::kAreaDialog},
      {{"e", " "}, After::kEndScreen},
      {{"E", " "}, After::kEndScreen},
      {{CtrlF8, " "}, After::kEndScreen},
      {{"\x1B", " "}, After::kEndScreen},
      {{"r", "c", "c"}, After::kAreaDialog},
      {{Insert, "c", "c"}, After::kAreaDialog},
      {{"r", "g"}, After::kMenu},
      {{"R", "G"}, After::kMenu},
  };
  for (const Case& c : cases) {
    QuizRig rig(kBank);
    EXPECT_EQ(RunMenu(rig, c.keys), c.after) << ::testing::PrintToString(c.keys);
    // RunMenu reports kMenu for whatever is not the dialog or the end, so the heading and the
    // window depth confirm that the menu itself is back.
    if (c.after == After::kMenu) {
      EXPECT_EQ(rig.Text(3, 14, 40), " There are Currently 3 Ques");
      EXPECT_EQ(rig.windows.StackDepth(), 2);
    }
  }
}

TEST(MainMenu, OtherKeysAreIgnoredWithoutARedraw) {
  QuizRig quiet(kBank);
  // The picture of a menu that got no key at all, against which both later rigs are compared.
  ASSERT_EQ(RunMenu(quiet, {}), After::kMenu);
  QuizRig rig(kBank);
  ASSERT_EQ(
      RunMenu(rig, {"1", "x", ".", " ", "\r", std::string("\0;", 2), std::string("\0H", 2), "\t"}),
      After::kMenu);
  EXPECT_EQ(rig.console.Cells(), quiet.console.Cells());

  // A redraw after the first key would show the count changed behind the screen's back.
  QuizRig changed(kBank);
  // Equal cells alone would not rule out a redraw, since drawing the same count again gives the
  // same picture. With the count turned to 777 while keys are read, a redraw would show 777 where
  // the quiet screen has 3.
  changed.device.onKey = [&] { changed.quiz.PresetQuestionCount(777); };
  ASSERT_EQ(RunMenu(changed, {"1", "x", std::string("\0;", 2)}), After::kMenu);
  EXPECT_EQ(changed.console.Cells(), quiet.console.Cells());
}

TEST(MainMenu, BackFromTheInstructionsKeepsTheCount) {
  QuizRig rig(kBank);
  rig.StartUp();
  rig.quiz.MainMenuEntry();
  // This must follow the start-up and the menu entry, which leave the table's own count of 3
  // behind.
  rig.quiz.PresetQuestionCount(777);  // not what the table holds: the count is not re-read
  rig.Keys({"r", "g"});
  EXPECT_THROW(rig.quiz.MainMenuScreen(), ScriptExhausted);
  EXPECT_EQ(rig.Text(3, 14, 40), " There are Currently 777 Qu");
}

TEST(Flow, EscAtTheAnswerPromptReturnsToTheMenuWithTheCountersKept) {
  QuizRig rig(kBank);
  // The c opens the dialog, Enter takes its first button and so the range 1 to 79, and Esc leaves
  // question 1 unanswered. The script then runs out at the menu.
  rig.Keys({"c", "\r", "\x1B"});
  EXPECT_THROW(rig.quiz.Run(), ScriptExhausted);
  EXPECT_EQ(rig.Text(3, 14, 40), " There are Currently 3 Ques");
  EXPECT_EQ(rig.windows.StackDepth(), 2);
  // A question counts as asked once it is put, not once it is answered.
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
  // Question 1 is put twice in the first test and once in the second. The serial number runs on
  // across tests, although the memory is emptied.
  EXPECT_EQ(rig.quiz.Score().Serial(), 3);
  EXPECT_FALSE(rig.quiz.Score().LastAnswerCorrect()) << "the last judged answer was wrong";
  EXPECT_EQ(rig.Text(9, 15, 64), "                                                  ")
      << "asked without a repeat notice";
  EXPECT_EQ(rig.Text(23, 25, 53), "Which is the Correct Answer ?");
  // Entries go by serial number. Entry 1 held the miss of the first test and is empty again; entry
  // 3 already has the number of the question now on the screen, padded to five characters, before
  // any answer is given.
  EXPECT_EQ(rig.quiz.Score().MissedNumberOf(1), "");
  EXPECT_EQ(rig.quiz.Score().MissedAnswerOf(1), "");
  EXPECT_EQ(rig.quiz.Score().MissedNumberOf(3), "#1   ");
}

TEST(ChooseArea, ButtonsSetTheRangesAndTheThirdFollowsTheCount) {
  struct Case {
    std::vector<std::string> keys;
    int count, low, high;
  };
  // The first button has the focus at the start, each Tab moves it on by one, and Enter or the
  // space bar presses it. The third area ends at the count but not below 304: counts of 0, 303 and
  // 304 give 304, and 305 gives 305.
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
    // The bank still holds three questions, so the upper limit can follow only from this count.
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
  // A range unlike the first button's 1 to 79 shows that Esc neither chooses the focused button
  // nor clears what was set before.
  rig.quiz.Preset(TestRange(80, 154));
  rig.Keys({"\x1B", "\x1B"});
  EXPECT_THROW(rig.quiz.ChooseArea(), ScriptExhausted);
  EXPECT_EQ(rig.Text(9, 19, 60), "Please Choose One of The Following Actions");
  EXPECT_EQ(rig.quiz.Range().Low(), 80);
  EXPECT_EQ(rig.quiz.Range().High(), 154);

  // The second button ("Upper Extremity O&I") starts at column 31 of row 15.
  rig.device.PushMouse({15, 35, true, false});
  rig.device.PushMouse({15, 35, false, false});
  // The range is already 80 to 154, just what the second button sets, so without this reset the
  // checks would pass even if the click did nothing.
  rig.quiz.Preset(TestRange(0, 0));
  rig.quiz.ChooseArea();
  EXPECT_EQ(rig.quiz.Range().Low(), 80);
  EXPECT_EQ(rig.quiz.Range().High(), 154);
}

}  // namespace
}  // namespace myolex::testing
