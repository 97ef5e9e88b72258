// The program entry: reads the command line, finds the question database, checks for a
// terminal, runs the quiz on it and always gives it back.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "bank/store.h"
#include "console/exit.h"
#include "console/terminal/terminal.h"
#include "quiz/options.h"
#include "quiz/program.h"
#include "study/session.h"

#ifndef MYOLEX_VERSION
#error "MYOLEX_VERSION is set by the build from the project's version"
#endif
// Where the installed data lies from the installed program, and where it was installed (set by
// the build; the second is used when the program cannot know its own place).
#ifndef MYOLEX_RELATIVE_DATADIR
#define MYOLEX_RELATIVE_DATADIR "../share/myolex"
#endif
#ifndef MYOLEX_BUILT_DATADIR
#define MYOLEX_BUILT_DATADIR "/usr/local/share/myolex"
#endif

// --retention reads the scheduler's own range.
static_assert(myolex::kDefaultRetention == myolex::study::Fsrs::kDefaultRetention &&
              myolex::kLeastRetention == myolex::study::Fsrs::kMinRetention &&
              myolex::kMostRetention == myolex::study::Fsrs::kMaxRetention);

namespace {

// text with every control character but the line end written as a blank.
std::string Printable(const std::string& text) {
  std::string out;
  for (char c : text) {
    const auto b = static_cast<unsigned char>(c);
    out += (c != '\n' && (b < 0x20 || b == 0x7F)) ? ' ' : c;
  }
  return out;
}

// Writes "myolex: " and message on one line of standard error, control characters as blanks.
void Complain(const std::string& message) {
  std::string line = "myolex: ";
  for (char c : message) line += c == '\n' ? ' ' : c;
  std::fputs((Printable(line) + "\n").c_str(), stderr);
}

// Writes text on standard output; 0, or 1 when it could not be written.
int Show(const std::string& text) {
  const bool written = std::fputs(text.c_str(), stdout) >= 0 && std::fflush(stdout) == 0;
  if (written) return static_cast<int>(myolex::ExitStatus::kDone);
  Complain("standard output cannot be written");
  return static_cast<int>(myolex::ExitStatus::kFault);
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Where the search for a bank looks, from this program's environment and its own place.
myolex::BankSearchPlaces SearchPlaces() {
  return {Environment("XDG_DATA_HOME"), Environment("HOME"), myolex::RunningProgramFile(),
          MYOLEX_RELATIVE_DATADIR, MYOLEX_BUILT_DATADIR};
}

// The bank to open: the one named, or the first found in the usual places; none when there is
// nothing (the user has then been told).
std::optional<std::string> ChooseBank(const myolex::QuizCommand& command) {
  const myolex::BankChoice choice = myolex::ChooseBank(command.bank, SearchPlaces());
  std::fputs(Printable(choice.complaint).c_str(), stderr);
  return choice.bank;
}

// The characters of the texts written in the shell, as the locale says the terminal shows them.
myolex::study::Charset ShellCharset() {
  return myolex::Utf8Locale() ? myolex::study::Charset::kUtf8 : myolex::study::Charset::kAscii;
}

// --history: the record of the bank's answers, without a terminal.
int ShowHistory(const myolex::QuizCommand& command) {
  const std::optional<std::string> bank = ChooseBank(command);
  if (!bank) return static_cast<int>(myolex::ExitStatus::kFault);
  // Written as it is read: a CSV of every answer is never held whole.
  bool written = true;
  std::string problem;
  try {
    const auto write = [&written](std::string_view piece) {
      written = written && std::fwrite(piece.data(), 1, piece.size(), stdout) == piece.size();
      return written;
    };
    problem = command.due
                  ? myolex::WriteDueReport(*bank, "", command.csv, ShellCharset(), 0, write)
                  : myolex::WriteHistoryReport(*bank, "", command.csv, ShellCharset(), write);
  } catch (const std::exception& error) {
    Complain(*bank + ": " + error.what());
    return static_cast<int>(myolex::ExitStatus::kFault);
  }
  if (!problem.empty()) {
    Complain(problem);
    return static_cast<int>(myolex::ExitStatus::kFault);
  }
  if (!written || std::fflush(stdout) != 0) {
    Complain("standard output cannot be written");
    return static_cast<int>(myolex::ExitStatus::kFault);
  }
  return static_cast<int>(myolex::ExitStatus::kDone);
}

}  // namespace

int main(int argc, char** argv) {
  // SQLite takes its page cache a page at a time as it reads, rather than 20 pages at once
  // at the first open: the quiz reads a few pages of the bank at a time (before any open).
  sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  const myolex::QuizCommand command =
      myolex::ParseQuizCommand(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  switch (command.action) {
    case myolex::QuizCommand::Action::kHelp:
      return Show(myolex::QuizHelpText(myolex::InstalledBanks(SearchPlaces())));
    case myolex::QuizCommand::Action::kVersion:
      return Show(myolex::QuizVersionText(MYOLEX_VERSION));
    case myolex::QuizCommand::Action::kWrong:
      Complain(myolex::ShellFaultText(*command.fault));
      return static_cast<int>(myolex::ExitStatus::kWrongUsage);
    case myolex::QuizCommand::Action::kHistory:
      return ShowHistory(command);
    case myolex::QuizCommand::Action::kRun:
      break;
  }
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    std::fputs("myolex: needs an interactive terminal\n", stderr);
    return static_cast<int>(myolex::ExitStatus::kNoTerminal);
  }
  const std::optional<std::string> bank = ChooseBank(command);
  if (!bank) return static_cast<int>(myolex::ExitStatus::kFault);
  // Only a study run keeps anything: without --study no file is read or written here.
  std::optional<myolex::StudySession> study;
  if (command.study) {
    study.emplace(myolex::StudySettings{.historyPath = "",
                                        .questionsPerTest = command.questions,
                                        .seed = std::random_device{}(),
                                        .retention = command.retention,
                                        .unixNow = nullptr});
  }
  const myolex::ProgramOutcome outcome =
      myolex::RunProgram([] { return std::make_unique<myolex::TerminalBackend>(); },
                         {.bankPath = *bank,
                          .study = study ? &*study : nullptr,
                          .report = nullptr,
                          .summaryCharset = ShellCharset()});
  // After the terminal is given back: a study run's summary on standard output and the one line
  // of a problem with its history, then the fault that ended the run, on standard error.
  if (outcome.study) {
    std::fputs(outcome.study->summary.c_str(), stdout);
    std::fflush(stdout);
    if (!outcome.study->problem.empty()) Complain(outcome.study->problem);
  }
  if (outcome.message) Complain(*outcome.message);
  return outcome.status;
}
