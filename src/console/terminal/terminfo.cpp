// The terminal description through the system's terminfo library.
#include "terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <array>

namespace myolex {

std::optional<TermInfo> TermInfo::Load(const std::string& name) {
  int error = 0;
  if (setupterm(name.c_str(), STDOUT_FILENO, &error) != 0) return std::nullopt;
  return TermInfo();
}

std::string TermInfo::String(std::string_view name) const {
  const char* s = tigetstr(std::string(name).c_str());
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

int TermInfo::Number(std::string_view name) const {
  const int n = tigetnum(std::string(name).c_str());
  return n < 0 ? -1 : n;
}

bool TermInfo::Flag(std::string_view name) const {
  return tigetflag(std::string(name).c_str()) == 1;
}

std::string ExpandParameters(std::string_view cap, std::initializer_list<int> params) {
  std::array<long, 9> p{};
  std::size_t i = 0;
  for (int v : params) {
    if (i < p.size()) p[i++] = v;
  }
  const std::string s(cap);
  const char* out = tiparm(s.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
  return out == nullptr ? "" : out;
}

}  // namespace myolex
