// The quiz's command line and the search for its question database.
#include "quiz/options.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#elif defined(__FreeBSD__) || defined(__DragonFly__) || defined(__NetBSD__)
#include <sys/sysctl.h>
#include <sys/types.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bank/store.h"

namespace myolex {

namespace {

// The line of standard error of a fault with a bank: "myolex: " and the fault in one line.
std::string BankComplaint(const std::string& bank, const std::string& fault) {
  // A line end inside the path or the fault becomes a blank, so the one added at the end is the
  // only one and the complaint stays on one line.
  std::string line = "myolex: ";
  for (char c : bank + ": " + fault) line += c == '\n' ? ' ' : c;
  return line + "\n";
}

// The bank at path, or the complaint that the store cannot read it.
BankChoice Usable(const std::string& path) {
  // An empty text from FileKindFault means no fault. The result holds either a bank or a
  // complaint, not both.
  const std::string fault = FileKindFault(path);
  if (fault.empty()) return {.bank = path, .complaint = ""};
  return {.bank = std::nullopt, .complaint = BankComplaint(path, fault)};
}

// The paths of the search are put together as strings: the few rules they need (a name joined
// to a folder, a file's folder, "." and ".." taken out) cost less here than the file-system
// library's path type.

// name under folder; a name that is absolute stands alone.
std::string Joined(const std::string& folder, std::string_view name) {
  // With no folder the name stays relative to the current folder. A folder that ends in a slash,
  // such as "/", gets no second one.
  if (folder.empty() || (!name.empty() && name[0] == '/')) return std::string(name);
  return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
}

// The folder of a file: "" for a bare name, "/" for a file at the root.
std::string FolderOf(const std::string& file) {
  // For "/a//b" the last slash is at 3; the loop steps back over the doubled one to 2 and the
  // result is "/a". For "/b" the end is 0, which stands for the root.
  std::size_t end = file.find_last_of('/');
  if (end == std::string::npos) return "";
  while (end > 0 && file[end - 1] == '/') --end;
  return end == 0 ? "/" : file.substr(0, end);
}

// The path without "." and "..", and without doubled slashes ("/a/b/../c" is "/a/c").
std::string Normal(const std::string& path) {
  // Works on the text alone and does not ask the file system, so a link before ".." is not
  // followed.
  const bool absolute = !path.empty() && path[0] == '/';
  // The parts are views into path, which outlives them here; nothing is copied until they are
  // joined again.
  std::vector<std::string_view> parts;
  std::string_view rest = path;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (part.empty() || part == ".") continue;
    // ".." takes away the part before it. With none to take away it is dropped at the root, so
    // "/../a" is "/a", but kept in a relative path, so "../../a" stays as it is.
    if (part == ".." && !parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (part != ".." || !absolute) {
      parts.push_back(part);
    }
  }
  std::string normal = absolute ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) normal += '/';
    normal += parts[i];
  }
  // A relative path whose parts all cancel out, such as "a/..", is the current folder.
  return normal.empty() ? "." : normal;
}

// The option fault is left empty; for kOption the caller fills it in afterwards.
QuizCommand Wrong(QuizFault::Kind kind, std::string argument = "") {
  QuizCommand c;
  c.action = QuizCommand::Action::kWrong;
  c.fault = QuizFault{.kind = kind, .option = {}, .argument = std::move(argument)};
  return c;
}

}  // namespace

// Returns -1 both for text that is not such a number and for a number out of range; the caller
// reports the two alike.
double ParseRetention(const std::string& text) {
  // Digits with at most one point: no sign, exponent, "inf" or "nan". Read as whole digits over
  // a power of ten, both exact, so that "0.85" is the double 0.85 is.
  const std::size_t point = text.find('.');
  // Twelve characters at most keep the digits far below the limit of std::int64_t and of the whole
  // numbers a double holds exactly. A point at either end passes: ".9" is read as 9 over 10.
  if (text.empty() || text.size() > 12 || text == "." ||
      text.find_first_not_of("0123456789.") != std::string::npos ||
      (point != std::string::npos && text.find('.', point + 1) != std::string::npos)) {
    return -1;
  }
  std::int64_t digits = 0;
  double scale = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '.') continue;
    digits = digits * 10 + (text[i] - '0');
    // "0.85" gives digits 0, 8, 85 and scale 1, 10, 100, so the value is 85 / 100. Digits before
    // the point, or with no point at all, leave the scale at 1.
    if (point != std::string::npos && i > point) scale *= 10;
  }
  const double value = static_cast<double>(digits) / scale;
  return value >= kLeastRetention && value <= kMostRetention ? value : -1;
}

