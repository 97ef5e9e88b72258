// Shows each key it reads at (12, 30) as "#nnnn ccc" (its serial number and last character
// code), polling like the quiz's prompts; ends on "q".
#include <cstdio>

#include "console/terminal/terminal.h"
#include "programs.h"

int main() {
  using namespace myolex;
  TerminalBackend backend;
  Console con(backend);
  con.ClearScreen();
  con.MoveCursor(1, 1, 0);
  bench::PrintAt(con, 1, 1, "ready");
  int n = 0;
  for (;;) {
    std::string key = con.PollKey();
    if (key.empty()) continue;
    if (key == "q") break;
    char text[32];
    std::snprintf(text, sizeof text, "#%04d %03d", ++n, static_cast<unsigned char>(key.back()));
    bench::PrintAt(con, 12, 30, text);
  }
  return 0;
}
