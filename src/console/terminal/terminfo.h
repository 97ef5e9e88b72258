// A terminal's description from the terminfo database, and the expansion of its parameterised
// strings.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace myolex {

// The capabilities of one terminal type, by their terminfo names ("cup", "colors", "am", and
// extended names such as "XM" or "kLFT5").
class TermInfo {
 public:
  // The description of the terminal type name; nullopt when there is none.
  static std::optional<TermInfo> Load(const std::string& name);

  // A string capability; "" when the terminal lacks it.
  std::string String(std::string_view name) const;
  // A number capability; -1 when the terminal lacks it.
  int Number(std::string_view name) const;
  bool Flag(std::string_view name) const;
};

// A parameterised string with its numeric parameters (at most nine) expanded.
std::string ExpandParameters(std::string_view cap, std::initializer_list<int> params);

}  // namespace myolex
