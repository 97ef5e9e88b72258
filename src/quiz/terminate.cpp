// The program's own last word when the C++ run-time must end it (an exception that nothing
// catches, or one thrown out of a noexcept function): one line and abort(), as the run-time's
// verbose handler does, but without naming the exception's type. That handler demangles the
// type's name, and with the run-time linked in its demangler was a tenth of the program's
// size; the program's run catches every exception, so the line is never expected.
//
// Linked into the program in place of the run-time's handler of the same name, which is
// therefore never taken from the static library.
#include <unistd.h>

#include <cstdlib>

namespace __gnu_cxx {

[[noreturn]] void __verbose_terminate_handler() {
  static constexpr char kLine[] = "myolex: stopped by an unexpected fault (terminate)\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, kLine, sizeof kLine - 1);
  std::abort();
}

}  // namespace __gnu_cxx
