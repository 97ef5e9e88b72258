// The quiz's command line and the places it looks for its question database.
#include "quiz/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace myolex {
namespace {

using Action = QuizCommand::Action;

// Arguments are judged from left to right and the first that settles the matter wins: "-h" before
// "--bogus" gives help, while "--bogus" before "--help" gives the fault. In the same way
// "--version" ends the reading before "more" could count as a second bank.
TEST(QuizCommandLine, EachArgumentListGivesItsActionBankOrFault) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string bank;   // for kRun
    std::string fault;  // for kWrong
  };
  // After "--" an argument is a bank name whatever it looks like, so "--help" and "-" are taken
  // there though they mean something else before it. A long name may be cut short while one option
  // still fits: "--hel" can be "--help" alone, but "--h" also begins "--history" and is refused.
  const Case cases[] = {
      {{}, Action::kRun, "", ""},
      {{"x/My Bank.dat"}, Action::kRun, "x/My Bank.dat", ""},
      {{"--", "--help"}, Action::kRun, "--help", ""},
      {{"--", "-"}, Action::kRun, "-", ""},
      {{"--help"}, Action::kHelp, "", ""},
      {{"-h", "--bogus"}, Action::kHelp, "", ""},
      {{"bank.dat", "--version", "more"}, Action::kVersion, "", ""},
      {{"--bogus", "--help"},
       Action::kWrong,
       "",
       "unknown option \"--bogus\"; try \"myolex --help\""},
      {{"-x"}, Action::kWrong, "", "unknown option \"-x\"; try \"myolex --help\""},
      // Long names as getopt_long reads them, as the bank tool reads its own.
      {{"--hel"}, Action::kHelp, "", ""},
      {{"--vers"}, Action::kVersion, "", ""},
      {{"--h"},
       Action::kWrong,
       "",
       "option \"--h\" is ambiguous: \"--help\" or \"--history\"; try \"myolex --help\""},
      {{"--study=yes"}, Action::kWrong, "", "\"--study\" takes no value; try \"myolex --help\""},
      {{"-", "--help"},
       Action::kWrong,
       "",
       "a question database cannot be read from standard input (\"-\"); try \"myolex --help\""},
      {{"a.dat", "b.dat"},
       Action::kWrong,
       "",
       "one question database at most (\"b.dat\" is a second); try \"myolex --help\""},
      {{"-"},
       Action::kWrong,
       "",
       "a question database cannot be read from standard input (\"-\"); try \"myolex --help\""},
      {{""},
       Action::kWrong,
       "",
       "the question database named is empty (\"\"); try \"myolex --help\""},
  };
  for (const Case& c : cases) {
    // The table shares one loop body, so a failure needs the argument list printed with it to show
    // which row broke.
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const QuizCommand command = ParseQuizCommand(c.args);
    EXPECT_EQ(command.action, c.action);
    // Compared for the other actions too: "bank.dat --version more" must leave the bank empty,
    // although a bank was read before the option that decided.
    EXPECT_EQ(command.bank, c.bank);
    // A missing fault is read as empty text, so this line catches both a fault that should not be
    // there and one that failed to appear.
    EXPECT_EQ(command.fault ? ShellFaultText(*command.fault) : "", c.fault);
  }
}

