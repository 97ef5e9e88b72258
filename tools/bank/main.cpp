// myolex-bank: builds, checks and exports the question database Anatomy.dat.
#include <unistd.h>

#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "commands.h"
#include "output.h"

namespace {

constexpr const char* kToolHelp =
    "Usage: myolex-bank COMMAND [ARGUMENTS]\n"
    "Builds, checks and exports the question database of Myolex.\n"
    "\n"
    "Commands:\n"
    "  build QUESTIONS.csv -o Anatomy.dat   build the database from a CSV bank\n"
    "  check Anatomy.dat                    check a database as the quiz opens it\n"
    "  export Anatomy.dat [-o FILE.csv]     write the bank back as CSV\n"
    "\n"
    "\"myolex-bank COMMAND --help\" describes a command.\n"
    "Exit status: 0 fine, 1 faults in the data, 2 wrong usage.\n";

constexpr const char* kBuildHelp =
    "Usage: myolex-bank build QUESTIONS.csv -o Anatomy.dat\n"
    "Builds the question database from a CSV bank in UTF-8 (a byte-order mark is accepted).\n"
    "The first line is exactly QNUM,QUEST,AN1,AN2,AN3,AN4,AN5; every further line is one\n"
    "question: QNUM is \"#\" and a number 1-9999 without leading zeros, QUEST the question (at\n"
    "most 255 characters), AN1-AN5 the answers (at most 150 characters each), exactly one of\n"
    "them starting with \"*\", the correct one. Fields holding commas, quotes or line ends are\n"
    "quoted, a quote inside doubled. Every character must exist in code page 437.\n"
    "Faults are reported as FILE:LINE:COLUMN (the first 100, then how many more; a fault\n"
    "repeated down a column once, with its count); on any fault nothing is written and an\n"
    "existing database is left as it was. A bank that asks nothing, or holds numbers that no\n"
    "test area asks, is built with a warning.\n";

constexpr const char* kCheckHelp =
    "Usage: myolex-bank check Anatomy.dat\n"
    "Opens the database as the quiz does, checks every stored question as build does, and\n"
    "prints the number of questions of each test area (1-79 lower extremity, 80-154 upper\n"
    "extremity, 155 and up random) and the numbers missing from each area's range.\n";

constexpr const char* kExportHelp =
    "Usage: myolex-bank export Anatomy.dat [-o FILE.csv]\n"
    "Writes the bank back as CSV in canonical form (by question number, LF line ends, fields\n"
    "quoted only where needed), to FILE.csv or to standard output.\n";

using myolex::bank::ToolStatus;

ToolStatus Usage(std::ostream& err, const std::string& what) {
  err << "myolex-bank: " << what << "\nTry \"myolex-bank --help\".\n";
  return ToolStatus::Usage;
}

bool IsHelp(std::string_view arg) {
  return arg == "--help" || arg == "-h";
}

// Splits args into positional arguments and the value of "-o"; false on a usage fault.
bool ParseArgs(const std::vector<std::string>& args, std::vector<std::string>& positional,
               std::string& output, bool& hasOutput, std::string& fault) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "-o") {
      if (hasOutput) {
        fault = "\"-o\" given twice";
        return false;
      }
      if (i + 1 >= args.size() || args[i + 1].empty()) {
        fault = "\"-o\" needs a file name";
        return false;
      }
      output = args[++i];
      hasOutput = true;
    } else if (a.size() > 1 && a[0] == '-') {
      fault = "unknown option \"" + a + "\"";
      return false;
    } else {
      positional.push_back(a);
    }
  }
  return true;
}

// Runs the command line args, writing to out and err; the exit status.
ToolStatus Run(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return Usage(err, "no command given");
  if (IsHelp(args[0])) {
    out << kToolHelp;
    return ToolStatus::Fine;
  }
  const std::string command = args[0];
  args.erase(args.begin());
  const char* help = command == "build"    ? kBuildHelp
                     : command == "check"  ? kCheckHelp
                     : command == "export" ? kExportHelp
                                           : nullptr;
  if (help == nullptr) return Usage(err, "unknown command \"" + command + "\"");
  for (const std::string& a : args) {
    if (IsHelp(a)) {
      out << help;
      return ToolStatus::Fine;
    }
  }
  std::vector<std::string> positional;
  std::string output;
  bool hasOutput = false;
  std::string fault;
  if (!ParseArgs(args, positional, output, hasOutput, fault))
    return Usage(err, command + ": " + fault);
  if (positional.size() != 1) {
    return Usage(err,
                 command + ": expected one " +
                     (command == "build" ? std::string("CSV file") : std::string("database file")) +
                     (positional.empty() ? "" : ", got " + std::to_string(positional.size())));
  }
  if (command == "build") {
    if (!hasOutput) return Usage(err, "build: the database file is missing (-o Anatomy.dat)");
    return myolex::bank::Build(positional[0], output, out, err);
  }
  if (command == "check") {
    if (hasOutput) return Usage(err, "check: takes no \"-o\"");
    return myolex::bank::Check(positional[0], out, err);
  }
  return myolex::bank::Export(positional[0], output, out, err);
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Messages never steer the terminal; an export shows its data as codes only on a terminal,
  // where control characters in it would act.
  const bool exportsData = !args.empty() && args[0] == "export";
  myolex::bank::FdOutput outBuffer(STDOUT_FILENO, !exportsData || isatty(STDOUT_FILENO) == 1,
                                   isatty(STDOUT_FILENO) == 1);
  myolex::bank::FdOutput errBuffer(STDERR_FILENO, true, true);
  std::ostream out(&outBuffer);
  std::ostream err(&errBuffer);
  ToolStatus status = Run(args, out, err);
  if (const int error = outBuffer.Finish(); error != 0) {
    err << "myolex-bank: standard output cannot be written (" << std::strerror(error) << ")\n";
    if (status == ToolStatus::Fine) status = ToolStatus::DataFaults;
  }
  errBuffer.Finish();
  return static_cast<int>(status);
}