// Arguments are judged from left to right and the first fault found is returned. Rules between
// options wait until after the loop, so "--csv --history" is as good as "--history --csv".
QuizCommand ParseQuizCommand(const std::vector<std::string>& args) {
  // The enumerators are the positions in kOptions and must keep the same order: the switch below
  // compares a.option with them.
  enum Option : std::size_t {
    kHelp,
    kVersion,
    kStudy,
    kQuestions,
    kRetention,
    kHistory,
    kDue,
    kCsv
  };
  static constexpr OptionSpec kOptions[] = {
      {"help", 'h'},
      {"version"},
      {"study"},
      {"questions", 0, true, "a number"},
      {"retention", 0, true, "a number"},
      {"history"},
      {"due"},
      {"csv"},
  };
  QuizCommand command;
  bool history = false;
  // Whether the option was given is kept apart from its value, for the checks after the loop that
  // need to know it.
  bool questionsGiven = false;
  bool retentionGiven = false;
  for (const ReadArgument& a : ReadArguments(args, kOptions)) {
    if (a.kind == ReadArgument::Kind::kFault) {
      QuizCommand wrong = Wrong(QuizFault::Kind::kOption);
      wrong.fault->option = a.fault;
      return wrong;
    }
    if (a.kind == ReadArgument::Kind::kOperand) {
      // After the end of the options, "-" is taken as an ordinary file name.
      if (!a.afterEnd && a.value == "-") {
        return Wrong(QuizFault::Kind::kStandardInput);
      }
      // An empty name has to be refused here: ChooseBank reads an empty bank as none named and
      // would search the usual places instead.
      if (a.value.empty()) return Wrong(QuizFault::Kind::kEmptyBank);
      if (!command.bank.empty()) return Wrong(QuizFault::Kind::kSecondBank, a.value);
      command.bank = a.value;
      continue;
    }
    switch (a.option) {
      case kHelp:
      case kVersion: {
        // A fresh command, so that options read before this one have no effect. Returning at once
        // also leaves the later arguments and the rules between options unchecked.
        QuizCommand shown;
        shown.action =
            a.option == kHelp ? QuizCommand::Action::kHelp : QuizCommand::Action::kVersion;
        return shown;
      }
      case kStudy:
        command.study = true;
        break;
      case kHistory:
        history = true;
        break;
      case kCsv:
        command.csv = true;
        break;
      case kDue:
        command.due = true;
        break;
      case kRetention: {
        const double value = ParseRetention(a.value);
        if (value < 0) return Wrong(QuizFault::Kind::kRetentionOutOfRange, a.value);
        command.retention = value;
        retentionGiven = true;
        break;
      }
      case kQuestions: {
        const std::string& n = a.value;
        // Six digits at most, so std::stoi cannot overflow or throw. Other text counts as 0 and
        // fails the range check below; "000020" is 20.
        const bool digits =
            !n.empty() && n.size() <= 6 && n.find_first_not_of("0123456789") == std::string::npos;
        const int value = digits ? std::stoi(n) : 0;
        if (value < 1 || value > kMostQuestionsPerTest)
          return Wrong(QuizFault::Kind::kQuestionsOutOfRange, n);
        command.questions = value;
        questionsGiven = true;
        break;
      }
    }
  }
  // Comes before the checks for --study, so that "--history --questions 5" is told that --history
  // takes no --questions, not that --study is needed. With several clashes the first of study,
  // questions and retention is named.
  if (history && (command.study || questionsGiven || retentionGiven)) {
    return Wrong(QuizFault::Kind::kHistoryWithQuiz, command.study    ? "study"
                                                    : questionsGiven ? "questions"
                                                                     : "retention");
  }
  if (questionsGiven && !command.study) return Wrong(QuizFault::Kind::kQuestionsNeedStudy);
  if (retentionGiven && !command.study) return Wrong(QuizFault::Kind::kRetentionNeedsStudy);
  if (command.csv && !history) return Wrong(QuizFault::Kind::kCsvNeedsHistory);
  if (command.due && !history) return Wrong(QuizFault::Kind::kDueNeedsHistory);
  if (history) command.action = QuizCommand::Action::kHistory;
  return command;
}

