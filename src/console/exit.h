// How the program ends from deep inside a screen: thrown, caught by main (or a test).
#pragma once

#include <stdexcept>
#include <string>

namespace myolex {

// The normal end of the program with an exit status (the end screen throws it with 0).
struct ProgramEnd {
  int status = 0;
};

// A fault that ends the program: main restores the terminal, prints what() on standard
// error and exits with status.
class FatalError : public std::runtime_error {
 public:
  FatalError(const std::string& message, int status)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace myolex