// Whether an option has the partner it needs is settled after the whole list is read: "--retention
// 0.97 --study" is as good as the other order, and "--due" may come before "--history".
TEST(QuizCommandLine, TheRetentionAndTheScheduleOptionsAndTheirFaults) {
  struct Case {
    std::vector<std::string> args;
    double retention;  // 0 for a fault
    // The defaults let a row stop at its last interesting value; a row that gives just a retention
    // still demands no due, no csv and no fault.
    bool due = false;
    bool csv = false;
    std::string fault = "";
  };
  const std::string tryHelp = "; try \"myolex --help\"";
  // Breaks off just after the opening quote, so that a row adds the refused value and the rest.
  // With "0.69" the text ends: from 0.70 to 0.97 ("0.69" is not one); try "myolex --help".
  const std::string range = "\"--retention\" takes a number from 0.70 to 0.97 (\"";
  // Both ends of the range belong to it: .7 and 0.97 pass, 0.69 and 0.971 do not. The value must
  // be a plain decimal, so "8e-1" is refused although it equals 0.8, which lies in the range.
  // Without the option the retention is 0.90, under "--history" as well.
  const Case cases[] = {
      {{"--study"}, 0.90},
      {{"--study", "--retention", "0.85"}, 0.85},
      {{"--study", "--retention=.7"}, 0.70},
      {{"--retention", "0.97", "--study"}, 0.97},
      {{"--history", "--due"}, 0.90, true},
      {{"--due", "--csv", "--history", "b.dat"}, 0.90, true, true},
      {{"--study", "--retention", "0.69"}, 0, false, false, range + "0.69\" is not one)" + tryHelp},
      {{"--study", "--retention", "0.971"},
       0,
       false,
       false,
       range + "0.971\" is not one)" + tryHelp},
      {{"--study", "--retention", "90%"}, 0, false, false, range + "90%\" is not one)" + tryHelp},
      {{"--study", "--retention", "nan"}, 0, false, false, range + "nan\" is not one)" + tryHelp},
      {{"--study", "--retention", "8e-1"}, 0, false, false, range + "8e-1\" is not one)" + tryHelp},
      {{"--study", "--retention", "0.8.1"},
       0,
       false,
       false,
       range + "0.8.1\" is not one)" + tryHelp},
      {{"--study", "--retention=1"}, 0, false, false, range + "1\" is not one)" + tryHelp},
      {{"--study", "--retention"}, 0, false, false, "\"--retention\" needs a number" + tryHelp},
      {{"--retention", "0.8"}, 0, false, false, "\"--retention\" needs \"--study\"" + tryHelp},
      {{"--history", "--retention", "0.8"},
       0,
       false,
       false,
       "\"--history\" shows the record without a quiz: it takes no \"--retention\"" + tryHelp},
      {{"--due"}, 0, false, false, "\"--due\" needs \"--history\"" + tryHelp},
      {{"--study", "--due"}, 0, false, false, "\"--due\" needs \"--history\"" + tryHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const QuizCommand command = ParseQuizCommand(c.args);
    EXPECT_EQ(command.fault ? ShellFaultText(*command.fault) : "", c.fault);
    // The retention of 0 in a fault row is a filler, not an expectation, so the values are
    // compared for accepted lists alone.
    if (!c.fault.empty()) continue;
    // An exact comparison of doubles: the parser must turn ".7" into the very double that the
    // literal 0.70 gives, with no rounding of its own.
    EXPECT_EQ(command.retention, c.retention);
    EXPECT_EQ(command.due, c.due);
    EXPECT_EQ(command.csv, c.csv);
  }
}

TEST(QuizCommandLine, TheStudyOptionsAndTheirFaults) {
  struct Case {
    std::vector<std::string> args;
    Action action;
    std::string bank;
    bool study = false;
    // 0 stands for a count not given. It cannot be confused with a request, since "--questions 0"
    // is refused.
    int questions = 0;
    bool csv = false;
    std::string fault = "";
  };
  const std::string tryHelp = "; try \"myolex --help\"";
  // The argument after "--questions" is its value even when it begins with a dash, so "-3" gives
  // the range fault and not an unknown option. 9999999999999 is too big for a 32-bit int and must
  // be refused with its digits quoted as typed, not wrapped round into some other number. Both
  // limits are tried from each side: 100000 passes and 100001 does not.
  const Case cases[] = {
      {{"--study"}, Action::kRun, "", true},
      {{"--questions", "12", "--study", "b.dat"}, Action::kRun, "b.dat", true, 12},
      {{"--study", "--questions=100000"}, Action::kRun, "", true, 100000},
      {{"--stud", "--quest", "7", "--", "-"}, Action::kRun, "-", true, 7},
      {{"--hist", "--cs"}, Action::kHistory, "", false, 0, true},
      {{"--history"}, Action::kHistory, ""},
      {{"b.dat", "--csv", "--history"}, Action::kHistory, "b.dat", false, 0, true},
      {{"--", "--study"}, Action::kRun, "--study"},
      {{"--study", "--help"}, Action::kHelp, ""},
      {{"--questions", "5"},
       Action::kWrong,
       "",
       false,
       0,
       false,
       "\"--questions\" needs \"--study\"" + tryHelp},
      {{"--study", "--questions"},
       Action::kWrong,
       "",
       false,
       0,
       false,
       "\"--questions\" needs a number" + tryHelp},
      {{"--study", "--questions", "0"},
       Action::kWrong,
       "",
       false,
       0,
       false,
       "\"--questions\" takes a number from 1 to 100000 (\"0\" is not one)" + tryHelp},
      {{"--study", "--questions=100001"},
       Action::kWrong,
       "",
       false,
       0,
       false,
       "\"--questions\" takes a number from 1 to 100000 (\"100001\" is not one)" + tryHelp},
      {{"--study", "--questions", "-3"},
       Action::kWrong,
       "",
       false,
       0,
       false,
       "\"--questions\" takes a number from 1 to 100000 (\"-3\" is not one)" + tryHelp},
      {{"--study", "--questions", "9999999999999"},
       Action::kWrong,
       "",
       false,
       0,
       false,
       "\"--questions\" takes a number from 1 to 100000 (\"9999999999999\" is not one)" + tryHelp},
      {{"--csv"}, Action::kWrong, "", false, 0, false, "\"--csv\" needs \"--history\"" + tryHelp},
      {{"--history", "--study"},
       Action::kWrong,
       "",
       false,
       0,
       false,
       "\"--history\" shows the record without a quiz: it takes no \"--study\"" + tryHelp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const QuizCommand command = ParseQuizCommand(c.args);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(command.fault ? ShellFaultText(*command.fault) : "", c.fault);
    // After a fault the other fields are left unchecked; callers should not rely on what they
    // hold.
    if (c.action == Action::kWrong) continue;
    EXPECT_EQ(command.bank, c.bank);
    // For "--study --help" this expects false: help drops the study request read before it, as it
    // does a bank.
    EXPECT_EQ(command.study, c.study);
    EXPECT_EQ(command.questions, c.questions);
    EXPECT_EQ(command.csv, c.csv);
  }
}

// A fault keeps what went wrong apart from its wording, so the same parsed fault can be put into
// words by any namer. The texts here also lack the "try" ending that ShellFaultText adds.
TEST(QuizCommandLine, AFaultNamesEveryOptionAsTheEditionNamesIt) {
  // An edition's own names: the page's address, say, names its parameters without dashes.
  const OptionNamer bare = [](std::string_view option, bool letter) {
    // A one-letter option keeps its dash, so "-x" is still quoted as "-x", while a long one such
    // as "study" is given bare.
    return letter ? Dashed(option, letter) : std::string(option);
  };
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  // The namer touches option names, not values: in the last row the value holds "--study" with
  // quotes of its own, and both its dashes and its quotes must come through unchanged.
  const Case cases[] = {
      {{"--study=1"}, "\"study\" takes no value"},
      {{"-x"}, "unknown option \"-x\""},
      {{"--study", "--questions"}, "\"questions\" needs a number"},
      {{"--study", "--questions=0"},
       "\"questions\" takes a number from 1 to 100000 (\"0\" is not one)"},
      {{"--questions=2"}, "\"questions\" needs \"study\""},
      {{"--history", "--questions=2"},
       "\"history\" shows the record without a quiz: it takes no \"questions\""},
      {{"--csv"}, "\"csv\" needs \"history\""},
      // An argument is quoted as given, whatever it holds.
      {{"--study", "--questions=\"--study\""},
       "\"questions\" takes a number from 1 to 100000 (\"\"--study\"\" is not one)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const QuizCommand command = ParseQuizCommand(c.args);
    // Stops the test here if there is no fault, because the next line dereferences it.
    ASSERT_TRUE(command.fault.has_value());
    EXPECT_EQ(QuizFaultText(*command.fault, bare), c.text);
  }
}

TEST(QuizCommandLine, TheHelpNamesTheSearchAndEveryExitStatus) {
  // The two paths are chosen for their lengths. The help's path column is 36 characters wide: the
  // first path has 37, so its words go on the next line, and the second has 29 and shares a line
  // with them.
  const std::string help =
      QuizHelpText({"/usr/share/myolex/bundled/Anatomy.dat", "/usr/share/myolex/Anatomy.dat"});
  // Searching backwards from position 0 can match at the start alone, so this asks whether the
  // help begins with the usage line.
  EXPECT_EQ(help.rfind("Usage: myolex [BANK]\n", 0), 0u);
  for (const char* line :
       {"  0  ", "  1  ", "  2  ", "  3  ", "choice is the answer's column in the bank"})
    EXPECT_NE(help.find(line), std::string::npos) << line;
  // Every place in the order looked in, the installed banks by their real places (beside their
  // words, or above them when long).
  EXPECT_NE(
      help.find("\n  ./Anatomy.dat                       in the current folder\n"
                "  $XDG_DATA_HOME/myolex/Anatomy.dat   your own bank (XDG_DATA_HOME defaults to\n"
                "                                      ~/.local/share; no install writes there)\n"
                "  /usr/share/myolex/bundled/Anatomy.dat\n"
                "                                      the bank installed with the program\n"
                "  /usr/share/myolex/Anatomy.dat       where earlier versions installed it\n"
                "\n"),
      std::string::npos)
      << help;
  // With no installed banks given, their lines must disappear from the help.
  EXPECT_EQ(QuizHelpText({}).find("installed with"), std::string::npos);
  EXPECT_EQ(help.find("<datadir>"), std::string::npos);
  EXPECT_EQ(QuizVersionText("1.0"), "myolex (Myolex) 1.0\n");
}

// The expected lists are in order of preference, and a bundled bank comes before the one directly
// in the same data folder.
TEST(BankSearch, TheCurrentFolderThenTheDataHomeThenTheInstalledBanks) {
  struct Case {
    BankSearchPlaces places;
    std::vector<std::string> candidates;
  };
  // The places are, in order: the data home, HOME, the program's file, the data folder relative to
  // the program's folder, and the data folder built in. In the first row /opt/myolex/bin joined
  // with ../share/myolex becomes /opt/myolex/share/myolex, and the built-in
  // /usr/local/share/myolex goes unused because the program's file is known.
  const Case cases[] = {
      {{"/data", "/home/u", "/opt/myolex/bin/myolex", "../share/myolex", "/usr/local/share/myolex"},
       {"Anatomy.dat", "/data/myolex/Anatomy.dat", "/opt/myolex/share/myolex/bundled/Anatomy.dat",
        "/opt/myolex/share/myolex/Anatomy.dat"}},
      // A data home that is not absolute is ignored; the default lies under HOME.
      {{"data", "/home/u", "/usr/games/myolex", "../share/games/myolex", "/usr/share/games/myolex"},
       {"Anatomy.dat", "/home/u/.local/share/myolex/Anatomy.dat",
        "/usr/share/games/myolex/bundled/Anatomy.dat", "/usr/share/games/myolex/Anatomy.dat"}},
      // Installed with the prefix ~/.local: the earlier versions' place is the user's own bank,
      // looked at once, before the bundled bank.
      {{"", "/home/u", "/home/u/.local/bin/myolex", "../share/myolex",
        "/home/u/.local/share/myolex"},
       {"Anatomy.dat", "/home/u/.local/share/myolex/Anatomy.dat",
        "/home/u/.local/share/myolex/bundled/Anatomy.dat"}},
      // The program's own place unknown: the data folder it was built for.
      {{"/data", "/home/u", "", "../share/myolex", "/usr/local/share/myolex"},
       {"Anatomy.dat", "/data/myolex/Anatomy.dat", "/usr/local/share/myolex/bundled/Anatomy.dat",
        "/usr/local/share/myolex/Anatomy.dat"}},
      // Without HOME or any data folder, those places are left out.
      {{"", "", "", "../share/myolex", ""}, {"Anatomy.dat"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.places.programPath);
    // Compares whole lists, so a wrong order, a repeated place or an extra one fails as surely as
    // a missing one.
    EXPECT_EQ(BankCandidates(c.places), c.candidates);
  }
}

TEST(BankSearch, TheProgramKnowsItsOwnFile) {
  const std::filesystem::path self = RunningProgramFile();
  // Tied to the name of the test executable: renaming that target means changing this line.
  EXPECT_EQ(self.filename(), "quiz_tests");
  EXPECT_TRUE(self.is_absolute());
  EXPECT_TRUE(std::filesystem::is_regular_file(self));
}

TEST(BankSearch, OnlyAPlaceWithNothingAtItIsPassedOver) {
  const myolex::testing::TempDir temp;
  const std::filesystem::path& dir = temp.path();
  std::filesystem::create_directories(dir / "folder");
  std::ofstream(dir / "file") << "x";
  // The target comes first and the link second. Nothing is made at "gone", so the link dangles.
  std::filesystem::create_symlink(dir / "gone", dir / "broken-link");
  EXPECT_TRUE(SomethingAt((dir / "file").string()));
  EXPECT_TRUE(SomethingAt((dir / "folder").string()));       // the store says what is wrong
  // The link itself counts as something, so the check must not follow it; std::filesystem::exists
  // would follow it and answer false.
  EXPECT_TRUE(SomethingAt((dir / "broken-link").string()));  // with these, not another bank
  EXPECT_FALSE(SomethingAt((dir / "gone").string()));
  // Here a parent of the path is a regular file, so the lookup fails in another way than for a
  // missing name, yet it must still count as nothing there.
  EXPECT_FALSE(SomethingAt((dir / "file" / "Anatomy.dat").string()));

  // The relative candidate is shown with "./" in front, to make plain that it means the current
  // folder; the absolute one is printed as it is.
  EXPECT_EQ(NoBankText({"Anatomy.dat", "/d/myolex/Anatomy.dat"}),
            "myolex: no question database found; looked for:\n"
            "  ./Anatomy.dat\n"
            "  /d/myolex/Anatomy.dat\n"
            "Build one from a spreadsheet with \"myolex-bank build QUESTIONS.csv -o Anatomy.dat\"\n"
            "(\"myolex-bank template\" writes a starting one), or name one: \"myolex BANK\".\n");
}

TEST(BankSearch, ANamedBankIsTakenOrRefusedInOneLine) {
  const testing::TempDir dir;
  std::ofstream(dir / "file") << "x";
  std::filesystem::create_directory(dir / "folder");
  // With no places to search, the outcome rests on the named path.
  const BankSearchPlaces nowhere{"", "", "", "", ""};
  struct Case {
    std::string named;
    std::optional<std::string> bank;
    std::string complaint;
  };
  // The last name holds a line break, which the complaint shows as a space, so that the message
  // stays on one line. The directory exists but is refused with a reason of its own, not as a
  // missing file.
  const Case cases[] = {
      {dir / "file", dir / "file", ""},
      {dir / "gone", std::nullopt, "myolex: " + (dir / "gone") + ": no such file\n"},
      {dir / "folder", std::nullopt,
       "myolex: " + (dir / "folder") + ": not a question database (it is a directory)\n"},
      {dir / "two\nlines", std::nullopt, "myolex: " + (dir / "two lines") + ": no such file\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    const BankChoice choice = ChooseBank(c.named, nowhere);
    // A refused name must give no bank at all, which is different from an empty path: nullopt does
    // not equal an empty string.
    EXPECT_EQ(choice.bank, c.bank);
    EXPECT_EQ(choice.complaint, c.complaint);
  }
}

}  // namespace
}  // namespace myolex