// The caller's name function decides how an option is spelled in the text, so the same faults can
// be told in another setting than the shell.
std::string QuizFaultText(const QuizFault& fault, const OptionNamer& name) {
  const auto option = [&name](std::string_view longName) {
    return "\"" + name(longName, false) + "\"";
  };
  switch (fault.kind) {
    case QuizFault::Kind::kOption:
      return FaultText(fault.option, name);
    case QuizFault::Kind::kStandardInput:
      return "a question database cannot be read from standard input (\"-\")";
    case QuizFault::Kind::kEmptyBank:
      return "the question database named is empty (\"\")";
    case QuizFault::Kind::kSecondBank:
      return "one question database at most (\"" + fault.argument + "\" is a second)";
    case QuizFault::Kind::kQuestionsOutOfRange:
      return option("questions") + " takes a number from 1 to " +
             std::to_string(kMostQuestionsPerTest) + " (\"" + fault.argument + "\" is not one)";
    // The bounds are written out here and in the help text, while ParseRetention tests
    // kLeastRetention and kMostRetention; a change to those has to be made in all these places.
    case QuizFault::Kind::kRetentionOutOfRange:
      return option("retention") + " takes a number from 0.70 to 0.97 (\"" + fault.argument +
             "\" is not one)";
    case QuizFault::Kind::kHistoryWithQuiz:
      return option("history") + " shows the record without a quiz: it takes no " +
             option(fault.argument);
    case QuizFault::Kind::kQuestionsNeedStudy:
      return option("questions") + " needs " + option("study");
    case QuizFault::Kind::kRetentionNeedsStudy:
      return option("retention") + " needs " + option("study");
    case QuizFault::Kind::kCsvNeedsHistory:
      return option("csv") + " needs " + option("history");
    case QuizFault::Kind::kDueNeedsHistory:
      return option("due") + " needs " + option("history");
  }
  return "";
}

// Has neither the "myolex: " in front nor a line end; Complain in main adds both.
std::string ShellFaultText(const QuizFault& fault) {
  return QuizFaultText(fault) + "; try \"myolex --help\"";
}

