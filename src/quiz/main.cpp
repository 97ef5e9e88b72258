// The program entry: checks for a terminal, runs the quiz on it and always gives it back.
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <optional>
#include <string>

#include "console/exit.h"
#include "console/terminal/terminal.h"
#include "quiz/program.h"

namespace {

// Writes "myolex: " and message on one line of standard error, control characters as blanks.
void Complain(const std::string& message) {
  std::string line = "myolex: ";
  for (char c : message) {
    const auto b = static_cast<unsigned char>(c);
    line += (b < 0x20 || b == 0x7F) ? ' ' : c;
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);
}

}  // namespace

int main() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("myolex: needs an interactive terminal\n", stderr);
    return static_cast<int>(myolex::ExitStatus::NoTerminal);
  }
  std::optional<myolex::TerminalBackend> terminal;
  try {
    terminal.emplace();
    myolex::RunProgram(*terminal);
  } catch (const myolex::ProgramEnd& end) {
    terminal.reset();
    return end.status;
  } catch (const myolex::FatalError& error) {
    terminal.reset();  // the terminal first, so that the message stays on the screen
    Complain(error.what());
    return error.status();
  } catch (const std::exception& error) {
    terminal.reset();
    Complain(error.what());
    return static_cast<int>(myolex::ExitStatus::Fault);
  } catch (...) {
    terminal.reset();
    Complain("stopped by an unexpected fault");
    return static_cast<int>(myolex::ExitStatus::Fault);
  }
}
