// The command line read with the C library's getopt_long, in the order given.
#include "cmdline/cmdline.h"

#include <getopt.h>

namespace myolex {

namespace {

// getopt_long's code of the long option at index i of the table (above every letter's).
constexpr int kLongCode = 256;

// The fault of a long option that getopt_long did not know: "--name" or "--name=VALUE" fits no
// option, or the start of more than one.
OptionFault LongFault(std::string_view word, std::span<const OptionSpec> options) {
  OptionFault fault;
  fault.option = word.substr(2, word.find('=') - 2);
  for (const OptionSpec& o : options) {
    if (o.name.starts_with(fault.option)) fault.fits.emplace_back(o.name);
  }
  if (fault.fits.size() < 2) {
    fault.fits.clear();
  } else {
    fault.kind = OptionFault::Kind::kAmbiguous;
  }
  return fault;
}

// The table's place of getopt_long's code for an option (a letter or kLongCode + place).
std::size_t Place(int code, std::span<const OptionSpec> options) {
  if (code >= kLongCode) return static_cast<std::size_t>(code - kLongCode);
  for (std::size_t i = 0; i < options.size(); ++i) {
    if (options[i].letter == code) return i;
  }
  return options.size();
}

ReadArgument Operand(std::string word, bool afterEnd) {
  ReadArgument a;
  a.value = std::move(word);
  a.afterEnd = afterEnd;
  return a;
}

ReadArgument Fault(OptionFault fault) {
  ReadArgument a;
  a.kind = ReadArgument::Kind::kFault;
  a.fault = std::move(fault);
  return a;
}

// The fault of a known option given wrong: without its value, or with one it does not take.
OptionFault OptionGivenWrong(const OptionSpec& o, bool missingValue) {
  OptionFault fault;
  if (missingValue) {
    fault.kind = OptionFault::Kind::kMissingValue;
    fault.letter = o.letter != 0;
    fault.option = fault.letter ? std::string(1, o.letter) : std::string(o.name);
    fault.needs = o.needs;
  } else {
    fault.kind = OptionFault::Kind::kUnwantedValue;
    fault.option = o.name;
  }
  return fault;
}

}  // namespace

std::string Dashed(std::string_view option, bool letter) {
  return (letter ? "-" : "--") + std::string(option);
}

std::string FaultText(const OptionFault& fault, const OptionNamer& name) {
  const auto quoted = [&name](std::string_view option, bool letter) {
    return "\"" + name(option, letter) + "\"";
  };
  switch (fault.kind) {
    case OptionFault::Kind::kUnknown:
      return "unknown option " + quoted(fault.option, fault.letter);
    case OptionFault::Kind::kAmbiguous: {
      std::string text = "option " + quoted(fault.option, false) + " is ambiguous: ";
      for (std::size_t i = 0; i < fault.fits.size(); ++i)
        text += (i == 0                       ? ""
                 : i + 1 == fault.fits.size() ? " or "
                                              : ", ") +
                quoted(fault.fits[i], false);
      return text;
    }
    case OptionFault::Kind::kMissingValue:
      return quoted(fault.option, fault.letter) + " needs " + fault.needs;
    case OptionFault::Kind::kUnwantedValue:
      return quoted(fault.option, false) + " takes no value";
  }
  return "";
}

std::vector<ReadArgument> ReadArguments(const std::vector<std::string>& args,
                                        std::span<const OptionSpec> options) {
  // "-": every argument in its place, none moved; ":": a missing value told apart.
  std::string letters = "-:";
  std::vector<std::string> names;
  for (const OptionSpec& o : options) {
    names.emplace_back(o.name);
    if (o.letter != 0) letters += std::string(1, o.letter) + (o.takesValue ? ":" : "");
  }
  std::vector<option> longOptions;
  for (std::size_t i = 0; i < options.size(); ++i) {
    longOptions.push_back({names[i].c_str(),
                           options[i].takesValue ? required_argument : no_argument, nullptr,
                           kLongCode + static_cast<int>(i)});
  }
  longOptions.push_back({nullptr, 0, nullptr, 0});

  std::vector<std::string> words{"myolex"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(words.size());

  std::vector<ReadArgument> read;
  const char* lastValue = nullptr;  // the value of the option read last, as getopt_long gave it
  opterr = 0;                       // the faults are told in the programs' own words
  optind = 0;                       // a fresh reading
  for (;;) {
    const int code = getopt_long(argc, argv.data(), letters.c_str(), longOptions.data(), nullptr);
    if (code == -1) {
      if (optind >= argc) break;
      // The end at "--" (the word before, unless it was an option's value); or a C library that
      // stops at "-" (musl, the browser edition's), where the others read it as an argument.
      const bool ended = words[static_cast<std::size_t>(optind) - 1] == "--" &&
                         argv[static_cast<std::size_t>(optind) - 1] != lastValue;
      if (!ended && words[static_cast<std::size_t>(optind)] == "-") {
        read.push_back(Operand("-", false));
        ++optind;
        continue;
      }
      for (int i = optind; i < argc; ++i)
        read.push_back(Operand(words[static_cast<std::size_t>(i)], true));
      break;
    }
    if (code == 1) {
      read.push_back(Operand(optarg, false));
      continue;
    }
    if (code == ':' || code == '?') {
      const std::size_t place = Place(optopt, options);
      const bool known = place < options.size();
      if (known && (code == ':' || optopt >= kLongCode)) {
        read.push_back(Fault(OptionGivenWrong(options[place], code == ':')));
      } else if (optopt > 0 && optopt < kLongCode) {
        OptionFault fault;
        fault.option = std::string(1, static_cast<char>(optopt));
        fault.letter = true;
        read.push_back(Fault(std::move(fault)));
      } else {
        read.push_back(Fault(LongFault(words[static_cast<std::size_t>(optind) - 1], options)));
      }
      continue;
    }
    ReadArgument a;
    a.kind = ReadArgument::Kind::kOption;
    a.option = Place(code, options);
    lastValue = options[a.option].takesValue ? optarg : nullptr;
    if (lastValue != nullptr) a.value = lastValue;
    read.push_back(std::move(a));
  }
  return read;
}

}  // namespace myolex
