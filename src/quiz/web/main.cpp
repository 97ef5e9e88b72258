// The program entry in a web page: runs the quiz on the page's screen and tells the page how
// it ended (Module.myolexEnded(status, message)). The page has put the bank in /work/Anatomy.dat.
#include <emscripten.h>
#include <unistd.h>

#include <exception>
#include <string>

#include "console/exit.h"
#include "console/web/web.h"
#include "quiz/program.h"

namespace {

// clang-format off
EM_JS(void, myolex_web_ended, (int status, const char* message), {
  if (Module.myolexEnded) Module.myolexEnded(status, UTF8ToString(message));
});
// clang-format on

int Ended(int status, const std::string& message = "") {
  myolex_web_ended(status, message.c_str());
  return status;
}

}  // namespace

int main() {
  // The page has put the bank here; the program runs in its folder, as in a terminal.
  if (chdir("/work") != 0) return Ended(static_cast<int>(myolex::ExitStatus::Fault), "no /work");
  myolex::WebBackend page;
  try {
    myolex::RunProgram(page, "Anatomy.dat");
  } catch (const myolex::ProgramEnd& end) {
    return Ended(end.status);
  } catch (const myolex::FatalError& error) {
    return Ended(error.status(), error.what());
  } catch (const std::exception& error) {
    return Ended(static_cast<int>(myolex::ExitStatus::Fault), error.what());
  } catch (...) {
    return Ended(static_cast<int>(myolex::ExitStatus::Fault), "stopped by an unexpected fault");
  }
}
