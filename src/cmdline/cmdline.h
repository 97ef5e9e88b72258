// The command line read in the GNU way (getopt_long), the same for every program: "-o FILE",
// "-oFILE", "--output=FILE", "--output FILE", an unambiguous start of a long name ("--vers"),
// options among the other arguments, "-" as an argument, and "--" ending the options.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace myolex {

// One option a program takes.
struct OptionSpec {
  std::string_view name;        // the long name, without "--"
  char letter = 0;              // the short name ("-h"), or 0 for none
  bool takesValue = false;      // it takes a value ("--questions N")
  std::string_view needs = "";  // what a missing value's fault says it needs ("a number")
};

// What is wrong with one argument, for each program to say in its own words.
struct OptionFault {
  enum class Kind {
    kUnknown,        // no option has the name or the letter given
    kAmbiguous,      // the name given is the start of more than one option's long name
    kMissingValue,   // the option takes a value and none was given
    kUnwantedValue,  // a value was given ("--name=VALUE") to an option that takes none
  };
  Kind kind = Kind::kUnknown;
  // The option: a letter ("x") or a long name without its dashes ("colour"). Unknown or
  // ambiguous: as given (a long one without its "=VALUE"); a missing value: the option's letter
  // when it has one; an unwanted value: the option's long name.
  std::string option;
  bool letter = false;            // option is a letter
  std::vector<std::string> fits;  // kAmbiguous: the long names it starts, in the table's order
  std::string needs;              // kMissingValue: what the value is ("a number")
  bool operator==(const OptionFault&) const = default;
};

// An option as the command line names it: "-x" for a letter, "--name" for a long name.
std::string Dashed(std::string_view option, bool letter);

// How a program names an option in its faults (Dashed: as on the command line).
using OptionNamer = std::function<std::string(std::string_view option, bool letter)>;

// The fault in one line in the GNU programs' words, each option named by name and quoted:
// "unknown option \"--x\"", "option \"--h\" is ambiguous: \"--help\" or \"--history\"",
// "\"-o\" needs a file name", "\"--study\" takes no value".
std::string FaultText(const OptionFault& fault, const OptionNamer& name = Dashed);

// One argument as read, in the order given.
struct ReadArgument {
  enum class Kind { kOption, kOperand, kFault };
  Kind kind = Kind::kOperand;
  std::size_t option = 0;  // kOption: the option's place in the table
  std::string value;       // kOption: its value (when it takes one); kOperand: the argument
  bool afterEnd = false;   // kOperand: it came after "--"
  OptionFault fault;       // kFault: what is wrong
};

// Reads args (the words after the program's name) against options. Faults are read in their
// place, and the reading goes on after them: an unknown option (a long one named without its
// "=VALUE"), a start of a name that fits more than one ("--h" for "--help" and "--history"), a
// missing value (the option named by its letter when it has one) and a value given to an
// option that takes none ("--study=1").
std::vector<ReadArgument> ReadArguments(const std::vector<std::string>& args,
                                        std::span<const OptionSpec> options);

}  // namespace myolex
