// The bank tool in a web page. Emscripten starts a program with a umask of 0777, so every file
// the tool wrote would have no permission bits, and the page could not read the bank back; the
// tool gets the usual 022 before main runs.
#include <sys/stat.h>

namespace {

__attribute__((constructor)) void UsualUmask() {
  umask(022);
}

}  // namespace
