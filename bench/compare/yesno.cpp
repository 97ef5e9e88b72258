// A yes/no question in the window system's alert dialog, as `dialog --yesno TEXT 9 60` asks
// it: a 9 x 60 box (frame included) centred on the 80 x 25 screen, two buttons. Ends with
// status 0 for Yes, 1 for No and 255 for Esc, as dialog does.
#include "console/console.h"
#include "console/terminal/terminal.h"
#include "mouse/mouse.h"
#include "window/window.h"

int main() {
  using namespace myolex;
  TerminalBackend backend;
  Console console(backend);
  Mouse mouse(console);
  WindowSystem windows(console, mouse);
  mouse.InitInputLayer();
  windows.InitWindows();
  console.SetColours(7, 0);
  console.ClearScreen();
  // The box's frame is on rows 9-17 and columns 11-70; the interior is inside it.
  const int choice =
      windows.ShowAlert("Do you want to continue?", {10, 12, 16, 69}, {.captions = {"Yes", "No"}});
  // The screen under the dialog is given back in the cells only: the terminal's own screen
  // comes back when the program ends.
  return choice == 1 ? 0 : choice == 2 ? 1 : 255;
}
