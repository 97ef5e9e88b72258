// myolex-bank: builds, checks and exports the question database Anatomy.dat, and writes a
// teacher's starting spreadsheet.
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/cmdline.h"
#include "commands.h"
#include "output.h"

namespace {

// Turns a command line into one call of a command and an exit status. main puts buffers over
// standard output and standard error and hands streams on them to Run, which has the arguments
// read once, answers help and version, folds the rest into a CommandArgs and settles whether
// options and files fit the command before it calls that command. Outcomes come back through
// Ended, wrong usage through Usage; both write their message to err, so out is left to what a
// command or a help text produces. The status is final only once standard output has been drained.
constexpr const char* kToolHelp =
    "Usage: myolex-bank COMMAND [ARGUMENTS]\n"
    "Builds, checks and exports the question database of Myolex.\n"
    "\n"
    "Commands:\n"
    "  build QUESTIONS -o Anatomy.dat       build the database from a bank in CSV, GIFT, Aiken\n"
    "                                       or Moodle XML\n"
    "  check Anatomy.dat | QUESTIONS        check a database as the quiz opens it, or a bank\n"
    "  export Anatomy.dat [-o FILE]         write the bank back as CSV, GIFT, Aiken or Moodle XML\n"
    "  template [-o FILE.csv]               write a starting CSV bank for a teacher to fill in\n"
    "\n"
    "Options:\n"
    "  -o FILE, --output=FILE   the file written (\"-\": standard output, for export and "
    "template)\n"
    "      --from=FORMAT        build, check: read the bank as csv, gift, aiken or moodle\n"
    "                           (without it, the file's content tells)\n"
    "      --area=AREA          build, check: every question in lower, upper or general\n"
    "      --plain-punctuation  build, check: replace typographic quotes, dashes, ... and x\n"
    "      --to=FORMAT          export: write csv (the default), gift, aiken or moodle\n"
    "      --bom                export: begin the CSV with a byte-order mark\n"
    "  -h, --help               describe the tool, or with a command that command\n"
    "      --version            show the version\n"
    "A bank named \"-\" is standard input; \"--\" ends the options.\n"
    "\n"
    "\"myolex-bank COMMAND --help\" describes a command.\n"
    "Exit status: 0 fine, 1 faults in the data, 2 wrong usage.\n";

constexpr const char* kBuildHelp =
    "Usage: myolex-bank build QUESTIONS -o Anatomy.dat [--from=FORMAT] [--area=AREA]\n"
    "                         [--plain-punctuation]\n"
    "Builds the question database from a bank in CSV, GIFT, Aiken or Moodle XML, told apart by\n"
    "the content (--from=csv|gift|aiken|moodle reads it as one); UTF-8, a byte-order mark is\n"
    "accepted; \"-\" reads it from standard input.\n"
    "CSV: the first line is exactly QNUM,QUEST,AN1,AN2,AN3,AN4,AN5; every further line is one\n"
    "question: QNUM is \"#\" and a number 1-9999 without leading zeros, QUEST the question (at\n"
    "most 255 characters), AN1-AN5 the answers (at most 150 characters each), exactly one of\n"
    "them starting with \"*\", the correct one. Fields holding commas, quotes or line ends are\n"
    "quoted, a quote inside doubled. Every character must exist in code page 437.\n"
    "A header ending in \",NOTE\" adds an eighth column, the question's teaching note for study\n"
    "mode: at most 160 characters that fit two rows of 80 wrapped at blanks; empty: no note.\n"
    "GIFT, Aiken, Moodle XML: only multiple choice with five answers, one right, becomes a\n"
    "question; every other question is a fault. A category ($CATEGORY: in GIFT) ending in\n"
    "\"Lower Extremity O&I\" or \"Upper Extremity O&I\" puts its questions in that area, any\n"
    "other in the random questions (--area=lower|upper|general puts all in one). Questions are\n"
    "numbered in file order from 1, 80 and 155; one named \"#12\" keeps its number. The general\n"
    "feedback is the teaching note.\n"
    "--plain-punctuation replaces the typographic characters spreadsheets put in (\u2019 \u2018 "
    "\u201c\n"
    "\u201d \u2013 \u2014 \u2026 \u00d7, the non-breaking hyphen) by plain ones and says how "
    "many.\n"
    "Faults are reported as FILE:LINE:COLUMN (the first 100, then how many more; a fault\n"
    "repeated down a column once, with its count); on any fault nothing is written and an\n"
    "existing database is left as it was. A bank that asks nothing, or holds numbers that no\n"
    "test area asks, is built with a warning.\n";

constexpr const char* kCheckHelp =
    "Usage: myolex-bank check Anatomy.dat | QUESTIONS [--from=FORMAT] [--area=AREA]\n"
    "                         [--plain-punctuation]\n"
    "Opens the database as the quiz does, checks every stored question as build does, and\n"
    "prints the number of questions of each test area (1-79 lower extremity, 80-154 upper\n"
    "extremity, 155 and up random) and the numbers missing from each area's range, and how\n"
    "many questions have a note.\n"
    "A file that is not a database (by its content, not its name), or \"-\" (standard input),\n"
    "is a bank in CSV, GIFT, Aiken or Moodle XML: it is checked as build checks it, nothing is\n"
    "written, and its areas are counted the same way.\n";

constexpr const char* kExportHelp =
    "Usage: myolex-bank export Anatomy.dat [-o FILE] [--to=FORMAT] [--bom]\n"
    "Writes the bank back, to FILE or to standard output (also \"-o -\"), by question number:\n"
    "as CSV in canonical form (LF line ends, fields quoted only where needed; the NOTE column\n"
    "only when some question has a note); --bom begins it with a byte-order mark, so that\n"
    "spreadsheets open it as UTF-8 by default. --to=gift and --to=moodle write GIFT and Moodle\n"
    "XML for a learning management system: each area a category, each question named by its\n"
    "number, the note as its general feedback, so that a build of them gives the same bank.\n"
    "--to=aiken writes Aiken, which has no place for numbers, areas or notes.\n";

constexpr const char* kTemplateHelp =
    "Usage: myolex-bank template [-o FILE.csv]\n"
    "Writes a starting CSV bank, to FILE.csv or to standard output: the header with the NOTE\n"
    "column and one example question of each test area (#1 lower extremity, #80 upper\n"
    "extremity, #155 random), the correct answer marked with \"*\", the first with a teaching\n"
    "note. Edit it in a spreadsheet, save it as CSV UTF-8, then\n"
    "\"myolex-bank build FILE.csv -o Anatomy.dat\".\n";

// MYOLEX_VERSION must be a macro that expands to a string literal: it is joined with its
// neighbours at compile time, and without it this line does not compile.
constexpr const char* kVersionText = "myolex-bank (Myolex) " MYOLEX_VERSION "\n";

using myolex::bank::Fault;
using myolex::bank::Result;
using myolex::bank::ToolStatus;

// A wrong command line: what is wrong, and where to read how it goes.
ToolStatus Usage(std::ostream& err, const std::string& what) {
  err << "myolex-bank: " << what << "\nTry \"myolex-bank --help\".\n";
  return ToolStatus::kUsage;
}

// How a command ended: its fault's message is the last line, its status the tool's.
ToolStatus Ended(const Result<>& result, std::ostream& err) {
  // Success prints nothing here; whatever a command has to say about it, the command has already
  // written itself.
  if (result) return ToolStatus::kFine;
  err << "myolex-bank: " << result.fault().message << '\n';
  return result.fault().status;
}

// The tool's options, read the same for every command (each command takes only its own).
enum Option : std::size_t { kOutput, kHelp, kVersion, kFrom, kTo, kArea, kPlain, kBom };
// The rows stand in the order of Option, from kOutput at 0 to kBom at 7, because Run and
// CommandArguments compare the option read with those values. A new option needs the same place in
// both lists.
constexpr myolex::OptionSpec kOptions[] = {{"output", 'o', true, "a file name"},
                                           {"help", 'h'},
                                           {"version"},
                                           {"from", 0, true, "a format"},
                                           {"to", 0, true, "a format"},
                                           {"area", 0, true, "an area"},
                                           {"plain-punctuation"},
                                           {"bom"}};

// A command's arguments once read: the positional ones and the value of "-o".
struct CommandArgs {
  std::vector<std::string> positional;
  // Kept as typed, "-" included; Run decides what "-" means for the command, since build refuses
  // it and export and template take it as standard output.
  std::string output;
  // Tells a missing "-o" from a given one; when true, output is not empty, as an empty value is
  // refused on reading.
  bool hasOutput = false;
  myolex::bank::ReadOptions read;
  myolex::bank::ExportOptions write;
  std::vector<std::string> given;  // the long options given, for the commands that take none
};

// A command's arguments as read (after the command's own word), or the usage fault.
Result<CommandArgs> CommandArguments(const std::vector<myolex::ReadArgument>& read) {
  CommandArgs parsed;
  const auto usage = [](std::string what) { return Fault{ToolStatus::kUsage, std::move(what)}; };
  std::string fault;
  // Starts at 1 because the first argument read is the command's own word, which Run has already
  // matched.
  for (std::size_t i = 1; i < read.size(); ++i) {
    const myolex::ReadArgument& a = read[i];
    // Arguments are judged from left to right, so the first wrong one is the one reported.
    if (a.kind == myolex::ReadArgument::Kind::kFault) return usage(myolex::FaultText(a.fault));
    if (a.kind == myolex::ReadArgument::Kind::kOperand) {
      parsed.positional.push_back(a.value);
      continue;
    }
    // Help and version were taken before.
    const auto format = [&](const char* name, std::optional<myolex::BankFormat>& into) {
      // Sets the caller's optional and reports through the return value; on an unknown name the
      // message is left in fault, which the caller must return at once.
      into = myolex::FormatNamed(a.value);
      if (!into) {
        fault = std::string("\"--") + name + "\" takes csv, gift, aiken or moodle, not \"" +
                a.value + "\"";
      }
      return into.has_value();
    };
    // Each case that is done goes on with the next argument through continue, which acts on the
    // loop around the switch. What falls out below the switch is therefore "-o" alone; an option
    // added to the table without a case here would be taken for it.
    switch (a.option) {
      case kFrom:
        parsed.given.push_back("--from");
        // Read straight into the optional, which stays empty without "--from", so that the file's
        // content can tell the format.
        if (!format("from", parsed.read.from)) return usage(fault);
        continue;
      case kTo: {
        parsed.given.push_back("--to");
        // The format to write is not optional in ExportOptions, so the name is read into a local
        // first and copied only when it is known.
        std::optional<myolex::BankFormat> to;
        if (!format("to", to)) return usage(fault);
        parsed.write.to = *to;
        continue;
      }
      case kArea:
        parsed.given.push_back("--area");
        parsed.read.area = myolex::AreaNamed(a.value);
        if (!parsed.read.area) {
          return usage("\"--area\" takes lower, upper or general, not \"" + a.value + "\"");
        }
        continue;
      case kPlain:
        parsed.given.push_back("--plain-punctuation");
        parsed.read.plainPunctuation = true;
        continue;
      case kBom:
        parsed.given.push_back("--bom");
        parsed.write.bom = true;
        continue;
      default:
        break;
    }
    // Only "-o" refuses to be repeated. With the other options that take a value the last one
    // counts: "--to=gift --to=moodle" writes Moodle XML.
    if (parsed.hasOutput) return usage("\"-o\" given twice");
    if (a.value.empty()) return usage("\"-o\" needs a file name");
    parsed.output = a.value;
    parsed.hasOutput = true;
  }
  return parsed;
}

// Runs the command line args, writing to out and err; the exit status.
ToolStatus Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "no command given");
  const std::vector<myolex::ReadArgument> read = myolex::ReadArguments(args, kOptions);
  const auto isOption = [](const myolex::ReadArgument& a, Option o) {
    return a.kind == myolex::ReadArgument::Kind::kOption && a.option == o;
  };
  // Before a command: the tool's help or its version; the command is the first word.
  if (isOption(read[0], kHelp)) {
    out << kToolHelp;
    return ToolStatus::kFine;
  }
  if (isOption(read[0], kVersion)) {
    out << kVersionText;
    return ToolStatus::kFine;
  }
  // A word after "--" is an operand but not a command, so "-- build" leaves this empty and ends as
  // an unknown command, as does a first argument that is an option.
  const std::string command =
      read[0].kind == myolex::ReadArgument::Kind::kOperand && !read[0].afterEnd ? read[0].value
                                                                                : "";
  // This chain is also the test for a known command: a null help means there is none of that name.
  // Below it, command is one of these four, and a fifth needs its text here before it can run.
  const char* help = command == "build"      ? kBuildHelp
                     : command == "check"    ? kCheckHelp
                     : command == "export"   ? kExportHelp
                     : command == "template" ? kTemplateHelp
                                             : nullptr;
  // Quotes args[0] instead of command, which is empty when the first argument was no plain word.
  if (help == nullptr) return Usage(err, "unknown command \"" + args[0] + "\"");
  // After it, the first help or version wins over everything else.
  for (const myolex::ReadArgument& a : read) {
    if (isOption(a, kHelp)) {
      out << help;
      return ToolStatus::kFine;
    }
    if (isOption(a, kVersion)) {
      out << kVersionText;
      return ToolStatus::kFine;
    }
  }
  const Result<CommandArgs> arguments = CommandArguments(read);
  // The fault holds only what is wrong; the command's name is put in front here, and Usage adds
  // the tool's name and the hint.
  if (!arguments) return Usage(err, command + ": " + arguments.fault().message);
  const CommandArgs& parsed = *arguments;
  const std::vector<std::string>& positional = parsed.positional;
  // Each long option belongs to the commands it names in the help.
  for (const std::string& option : parsed.given) {
    // The options fall into two groups: these three go with build and check, the others, "--to"
    // and "--bom", with export. template is in neither, so any of the five is refused there.
    const bool reading =
        option == "--from" || option == "--area" || option == "--plain-punctuation";
    const bool fits = reading ? (command == "build" || command == "check") : command == "export";
    if (!fits) return Usage(err, command + ": takes no \"" + option + "\"");
  }
  // Tested after all arguments are read, so the order of "--bom" and "--to" makes no difference.
  // Only export can get here with "--bom" set.
  if (parsed.write.bom && parsed.write.to != myolex::BankFormat::kCsv) {
    return Usage(err, "export: \"--bom\" is for CSV only");
  }
  const bool toStandardOutput = parsed.hasOutput && parsed.output == "-";
  if (command == "template") {
    if (!positional.empty()) return Usage(err, "template: takes no file (write one with -o FILE)");
    // An empty name stands for standard output. "-o -" is turned into it, and without "-o" the
    // output is empty already, so both take the same way; Export below is called alike.
    return Ended(myolex::bank::Template(toStandardOutput ? "" : parsed.output, out), err);
  }
  // From here on a command takes exactly one file. Two bank files for build give "expected one
  // bank file, got 2"; with none the count is left out.
  if (positional.size() != 1) {
    return Usage(
        err, command + ": expected one " +
                 (command == "build" ? std::string("bank file") : std::string("database file")) +
                 (positional.empty() ? "" : ", got " + std::to_string(positional.size())));
  }
  const std::string& input = positional[0];
  if (command == "build") {
    if (!parsed.hasOutput)
      return Usage(err, "build: the database file is missing (-o Anatomy.dat)");
    if (toStandardOutput) return Usage(err, "build: the database cannot go to standard output");
    return Ended(myolex::bank::Build(input, parsed.output, parsed.read, out, err), err);
  }
  if (command == "check") {
    if (parsed.hasOutput) return Usage(err, "check: takes no \"-o\"");
    // "-" is tested first, so standard input is never looked up as a path and goes straight to the
    // check of a bank's text.
    if (input == "-" || !myolex::bank::IsDatabaseInput(input)) {
      return Ended(myolex::bank::CheckText(input, parsed.read, out, err), err);
    }
    return Ended(myolex::bank::Check(input, out, err), err);
  }
  // Only export is left at this point, the other three commands having returned above.
  if (input == "-") return Usage(err, "export: a database cannot be read from standard input");
  return Ended(
      myolex::bank::Export(input, toStandardOutput ? "" : parsed.output, parsed.write, out, err),
      err);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Messages never steer the terminal; an export shows its data as codes only on a terminal,
  // where control characters in it would act.
  const bool exportsData = !args.empty() && args[0] == "export";
  // Shown as codes unless an export goes to something other than a terminal: "export Anatomy.dat >
  // bank.csv" must get its bytes unchanged, while the report of a check is made visible even in a
  // pipe. Lines go out one by one only on a terminal.
  myolex::bank::FdOutput outBuffer(STDOUT_FILENO, !exportsData || isatty(STDOUT_FILENO) == 1,
                                   isatty(STDOUT_FILENO) == 1);
  // Messages can quote file names and arguments as typed, so they are made visible wherever
  // standard error leads.
  myolex::bank::FdOutput errBuffer(STDERR_FILENO, true, true);
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  ToolStatus status = Run(args, out, err);
  // Output is held back in the buffer, so a full disk or a closed descriptor may show only in this
  // last drain. It must come before the status is returned, or a cut-off export would end as fine.
  if (const Result<> finished = outBuffer.Finish(); !finished) {
    err << "myolex-bank: standard output cannot be written (" << finished.fault().message << ")\n";
    // A status the command has already set, such as wrong usage, is kept; only success is turned
    // into a failure.
    if (status == ToolStatus::kFine) status = ToolStatus::kDataFaults;
  }
  static_cast<void>(errBuffer.Finish());  // standard error has nowhere to tell its own failure
  return static_cast<int>(status);
}
