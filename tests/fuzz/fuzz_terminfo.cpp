// Fuzzes the terminal device's terminfo reader with any bytes as a compiled entry: it refuses
// them or reads them, never outside them; every string it gives is NUL-free and no longer than
// the entry, and expanding it (as the device expands its strings) stays bounded. The same bytes
// also go to the expansion as a parameterised string of their own.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminfo.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

constexpr const char* kNames[] = {"clear", "cup",  "cuf",   "cuf1",  "sgr0", "setaf", "setab",
                                  "setf",  "setb", "smcup", "rmcup", "smkx", "acsc",  "kcuu1",
                                  "kf1",   "kf12", "kf63",  "kmous", "XM",   "kLFT5", "kDC3"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (const std::optional<myolex::TermInfo> info = myolex::TermInfo::Parse(bytes)) {
    for (const char* name : kNames) {
      const std::string s = info->String(name);
      Require(s.size() <= size && s.find('\0') == std::string::npos);
      Require(myolex::ExpandParameters(s, {23, 79}).size() <= 4096);
    }
    for (const char* name : {"cols", "lines", "colors"}) Require(info->Number(name) >= -1);
    info->Flag("am");
    info->Flag("bce");
  }
  const int a = size > 0 ? static_cast<int>(data[0]) - 128 : 0;
  Require(myolex::ExpandParameters(bytes, {a, 255, -1, 1 << 30}).size() <= 4096);
  return 0;
}
