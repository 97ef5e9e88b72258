// A waiting prompt of the quiz's kind: the status line on row 25 with the 12-hour clock
// rewritten at (25, 66) on every poll, until any key.
#include "console/terminal/terminal.h"
#include "programs.h"

int main() {
  using namespace myolex;
  TerminalBackend backend;
  Console con(backend);
  con.SetColours(14, 0);
  con.ClearScreen();
  con.MoveCursor(1, 1, 0);
  bench::PrintAt(con, 25, 32, "Tarnwick Software");
  bench::PrintAt(con, 25, 3, "Date:");
  bench::PrintAt(con, 25, 9, "December 20 2026 ");
  for (;;) {
    bench::PrintAt(con, 25, 61, "Time:");
    bench::PrintAt(con, 25, 66, bench::PromptClock(con));
    if (!con.PollKey().empty()) break;
  }
  return 0;
}
