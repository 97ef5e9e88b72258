// Small programs on the terminal device, run by terminal_figures or by hand:
//   terminal_probe clock   the quiz's kind of idle prompt: the clock rewritten at row 25,
//                          column 66 on every poll; ends on Esc
//   terminal_probe boxes   a screen of coloured box characters; any key but Esc changes every
//                          cell (a full repaint); ends on Esc
//   terminal_probe keys    shows each key's PC code and each mouse report; ends on Esc Esc
#include <cstdio>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/terminal/terminal.h"

namespace {

using namespace myolex;

void PrintAt(Console& con, int row, int col, const std::string& text) {
  con.MoveCursor(row, col);
  con.PrintText(text);
}

std::string Clock(Console& con) {
  const LocalTime t = con.backend().WallClock();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d %s", (t.hour + 11) % 12 + 1, t.minute, t.second,
                t.hour < 12 ? "am" : "pm");
  return buf;
}

void ClockPrompt(Console& con) {
  con.SetColours(15, 1);
  con.ClearScreen();
  con.MoveCursor(1, 1, 0);
  PrintAt(con, 25, 2, "Press 1-5 to answer, S to skip, Esc to leave");
  for (;;) {
    PrintAt(con, 25, 66, Clock(con));
    if (con.PollKey() == "\x1b") return;
  }
}

// Fills the screen with box characters in colours that change every 8 columns and every row,
// shifted by phase.
void FillBoxes(Console& con, int phase) {
  static constexpr std::uint8_t kBox[] = {196, 179, 218, 191, 192, 217, 195, 180, 194, 193, 197,
                                          205, 186, 201, 187, 200, 188, 204, 185, 203, 202, 206};
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      const int band = c / 8 + phase;
      con.Cells()[CellIndex(r, c)] = {kBox[(r * 7 + c + phase) % sizeof kBox],
                                      MakeAttribute(1 + (band + r) % 15, (band + 2 * r) % 8)};
    }
  }
}

void Boxes(Console& con) {
  con.MoveCursor(1, 1, 0);
  for (int phase = 0;; ++phase) {
    FillBoxes(con, phase);
    if (con.ReadKey() == "\x1b") return;
  }
}

void Keys(Console& con) {
  con.SetColours(7, 0);
  con.ClearScreen();
  PrintAt(con, 1, 1, "Keys and mouse reports (Esc twice ends):");
  int row = 3;
  bool lastEsc = false;
  MouseReport last{};
  for (;;) {
    const MouseReport m = con.PollMouse();
    if (!(m == last)) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "mouse row %2d col %2d left %d right %d   ", m.row, m.col,
                    m.left, m.right);
      PrintAt(con, 2, 1, buf);
      last = m;
    }
    std::string key = con.PollKey();
    if (key.empty()) continue;
    std::string text = key[0] == '\0' ? "ext " + std::to_string(static_cast<unsigned char>(key[1]))
                                      : "chr " + std::to_string(static_cast<unsigned char>(key[0]));
    PrintAt(con, row, 1, text + "          ");
    row = row == 24 ? 3 : row + 1;
    if (key == "\x1b" && lastEsc) return;
    lastEsc = key == "\x1b";
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "clock";
  if (mode != "clock" && mode != "boxes" && mode != "keys") {
    std::fputs("usage: terminal_probe clock|boxes|keys\n", stderr);
    return 2;
  }
  TerminalBackend backend;
  Console con(backend);
  if (mode == "clock") ClockPrompt(con);
  if (mode == "boxes") Boxes(con);
  if (mode == "keys") Keys(con);
  backend.Restore();
  std::fprintf(stderr, "terminal bytes written: %llu\n",
               static_cast<unsigned long long>(backend.BytesWritten()));
  return 0;
}
