// How the program ends from deep inside a screen: thrown, caught by the program's run (or a
// test).
#pragma once

#include <stdexcept>
#include <string>

namespace myolex {

// Every exit status of the program.
enum class ExitStatus : int {
  kDone = 0,         // the user left from the end screen
  kFault = 1,        // no question bank, the bank or the terminal failed, or an unexpected fault
  kNoTerminal = 2,   // standard input or output is not an interactive terminal
  kWrongUsage = 2,   // a wrong command line (the same status, as a usage fault)
  kWindowFault = 3,  // a window call the window system refuses
};

// The normal end of the program (the end screen throws it); status is what the program exits
// with.
struct ProgramEnd {
  explicit ProgramEnd(ExitStatus why = ExitStatus::kDone) : status(static_cast<int>(why)) {}
  int status;
};

// A fault that ends the program: once the terminal is given back, what() is written on
// standard error (the page is told it) and the program exits with status().
class FatalError : public std::runtime_error {
 public:
  FatalError(const std::string& message, ExitStatus status)
      : std::runtime_error(message), status_(status) {}
  int status() const { return static_cast<int>(status_); }

 private:
  ExitStatus status_;
};

}  // namespace myolex
