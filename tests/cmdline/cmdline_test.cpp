// The command line as every program reads it.
#include "cmdline/cmdline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace myolex {
namespace {

// A table like the quiz's and the bank tool's together: two names that start alike, a letter
// with a value, a long name with a value.
constexpr OptionSpec kOptions[] = {{"help", 'h'},
                                   {"history"},
                                   {"output", 'o', true, "a file name"},
                                   {"questions", 0, true, "a number"},
                                   {"version"}};

// The reading in one line: "--name" or "--name=VALUE" for an option, the word for an argument
// ("[--] word" after the end of the options), "!fault" for a fault; separated by " | ".
std::string Reading(const std::vector<std::string>& args) {
  std::string text;
  for (const ReadArgument& a : ReadArguments(args, kOptions)) {
    if (!text.empty()) text += " | ";
    switch (a.kind) {
      case ReadArgument::Kind::kOption:
        text += "--" + std::string(kOptions[a.option].name);
        if (kOptions[a.option].takesValue) text += "=" + a.value;
        break;
      case ReadArgument::Kind::kOperand:
        text += (a.afterEnd ? "[--] " : "") + a.value;
        break;
      case ReadArgument::Kind::kFault:
        text += "!" + FaultText(a.fault);
        break;
    }
  }
  return text;
}

TEST(CommandLineReading, EveryFormOfTheGnuWayInTheOrderGiven) {
  struct Case {
    std::vector<std::string> args;
    std::string reading;
  };
  const Case cases[] = {
      {{}, ""},
      {{"-o", "a.dat", "q.csv"}, "--output=a.dat | q.csv"},
      {{"q.csv", "-oa.dat"}, "q.csv | --output=a.dat"},
      {{"--output=-", "q.csv"}, "--output=- | q.csv"},
      {{"--output", "-"}, "--output=-"},
      {{"--out=x", "--vers", "--hel", "--que", "3"},
       "--output=x | --version | --help | --questions=3"},
      {{"--questions="}, "--questions="},
      {{"-ho", "x"}, "--help | --output=x"},
      {{"-o", "--help"}, "--output=--help"},
      {{"-", "a", "-"}, "- | a | -"},
      {{"a", "--", "-h", "-", "--"}, "a | [--] -h | [--] - | [--] --"},
      {{"-o", "--", "-", "b"}, "--output=-- | - | b"},
      {{"--", "-"}, "[--] -"},
      {{""}, ""},
      {{"--help", "x", "--help"}, "--help | x | --help"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(Reading(c.args), c.reading);
  }
}

TEST(CommandLineReading, FaultsAreReadInTheirPlaceAndTheReadingGoesOn) {
  struct Case {
    std::vector<std::string> args;
    std::string reading;
  };
  const Case cases[] = {
      {{"--colour=red", "a"}, "!unknown option \"--colour\" | a"},
      {{"-x", "-h"}, "!unknown option \"-x\" | --help"},
      {{"-hx"}, "--help | !unknown option \"-x\""},
      {{"--h"}, "!option \"--h\" is ambiguous: \"--help\" or \"--history\""},
      {{"--hi"}, "--history"},
      {{"-o"}, "!\"-o\" needs a file name"},
      {{"a", "--output"}, "a | !\"-o\" needs a file name"},
      {{"--questions"}, "!\"--questions\" needs a number"},
      {{"--help=yes", "--vers"}, "!\"--help\" takes no value | --version"},
      {{"--history=1"}, "!\"--history\" takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(Reading(c.args), c.reading);
  }
}

TEST(CommandLineReading, AFaultNamesEachOptionAsTheProgramNamesIt) {
  // A program's own names: a letter as "[x!]", a long name as "[name]".
  const OptionNamer bracketed = [](std::string_view option, bool letter) {
    return "[" + std::string(option) + (letter ? "!" : "") + "]";
  };
  struct Case {
    std::string arg;
    OptionFault::Kind kind;
    std::string text;
  };
  const Case cases[] = {
      {"--colour=red", OptionFault::Kind::kUnknown, "unknown option \"[colour]\""},
      {"-x", OptionFault::Kind::kUnknown, "unknown option \"[x!]\""},
      {"--h", OptionFault::Kind::kAmbiguous,
       "option \"[h]\" is ambiguous: \"[help]\" or \"[history]\""},
      {"--output", OptionFault::Kind::kMissingValue, "\"[o!]\" needs a file name"},
      {"--questions", OptionFault::Kind::kMissingValue, "\"[questions]\" needs a number"},
      {"--help=1", OptionFault::Kind::kUnwantedValue, "\"[help]\" takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arg);
    const std::vector<ReadArgument> read = ReadArguments({c.arg}, kOptions);
    ASSERT_EQ(read.size(), 1u);
    ASSERT_EQ(read[0].kind, ReadArgument::Kind::kFault);
    EXPECT_EQ(read[0].fault.kind, c.kind);
    EXPECT_EQ(FaultText(read[0].fault, bracketed), c.text);
  }
}

TEST(CommandLineReading, EachReadingStartsAfresh) {
  // A reading left in the middle of a cluster of letters, then another one.
  EXPECT_EQ(Reading({"-hhh"}), "--help | --help | --help");
  EXPECT_EQ(Reading({"-o", "x"}), "--output=x");
  EXPECT_EQ(Reading({"x", "-ho"}), "x | --help | !\"-o\" needs a file name");
  EXPECT_EQ(Reading({"-h"}), "--help");
}

}  // namespace
}  // namespace myolex