std::string QuizHelpText(const std::vector<std::string>& installedBanks) {
  // A place and what it is: beside it, or under it when the place is long.
  constexpr std::size_t kPlaceWidth = 36;
  const auto line = [](const std::string& place, const std::string& what) {
    // A place of 35 characters still gets one blank after it. From 36 on it has a line to itself
    // and its meaning follows under it after 38 blanks, the column where the fixed places have
    // theirs.
    return place.size() < kPlaceWidth
               ? "  " + place + std::string(kPlaceWidth - place.size(), ' ') + what + "\n"
               : "  " + place + "\n" + std::string(kPlaceWidth + 2, ' ') + what + "\n";
  };
  std::string installedLines;
  // Relies on the order of InstalledBanks: the present place first, the earlier versions' place
  // second.
  for (std::size_t i = 0; i < installedBanks.size(); ++i) {
    installedLines += line(installedBanks[i], i == 0 ? "the bank installed with the program"
                                                     : "where earlier versions installed it");
  }
  return "Usage: myolex [BANK]\n"
         "       myolex --study [--questions N] [--retention R] [BANK]\n"
         "       myolex --history [--due] [--csv] [BANK]\n"
         "A full-screen multiple-choice quiz on the origins and insertions of the muscles of\n"
         "the lower and the upper extremity, and on general anatomy, in an 80 x 25 terminal.\n"
         "\n"
         "BANK is the question database (built by myolex-bank). Without it the quiz takes\n"
         "the first of:\n"
         "  ./Anatomy.dat                       in the current folder\n"
         "  $XDG_DATA_HOME/myolex/Anatomy.dat   your own bank (XDG_DATA_HOME defaults to\n"
         "                                      ~/.local/share; no install writes there)\n" +
         installedLines +
         "\n"
         "Options:\n"
         "      --study        keep every judged answer in a history, schedule each\n"
         "                     question by a model of memory (FSRS): ask those due\n"
         "                     first, the least likely recalled first, then those never\n"
         "                     asked, then the rest; shuffle the answers, and show a\n"
         "                     summary when the quiz ends\n"
         "      --questions N  with --study: end a test after N judged answers\n"
         "      --retention R  with --study: the chance of recall at which a question\n"
         "                     comes due, 0.70 to 0.97 (0.90 unless told; higher asks\n"
         "                     more often)\n"
         "      --history      show the history of BANK's answers and exit\n"
         "      --due          with --history: the schedule instead; per area, how many\n"
         "                     questions are due today and on each of the next seven\n"
         "                     days, and the mean predicted retention now\n"
         "      --csv          with --history: every answer as CSV, for a spreadsheet;\n"
         "                     its choice is the answer's column in the bank (1-5 for\n"
         "                     AN1-AN5), not the key pressed; with --due: every question\n"
         "                     answered with its memory (stability in days, difficulty\n"
         "                     1-10, times in UTC)\n"
         "  -h, --help         show this help and exit\n"
         "      --version      show the version and exit\n"
         "\n"
         "The history is kept in $XDG_STATE_HOME/myolex/history.db (XDG_STATE_HOME\n"
         "defaults to ~/.local/state); without --study nothing is written.\n"
         "\n"
         "Exit status:\n"
         "  0  the quiz was left from its end screen, or help, version or the history\n"
         "     was shown\n"
         "  1  no question database was found, or it is faulty; or another fault\n"
         "  2  a wrong command line, or standard input or output is not a terminal\n"
         "  3  the window system refused a window operation\n";
}

std::string QuizVersionText(const std::string& version) {
  return "myolex (Myolex) " + version + "\n";
}

// The program's own place comes before the one set by the build, so an installation that was moved
// still finds its data. "/usr/local/bin/myolex" with "../share/myolex" gives
// "/usr/local/share/myolex/bundled/Anatomy.dat", then the same folder's "Anatomy.dat".
std::vector<std::string> InstalledBanks(const BankSearchPlaces& places) {
  std::string folder;
  if (!places.programPath.empty()) {
    folder = Joined(FolderOf(places.programPath), places.relativeDatadir);
  } else if (!places.builtDatadir.empty()) {
    folder = places.builtDatadir;
  } else {
    return {};
  }
  return {Normal(Joined(folder, "bundled/Anatomy.dat")), Normal(Joined(folder, "Anatomy.dat"))};
}

// The order is the order of the search: ChooseBank takes the first path with something at it.
std::vector<std::string> BankCandidates(const BankSearchPlaces& places) {
  std::vector<std::string> candidates{"Anatomy.dat"};
  // A data home that is not absolute is ignored, as the XDG base directories say.
  if (!places.xdgDataHome.empty() && places.xdgDataHome[0] == '/') {
    candidates.push_back(Joined(places.xdgDataHome, "myolex/Anatomy.dat"));
  } else if (!places.home.empty()) {
    // Also reached when XDG_DATA_HOME is set but relative. With no home folder either, the list
    // has no bank of the user's own.
    candidates.push_back(Joined(places.home, ".local/share/myolex/Anatomy.dat"));
  }
  // The earlier versions' place is the data home's own when the prefix is ~/.local.
  for (const std::string& installed : InstalledBanks(places)) {
    // A program in ~/.local/bin yields ~/.local/share/myolex/Anatomy.dat a second time. The
    // comparison is of text, so it needs the installed paths free of "..", as Normal leaves them.
    if (std::find(candidates.begin(), candidates.end(), installed) == candidates.end())
      candidates.push_back(installed);
  }
  return candidates;
}

