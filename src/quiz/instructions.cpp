// The two instructions pages, reached with R from the main menu.
#include <string>

#include "quiz/quiz.h"

namespace myolex {

namespace {

// One line of help text at its cell.
struct HelpLine {
  int row;
  int col;
  const char* text;
};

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

// Draws one page (its box down to row boxBottom, the help lines, the key line at row 24) and
// reads the user's key into LastKey.
template <std::size_t N>
void ShowHelpPage(Quiz& quiz, int boxBottom, const HelpLine (&lines)[N], int keysCol,
                  const char* keys) {
  const PaletteSlots& p = quiz.st.Palette;
  quiz.st.InstructionsMode = true;
  quiz.console.ClearScreen();
  quiz.DrawBox(1, 1, 80, boxBottom, 2, p.PaletteBrightWhite, p.PaletteBlue);
  for (const HelpLine& line : lines) quiz.PrintAt(line.row, line.col, line.text);
  quiz.console.SetColours(p.PaletteYellow, p.PaletteBlack);
  quiz.PrintAt(24, keysCol, keys);
  quiz.console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
  quiz.PromptKey();
}

}  // namespace

void Quiz::ShowInstructions() {
  for (;;) {
    // Page 1: G goes back to the main menu at once, leaving the page on the screen.
    ShowHelpPage(*this, 22, kPageOne, 15, "(C)ontinue Instructions      (G)o Back To Main Menu");
    if (st.LastKey == "G") {
      st.BackToMenu = true;
      return;
    }

    // Page 2: R reads page 1 again; every other key clears the screen and returns.
    ShowHelpPage(*this, 23, kPageTwo, 9,
                 "(C)ontinue Program   (R)ead First Page Again  (G)o Back To Main Menu");
    if (st.LastKey == "R") continue;
    if (st.LastKey == "G") st.BackToMenu = true;
    console.ClearScreen();
    return;
  }
}

}  // namespace myolex
