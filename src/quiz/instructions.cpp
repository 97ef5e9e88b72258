// The two instructions pages, reached with R from the main menu.
#include <string>

#include "quiz/quiz.h"

namespace myolex {

namespace {

// One line of help text at its cell.
struct HelpLine {
  // Row and column count from 1, as the frame at cell 1, 1 shows; the rows a page leaves out stay
  // blank inside the box.
  int row;
  int col;
  const char* text;
};

// Rows 2 to 20 lie between the frame lines on rows 1 and 22, and each column is 3 or more, clear
// of the left border. A line added below row 21 would overwrite the frame.
constexpr HelpLine kPageOne[] = {
    {2, 5, "This program is fairly intuitive, and easy to use. Simply press the number"},
    {3, 3, "or highlighted letter corresponding to your choice from the choices given."},
    {5, 5, "From the Main Menu you can (C)hoose the area you want the test questions"},
    {6, 3, "to be selected from, (E)nding the program or (R)eading program instructions."},
    {8, 5, "Selecting choose area to test will cause a window to pop up onscreen for"},
    {9, 3, "you to select the test area from.  Available in this version are questions"},
    {10, 3, "about the Upper and Lower extremity Origin and Insertions, and Random, which"},
    {11, 3, "will test you in general anatomy."},
    {19, 5, "Selecting End the program does just that. Program control returns to the"},
    {20, 3, "operating system. (Versions ARE available for Windows and OS2)."},
};

constexpr HelpLine kPageTwo[] = {
    {2, 5, "The program will let you know if you have selected the correct answer,"},
    {3, 3, "and if you haven't, will show what IS correct by placing a \"*\" next to the"},
    {4, 3, "correct answer. The program also keeps \"Score\" so you will know how many"},
    {5, 3, "questions you have answered, and what percentage correct you have."},
    {7, 5, "You may exit the program at any time. Follow instructions at the bottom of"},
    {8, 3, "the screen. The program keeps track of missed questions, and will sometimes"},
    {9, 3, "ask you to answer a missed question. It displays your prior choice as an"},
    {10, 3, "incorrect answer, and prompts you to choose another answer."},
};

}  // namespace

// A template because the two pages are arrays of different lengths, 10 and 8 lines, and the range
// loop needs the length in the type.
template <class Lines>
const std::string& Quiz::ShowHelpPage(int boxBottom, const Lines& lines, int keysCol,
                                      std::string_view keys) {
  const Palette& p = profile_.palette;
  // Going from page 2 back to page 1 moves the frame's bottom from row 23 up to row 22, so without
  // this the old border would stay in view.
  console_.ClearScreen();
  DrawBox({.top = 1, .left = 1, .bottom = boxBottom, .right = 80}, BoxStyle::kDouble, p.brightWhite,
          p.blue);
  // DrawBox has left bright white on blue set, which is how the help lines come out.
  for (const HelpLine& line : lines) PrintAt(line.row, line.col, line.text);
  // The key hints stand on row 24, under the box of either page, so they go on black instead of
  // the box's blue.
  console_.SetColours(p.yellow, p.black);
  PrintAt(24, keysCol, keys);
  console_.SetColours(p.brightWhite, p.black);
  return PromptKey(PromptMode::kInstructions);
}

InstructionsExit Quiz::ShowInstructions() {
  for (;;) {
    // Page 1: G goes back to the main menu at once, leaving the page on the screen.
    if (ShowHelpPage(22, kPageOne, 15, "(C)ontinue Instructions      (G)o Back To Main Menu") ==
        "G") {
      // Nothing needs clearing here: MainMenuScreen goes round its loop and DrawMainMenu clears
      // the screen first.
      return InstructionsExit::kMainMenu;
    }

    // Page 2: R reads page 1 again; every other key clears the screen and returns.
    const std::string& key = ShowHelpPage(
        23, kPageTwo, 9, "(C)ontinue Program   (R)ead First Page Again  (G)o Back To Main Menu");
    if (key == "R") continue;
    const bool back = key == "G";
    console_.ClearScreen();
    // On kContinue the caller goes on to ChooseArea; on kMainMenu it draws the menu again.
    return back ? InstructionsExit::kMainMenu : InstructionsExit::kContinue;
  }
}

}  // namespace myolex