// Returns an empty text when the place cannot be found out; InstalledBanks then falls back on the
// folder set by the build.
std::string RunningProgramFile() {
  std::string file;
#if defined(__APPLE__)
  std::uint32_t size = 0;
  // With no buffer the call fails but stores the size it needs, which the second call then gets.
  _NSGetExecutablePath(nullptr, &size);
  std::string path(size, '\0');
  // c_str() ends the copy at the first null, leaving out the unused rest of the buffer.
  if (_NSGetExecutablePath(path.data(), &size) == 0) file = path.c_str();
#elif defined(__FreeBSD__) || defined(__DragonFly__) || defined(__NetBSD__)
#if defined(__NetBSD__)
  // The -1 means the calling process; it stands before the path request on this system and after
  // it on the others.
  int name[] = {CTL_KERN, KERN_PROC_ARGS, -1, KERN_PROC_PATHNAME};
  const char* procLink = "/proc/curproc/exe";
#else
  int name[] = {CTL_KERN, KERN_PROC, KERN_PROC_PATHNAME, -1};
  const char* procLink = "/proc/curproc/file";
#endif
  std::size_t size = 0;
  // The first call asks for the length alone, the second fills the buffer.
  if (sysctl(name, 4, nullptr, &size, nullptr, 0) == 0 && size > 0) {
    std::string path(size, '\0');
    if (sysctl(name, 4, path.data(), &size, nullptr, 0) == 0) file = path.c_str();
  }
  // When sysctl gave nothing, the process file system's link is tried; realpath below follows it,
  // or fails where that is not mounted.
  if (file.empty()) file = procLink;
#elif !defined(__EMSCRIPTEN__)
  // The kernel's link names the file itself (still its place when it was replaced since).
  for (std::size_t size = 256; size <= 65536; size *= 2) {
    std::string self(size, '\0');
    // readlink adds no null and cuts a long path without an error. A result that fills the buffer
    // may therefore be cut, and is read again with twice the size, up to 65536.
    const ssize_t n = readlink("/proc/self/exe", self.data(), size);
    if (n < 0) return "";
    if (static_cast<std::size_t>(n) < size) return self.substr(0, static_cast<std::size_t>(n));
  }
  return "";
#endif
  if (file.empty()) return "";
  // The real file, so that a link to the program (Homebrew's, for one) finds its data folder.
  char* real = realpath(file.c_str(), nullptr);
  if (real == nullptr) return "";
  // Copied before the free, since realpath allocated the buffer it returned.
  std::string found = real;
  std::free(real);
  return found;
}

// lstat does not follow links, so a link that leads nowhere still counts as something.
bool SomethingAt(const std::string& path) {
  struct stat st {};
  if (lstat(path.c_str(), &st) == 0) return true;
  // Other failures, such as a folder that may not be searched, count as something there: the user
  // then hears of the trouble with that path, and the search does not pass over it in silence.
  return errno != ENOENT && errno != ENOTDIR;
}

std::string NoBankText(const std::vector<std::string>& candidates) {
  std::string text = "myolex: no question database found; looked for:\n";
  // A relative path gets "./" in front, to show that it was looked for in the current folder.
  for (const std::string& c : candidates)
    text += (!c.empty() && c[0] == '/' ? "  " : "  ./") + c + "\n";
  text +=
      "Build one from a spreadsheet with \"myolex-bank build QUESTIONS.csv -o Anatomy.dat\"\n"
      "(\"myolex-bank template\" writes a starting one), or name one: \"myolex BANK\".\n";
  return text;
}

// A bank named by the user is the only one tried; when it is absent or unusable, the usual places
// are not searched in its stead.
BankChoice ChooseBank(const std::string& named, const BankSearchPlaces& places) {
  if (!named.empty()) {
    if (SomethingAt(named)) return Usable(named);
    return {.bank = std::nullopt, .complaint = BankComplaint(named, "no such file")};
  }
  const std::vector<std::string> candidates = BankCandidates(places);
  for (const std::string& c : candidates) {
    // The first path with something at it settles the search, even when Usable refuses it. A
    // faulty bank in the current folder thus gives a complaint, and the installed one is not
    // opened unnoticed.
    if (SomethingAt(c)) return Usable(c);
  }
  return {.bank = std::nullopt, .complaint = NoBankText(candidates)};
}

}  // namespace myolex
