// Fuzzes the terminal's key mapping with what the input library can report: characters (any
// 32-bit value), characters after Esc, and key names. A PC key string is empty, one CP437
// character, or "\0" and a scan code.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/terminal/keymap.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckKey(const std::string& key) {
  Require(key.size() <= 2);
  if (key.size() == 2) Require(key[0] == '\0');
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: {
        const auto c = input.ConsumeIntegral<std::uint32_t>();
        const std::string key = myolex::PcKeyForChar(c);
        CheckKey(key);
        // ASCII stands for itself, Delete for Backspace.
        if (c > 0 && c < 127) Require(key == std::string(1, static_cast<char>(c)));
        break;
      }
      case 1: {
        const std::string key = myolex::PcKeyForAltChar(input.ConsumeIntegral<std::uint32_t>());
        CheckKey(key);
        Require(key.empty() || key.size() == 2);
        break;
      }
      default: {
        const std::string name = input.ConsumeRandomLengthString(32);
        CheckKey(myolex::PcKeyForName(name));
        break;
      }
    }
  }
  return 0;
}
