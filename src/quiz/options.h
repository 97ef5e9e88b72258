// The quiz's command line and where it finds its question database when none is named.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "cmdline/cmdline.h"

namespace myolex {

// The longest test --questions can ask for.
inline constexpr int kMostQuestionsPerTest = 100000;
// The desired retention of study mode's schedule, and the range --retention takes (as the
// scheduler's, study/fsrs.h).
inline constexpr double kDefaultRetention = 0.90;
inline constexpr double kLeastRetention = 0.70;
inline constexpr double kMostRetention = 0.97;
// A retention read from text ("0.85"), or a negative number when the text is not one of the
// range (the page's address reads it the same way).
double ParseRetention(const std::string& text);

// What is wrong with the quiz's command line, for each edition to say in its own words.
struct QuizFault {
  enum class Kind {
    kOption,               // an option read wrong (option)
    kStandardInput,        // "-" as the bank: it cannot be read from standard input
    kEmptyBank,            // "" as the bank
    kSecondBank,           // a second bank (argument)
    kQuestionsOutOfRange,  // --questions not a number from 1 to kMostQuestionsPerTest (argument)
    kRetentionOutOfRange,  // --retention not a number from 0.70 to 0.97 (argument)
    kHistoryWithQuiz,      // --history with an option of the quiz (argument: "study",
                           // "questions", "retention")
    kQuestionsNeedStudy,   // --questions without --study
    kRetentionNeedsStudy,  // --retention without --study
    kCsvNeedsHistory,      // --csv without --history
    kDueNeedsHistory,      // --due without --history
  };
  Kind kind = Kind::kOption;
  OptionFault option;    // kOption: what the reading found
  std::string argument;  // the argument at fault, as given (an option by its long name)
  bool operator==(const QuizFault&) const = default;
};

// The fault in one line, each of the quiz's options named by name (as on the command line by
// default): "one question database at most (\"b.dat\" is a second)", "\"--questions\" needs
// \"--study\"".
std::string QuizFaultText(const QuizFault& fault, const OptionNamer& name = Dashed);
// The fault as the terminal edition says it: the text and how to get help, in one line.
std::string ShellFaultText(const QuizFault& fault);

// What the command line asks for. Invariants: bank is set only for kRun and kHistory, fault
// only for kWrong; questions (0: no limit) and retention are set only with study; study only
// for kRun; csv and due only for kHistory.
struct QuizCommand {
  enum class Action { kRun, kHelp, kVersion, kWrong, kHistory };
  Action action = Action::kRun;
  std::string bank;                // the BANK argument; empty when none was given
  std::optional<QuizFault> fault;  // what is wrong (kWrong)
  bool study = false;              // --study: the answers are kept and the draw follows them
  int questions = 0;               // --questions N: a test ends after N judged answers
  bool csv = false;                // --history --csv: every answer as CSV
  // --retention R: the desired chance of recall a question is due at
  double retention = kDefaultRetention;
  bool due = false;  // --history --due: each question's schedule
};

// Reads the arguments after the program name: "-h"/"--help", "--version", "--study",
// "--questions N" (or "--questions=N"), "--retention R", "--history", "--due", "--csv", "--"
// and at most one BANK. The
// first of help or version wins over everything after it; a wrong argument before them wins
// over them.
QuizCommand ParseQuizCommand(const std::vector<std::string>& args);

// The text of "myolex --help", naming the installed banks by their places (as InstalledBanks
// gives them), and of "myolex --version".
std::string QuizHelpText(const std::vector<std::string>& installedBanks);
std::string QuizVersionText(const std::string& version);

// What the search for a question database reads from the running program's environment.
struct BankSearchPlaces {
  std::string xdgDataHome;      // $XDG_DATA_HOME; used only when absolute
  std::string home;             // $HOME; the default data home is $HOME/.local/share
  std::string programPath;      // the running program's file (empty when it cannot be known)
  std::string relativeDatadir;  // <datadir>/myolex relative to the program's folder
  std::string builtDatadir;     // <datadir>/myolex as built (absolute), when programPath is empty
};

// The running program's own file, as the platform tells it (macOS: _NSGetExecutablePath;
// FreeBSD, DragonFly, NetBSD: sysctl, else /proc/curproc; Linux and others: /proc/self/exe),
// every link followed; empty when it cannot be known.
std::string RunningProgramFile();

// The installed banks, in the order looked for: the bundled bank in the folder "bundled" of the
// installed data folder, then Anatomy.dat in that folder itself, where earlier versions installed
// it (and where a user's own bank lies when the prefix is ~/.local, so it is never installed
// there again). The data folder is found from the program's own place, else it is the one built
// in; none when neither is known.
std::vector<std::string> InstalledBanks(const BankSearchPlaces& places);

// The files looked for when no BANK is named, in order, each once: Anatomy.dat in the current
// folder (written "Anatomy.dat", so that messages name it as before), then in the user's data
// home, then the installed banks.
std::vector<std::string> BankCandidates(const BankSearchPlaces& places);

// True when something is at path (a file, a folder, even a broken link, or a place that cannot
// be looked at): that bank is taken, and the store names what is wrong with it. False only
// when nothing is there.
bool SomethingAt(const std::string& path);

// The lines of standard error when no candidate holds a bank (each line ends in '\n').
std::string NoBankText(const std::vector<std::string>& candidates);

// The bank a run opens, or the lines of standard error that say why there is none.
struct BankChoice {
  std::optional<std::string> bank;
  std::string complaint;  // each line ends in '\n'; "" with a bank
};
// The bank named (when named is not empty), or the first of BankCandidates(places) that is
// there; a file the store cannot read (a FIFO, a terminal, a directory) is refused before
// anything opens it.
BankChoice ChooseBank(const std::string& named, const BankSearchPlaces& places);

}  // namespace myolex
