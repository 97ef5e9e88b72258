// A program for the terminal device's end-to-end tests: shows every key it reads as its PC
// code ("c13" a character, "e59" an extended key) and every mouse report ("m10,30,1": row,
// column, left button), one after another from row 3 on; ends on "q".
// Row 1 says it is ready; row 2 shows a double-lined box and an accented letter.
#include <string>

#include "console/console.h"
#include "console/terminal/terminal.h"

int main() {
  using namespace myolex;
  TerminalBackend backend;
  Console con(backend);
  con.SetColours(7, 0);
  con.ClearScreen();
  con.MoveCursor(1, 1, 0);
  con.PrintText("ready");
  con.MoveCursor(2, 1);
  con.PrintText("\xc9\xcd\xbb \x82");
  std::string log;
  auto show = [&](const std::string& item) {
    log += item + " ";
    for (std::size_t i = 0; i < log.size(); ++i) {
      con.Cells()[CellIndex(3 + static_cast<int>(i) / kScreenCols,
                            1 + static_cast<int>(i) % kScreenCols)] =
          Cell{static_cast<std::uint8_t>(log[i]), 0x07};
    }
  };
  MouseReport last{};
  for (;;) {
    const MouseReport m = con.PollMouse();
    if (!(m == last)) {
      show("m" + std::to_string(m.row) + "," + std::to_string(m.col) + "," +
           std::to_string(m.left ? 1 : 0));
      last = m;
    }
    const std::string key = con.PollKey();
    if (key.empty()) continue;
    if (key == "q") return 0;
    const bool extended = key[0] == '\0' && key.size() == 2;
    show((extended ? "e" : "c") +
         std::to_string(static_cast<unsigned char>(extended ? key[1] : key[0])));
  }
}
