// A terminal's description, read from its compiled terminfo entry (the format of term(5)), and
// the expansion of its parameterised strings (the language of terminfo(5)).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace myolex {

// The capabilities of one terminal type, by their terminfo names ("cup", "colors", "am", and
// extended string names such as "XM" or "kLFT5"). Only the standard capabilities the device
// uses can be asked for by name; any other name is looked for among the extended strings.
// An entry is untrusted input: a damaged one is refused or read as far as it makes sense,
// never read outside its bytes.
class TermInfo {
 public:
  // The entry in bytes; nullopt when they are not a compiled terminfo entry.
  static std::optional<TermInfo> Parse(std::string_view bytes);
  // The entry of the terminal type name, looked for where the terminfo library looks: $TERMINFO
  // (else ~/.terminfo), $TERMINFO_DIRS, then the system's folders. nullopt when there is none.
  static std::optional<TermInfo> Load(const std::string& name);

  // A string capability; "" when the terminal lacks it.
  std::string String(std::string_view name) const;
  // A number capability; -1 when the terminal lacks it.
  int Number(std::string_view name) const;
  bool Flag(std::string_view name) const;

 private:
  // Invariant: every offset is -1 (absent) or the start of a NUL-terminated string in table_.
  std::string flags_;                  // one byte a standard flag, 1 for set
  std::vector<int> numbers_;           // the standard numbers, negative when absent
  std::vector<std::int16_t> offsets_;  // the standard strings' places in table_
  std::string table_;
  std::vector<std::pair<std::string, std::string>> extended_;  // extended strings, by name
};

// A parameterised string with its numeric parameters (at most nine) expanded. The string is
// untrusted: the result is at most a few kilobytes, whatever it asks for.
std::string ExpandParameters(std::string_view cap, std::initializer_list<int> params);

}  // namespace myolex
