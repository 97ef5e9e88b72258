// A set of bytes made at compile time: the bytes that end a run of text that a reader takes
// whole (the CSV and Moodle XML readers).
#pragma once

#include <array>
#include <string_view>

namespace myolex {

constexpr std::array<bool, 256> ByteSet(std::string_view bytes) {
  std::array<bool, 256> set{};
  for (const char c : bytes) set[static_cast<unsigned char>(c)] = true;
  return set;
}

}  // namespace myolex
