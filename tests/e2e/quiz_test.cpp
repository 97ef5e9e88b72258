// A whole test in a real terminal: the menu, the area dialog by keys and by mouse, questions
// answered right and wrong, the score, the repeat notice, and the way out.
#include <string>

#include "support/e2e.h"

namespace myolex::e2e {
namespace {

TEST(QuizEndToEnd, AWholeTestByKeysAndMouse) {
  Terminal t(OnFixture("one_per_area"));
  // The area dialog: Tab to the second button, Enter.
  ASSERT_TRUE(StartSecondAreaTest(t));

  // Right (answer 4): praise on brown, score on blue, the answer again with its mark.
  t.Type("4");
  ASSERT_TRUE(t.WaitForTextAt(3, 42, "SCORE:  100% OF  1 QUESTIONS.")) << t.Dump();
  EXPECT_TRUE(t.WaitForTextAt(16, 1, "*Infraglenoid tubercle of the scapula"));
  EXPECT_EQ(t.Cell(7, 50).bg, TerminalColour(6));
  EXPECT_EQ(t.Cell(3, 50).bg, TerminalColour(1));

  // Next question (the same one), answered wrong: consolation on red.
  t.Type(" ");
  ASSERT_TRUE(t.WaitForNoText("SCORE:")) << t.Dump();
  ASSERT_TRUE(t.WaitForTextAt(23, 25, kAnswerPrompt));
  t.Type("1");
  ASSERT_TRUE(t.WaitForTextAt(3, 42, "SCORE:  50% OF  2 QUESTIONS.")) << t.Dump();
  EXPECT_EQ(t.Cell(7, 50).bg, TerminalColour(4));

  // Drawn again after a wrong answer: the repeat notice with the earlier digit.
  t.Type(" ");
  ASSERT_TRUE(t.WaitForText("Your earlier response to this question was: 1")) << t.Dump();
  t.Type(kEnter);
  ASSERT_TRUE(t.WaitForNoText("This is a Repeat")) << t.Dump();

  // Esc at the answer prompt: the main menu, then area 1 chosen by a click on its button.
  t.Type(kEsc);
  ASSERT_TRUE(t.WaitForText(kMenuPrompt)) << t.Dump();
  t.Type("c");
  ASSERT_TRUE(t.WaitForText("Lower Extremity O&I")) << t.Dump();
  const auto button = t.Find("Lower Extremity O&I");
  ASSERT_TRUE(button.has_value());
  ASSERT_TRUE(t.Click(button->first, button->second));
  ASSERT_TRUE(t.WaitForTextAt(1, 1, "Question Number: #1")) << t.Dump();

  // Answered, then Esc after the score: the end screen, Space, exit status 0.
  t.Type("3");
  ASSERT_TRUE(t.WaitForTextAt(3, 42, "SCORE:  50% OF  4 QUESTIONS.")) << t.Dump();
  t.Type(kEsc);
  ASSERT_TRUE(t.WaitForText(kEndPrompt)) << t.Dump();
  t.Type(" ");
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
}

// Every cell of the screen as text and colours, the running clock on row 25 left out.
std::string Picture(const Terminal& t) {
  std::string out;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (row == 25 && col >= 66 && col <= 77) continue;
      const CellInfo c = t.Cell(row, col);
      out += c.text + "/" + std::to_string(c.fg) + "/" + std::to_string(c.bg) +
             (c.bold ? "b" : "") + (c.blink ? "k" : "") + (c.reverse ? "r" : "") + " ";
    }
    out += "\n";
  }
  return out;
}

TEST(QuizEndToEnd, TheRepeatNoticeClosesBackToTheQuestionCellForCell) {
  // Monochrome: the question's texts take no random colours, so each draw looks the same.
  Terminal t(OnFixture("one_per_area", {"NO_COLOR=1"}));
  ASSERT_TRUE(WaitForMainMenu(t)) << t.Dump();
  t.Type("c");
  ASSERT_TRUE(t.WaitForText(kAreaDialog)) << t.Dump();
  t.Type(kTab);
  t.Type(kEnter);
  ASSERT_TRUE(t.WaitForTextAt(23, 25, kAnswerPrompt)) << t.Dump();
  t.WaitForQuiet();
  const std::string question = Picture(t);

  // A wrong answer, then the same question with its notice, closed by Tab and Enter.
  t.Type("1");
  ASSERT_TRUE(t.WaitForText("SCORE:")) << t.Dump();
  t.Type(" ");
  ASSERT_TRUE(t.WaitForText(kRepeatNotice)) << t.Dump();
  t.Type(kTab);
  t.Type(kEnter);
  ASSERT_TRUE(t.WaitForNoText("This is a Repeat")) << t.Dump();
  ASSERT_TRUE(t.WaitForTextAt(23, 25, kAnswerPrompt));
  t.WaitForQuiet();
  EXPECT_EQ(Picture(t), question);

  // Once more, closed by a press and a release of the mouse on its "OK" button.
  t.Type("2");
  ASSERT_TRUE(t.WaitForText("SCORE:")) << t.Dump();
  t.Type(" ");
  ASSERT_TRUE(t.WaitForText("Your earlier response to this question was: 2")) << t.Dump();
  const auto ok = t.Find("< OK >");
  ASSERT_TRUE(ok.has_value()) << t.Dump();
  ASSERT_TRUE(t.MousePress(ok->first, ok->second + 2));
  ASSERT_TRUE(t.MouseRelease(ok->first, ok->second + 2));
  ASSERT_TRUE(t.WaitForNoText("This is a Repeat")) << t.Dump();
  ASSERT_TRUE(t.WaitForTextAt(23, 25, kAnswerPrompt));
  t.WaitForQuiet();
  EXPECT_EQ(Picture(t), question);

  t.Type(kEsc);
  ASSERT_TRUE(t.WaitForText(kMenuPrompt)) << t.Dump();
  t.Type("e");
  ASSERT_TRUE(t.WaitForText(kEndPrompt)) << t.Dump();
  t.Type(" ");
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
}

}  // namespace
}  // namespace myolex::e2e
