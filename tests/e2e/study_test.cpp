// Study mode in a real terminal: the answers kept and read by the next run, the missed question
// first, the length of a test, the summary and the history in the shell, a killed run, a damaged
// history; and a run without --study that writes nothing.
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace myolex::e2e {
namespace {

namespace fs = std::filesystem;

// A student's home: HOME and every XDG folder inside one temporary folder.
struct StudyHome {
  TempDir dir;
  std::vector<std::string> Env() const {
    const std::string home = dir.path().string();
    return {"HOME=" + home, "XDG_STATE_HOME=" + home + "/state", "XDG_DATA_HOME=" + home + "/data",
            "XDG_CONFIG_HOME=" + home + "/config", "XDG_CACHE_HOME=" + home + "/cache"};
  }
  fs::path HistoryFolder() const { return dir.path() / "state" / "myolex"; }
};

// The quiz on the study fixture (#1; #80, #81, #82) with args, in home.
Options OnStudyBank(const StudyHome& home, std::vector<std::string> args) {
  Options o = OnFixture("study", home.Env());
  o.args = std::move(args);
  return o;
}

// The same without a terminal (for --history), its output in pipes.
Options Piped(Options o) {
  o.stdinTo = Stream::kPipe;
  o.stdoutTo = Stream::kPipe;
  o.stderrTo = Stream::kPipe;
  return o;
}

// The marked answer of each question of the fixture.
const std::map<std::string, std::string> kKey = {
    {"#1", "Upper medial surface of the tibia (pes anserinus)"},
    {"#80", "Infraglenoid tubercle of the scapula"},
    {"#81", "Deltoid tuberosity of the humerus"},
    {"#82", "Coracoid process of the scapula"}};

std::string Trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// At the answer prompt: answers the question shown (the answers are shuffled: the screen says
// where the marked one is), right but for the question wrongFor ("*": every question), and waits
// for the score; returns the question's number ("" on a failure).
std::string Answer(Terminal& t, std::string_view wrongFor = "") {
  t.WaitForQuiet();
  const std::string number = Trimmed(t.Row(1).substr(17, 5));
  const auto key = kKey.find(number);
  if (key == kKey.end()) {
    ADD_FAILURE() << "no question of the fixture shown\n" << t.Dump();
    return "";
  }
  int place = 0;
  for (int k = 1; k <= 5; ++k) {
    if (Trimmed(t.Row(7 + 3 * (k - 1))) == key->second) place = k;
  }
  if (place == 0) {
    ADD_FAILURE() << "the marked answer of " << number << " is not shown\n" << t.Dump();
    return "";
  }
  const bool wrong = wrongFor == "*" || wrongFor == number;
  t.Type(std::to_string(wrong ? place % 5 + 1 : place));
  if (!t.WaitForTextAt(3, 42, "SCORE:")) {
    ADD_FAILURE() << t.Dump();
    return "";
  }
  return number;
}

// After the score: the key that goes on, then the next answer prompt. A repeat notice fails:
// it shows only when the answer judged just before was wrong and its question comes again in
// the same test, which each test here avoids (a round that ends on a missed question is left
// at its score, as the next round would start with that question).
::testing::AssertionResult GoOn(Terminal& t) {
  t.Type(" ");
  auto result = t.WaitForNoText("SCORE:");
  if (result) {
    result = t.WaitUntil(
        [&] { return t.Row(23).find(kAnswerPrompt) != std::string::npos || t.Find(kRepeatNotice); },
        "the answer prompt");
  }
  if (result && t.Find(kRepeatNotice)) {
    result = ::testing::AssertionFailure() << "a repeat notice where none was expected";
  }
  if (!result) result << t.Dump();
  return result;
}

// The end screen's Space after Esc: the program ends, with status 0.
::testing::AssertionResult EndFromEndScreen(Terminal& t) {
  auto result = t.WaitForText(kEndPrompt);
  if (result) {
    t.Type(" ");
    const auto status = t.WaitForExit();
    if (status != ExitStatus::Code(0))
      result = ::testing::AssertionFailure() << "ended " << *status;
  }
  if (!result) result << t.Dump();
  return result;
}

// At an answer prompt: Esc, E, Space: the program ends from its end screen.
::testing::AssertionResult Leave(Terminal& t) {
  t.Type(kEsc);
  auto result = t.WaitForText(kMenuPrompt);
  if (!result) return result << t.Dump();
  t.Type("e");
  return EndFromEndScreen(t);
}

// At a score: Esc, Space: the program ends from its end screen, no further question drawn.
::testing::AssertionResult LeaveAtTheScore(Terminal& t) {
  t.Type(kEsc);
  return EndFromEndScreen(t);
}

// "myolex --history" with args in home: its standard output (status 0 and nothing on standard
// error expected).
std::string History(const StudyHome& home, std::vector<std::string> args = {},
                    const std::vector<std::string>& env = {}) {
  args.insert(args.begin(), "--history");
  Options o = Piped(OnStudyBank(home, std::move(args)));
  o.env.insert(o.env.end(), env.begin(), env.end());
  Terminal t(o);
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
  EXPECT_EQ(t.Stderr(), "");
  return t.Stdout();
}

// The lines of a CSV text (CRLF line ends) after its header, each cut to its first fields.
std::vector<std::string> CsvRows(const std::string& csv) {
  std::vector<std::string> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) rows.push_back(line);
  }
  return rows;
}

// Dates, times and seconds taken, which the test cannot know, written as letters.
std::string MaskedTimes(const std::string& text) {
  static const std::regex date(R"(\d{4}-\d{2}-\d{2})"), time(R"(\d{2}:\d{2}(:\d{2})?)"),
      seconds(R"(,\d+\.\d+,)");
  std::string out = std::regex_replace(text, date, "YYYY-MM-DD");
  out = std::regex_replace(out, time, "HH:MM$1");
  return std::regex_replace(out, seconds, ",S.S,");
}

// The shell's screen after the program has ended, trailing blank lines dropped.
std::string ShellScreen(const Terminal& t) {
  std::string text = t.ScreenRows(1, 25);
  while (text.size() >= 2 && text.ends_with("\n\n")) text.pop_back();
  return text;
}

TEST(StudyEndToEnd, WithoutStudyNothingIsWrittenInHome) {
  StudyHome home;
  Terminal t(OnFixture("one_per_area", home.Env()));
  ASSERT_TRUE(StartSecondAreaTest(t));
  t.Type("4");
  ASSERT_TRUE(t.WaitForText("SCORE:")) << t.Dump();
  ASSERT_TRUE(GoOn(t));
  ASSERT_TRUE(Leave(t));
  EXPECT_EQ(fs::recursive_directory_iterator(home.dir.path()), fs::recursive_directory_iterator())
      << "something was made in " << home.dir.path();
}

// Rows 21 and 22, their trailing blanks dropped.
std::string NoteRows(const Terminal& t) {
  return Trimmed(t.Row(21)) + "\n" + Trimmed(t.Row(22));
}

TEST(StudyEndToEnd, TheNoteShowsAfterTheAnswerUntilTheNextQuestionAndOnlyInStudyMode) {
  // The second area of tests/fixtures/study_notes.csv, as its notes wrap on the screen.
  const std::map<std::string, std::string> notes = {
      {"#80",
       "The long head also crosses the shoulder joint, so it helps to extend and adduct\n"
       "the arm; it passes between teres minor and teres major."},
      {"#81",
       "A V-shaped roughness halfway down the lateral shaft of the humerus; the\n"
       "brachialis arises just below and in front of it."},
      {"#82", "\n"}};
  StudyHome home;
  Options study = OnFixture("study_notes", home.Env());
  study.args = {"--study"};
  {
    Terminal t(study);
    ASSERT_TRUE(EnterSecondArea(t));
    // The area's three questions, one round: each note after its answer, gone at the next.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(NoteRows(t), "\n") << "at the answer prompt\n" << t.Dump();
      const std::string number = Answer(t);
      ASSERT_FALSE(number.empty());
      const std::string& note = notes.at(number);
      if (note != "\n") {
        ASSERT_TRUE(t.WaitForTextAt(21, 1, note.substr(0, note.find('\n'))));
      }
      t.WaitForQuiet();
      EXPECT_EQ(NoteRows(t), note) << t.Dump();
      if (i < 2) {
        ASSERT_TRUE(GoOn(t));
      }
    }
    ASSERT_TRUE(LeaveAtTheScore(t));
  }
  // Without --study, the same bank: nothing below the answers.
  Terminal t(OnFixture("study_notes", home.Env()));
  ASSERT_TRUE(EnterSecondArea(t));
  t.Type("4");
  ASSERT_TRUE(t.WaitForTextAt(3, 42, "SCORE:")) << t.Dump();
  t.WaitForQuiet();
  EXPECT_EQ(NoteRows(t), "\n") << t.Dump();
  ASSERT_TRUE(LeaveAtTheScore(t));
}

TEST(StudyEndToEnd, ATestOfNQuestionsEndsWithItsScoreAndThenTheAreaDialog) {
  StudyHome home;
  Terminal t(OnStudyBank(home, {"--study", "--questions", "2"}));
  ASSERT_TRUE(EnterSecondArea(t));
  const std::string first = Answer(t);
  ASSERT_TRUE(GoOn(t));
  const std::string second = Answer(t, "*");
  EXPECT_NE(first, second) << "no repeat within a round";
  t.Type(" ");
  ASSERT_TRUE(t.WaitForText("This test is over.")) << t.Dump();
  EXPECT_TRUE(t.Find("Your score: 1 of 2 right (50%)")) << t.Dump();
  EXPECT_FALSE(t.Find(kAreaDialog)) << "the score comes first\n" << t.Dump();
  t.Type(kEnter);
  ASSERT_TRUE(t.WaitForText(kAreaDialog)) << t.Dump();
  EXPECT_FALSE(t.Find("This test is over.")) << t.Dump();
  EXPECT_FALSE(t.Find("Question Number:")) << "on a clear screen\n" << t.Dump();
  // The first area: its one question, then the way out.
  t.Type(kEnter);
  ASSERT_TRUE(t.WaitForTextAt(1, 1, "Question Number: #1")) << t.Dump();
  ASSERT_TRUE(t.WaitForTextAt(23, 25, kAnswerPrompt));
  ASSERT_TRUE(Leave(t));
  EXPECT_EQ(CsvRows(History(home, {"--csv"})).size(), 2u);
}

TEST(StudyEndToEnd, TheAnswersAreKeptShownInTheShellAndTheMissedQuestionComesFirstNextTime) {
  StudyHome home;
  EXPECT_EQ(History(home), "Myolex study history: no answers kept yet for this question bank\n");
  EXPECT_FALSE(fs::exists(home.HistoryFolder())) << "--history makes nothing";
  {
    Terminal t(OnStudyBank(home, {"--study"}));
    ASSERT_TRUE(EnterSecondArea(t));
    // The round's order hangs on the run's seed; #81 may come last. The round is left at its
    // last score, so that no next round (#81 first, with a repeat notice when it was missed
    // just before) is drawn.
    std::set<std::string> asked;
    for (int i = 0; i < 3; ++i) {
      asked.insert(Answer(t, "#81"));
      if (i < 2) {
        ASSERT_TRUE(GoOn(t));
      }
    }
    EXPECT_EQ(asked, std::set<std::string>({"#80", "#81", "#82"})) << "each once in a round";
    ASSERT_TRUE(LeaveAtTheScore(t));
    t.Pump(Millis{200});
    EXPECT_EQ(MaskedTimes(ShellScreen(t)),
              "Myolex study summary\n"
              "This run: 2 of 3 right (67%)\n"
              "  Upper Extremity O&I    2 of 3 right (67%)\n"
              "Missed most often:\n"
              "  #81   1 time    What is the insertion of the deltoid muscle?\n"
              "Last runs:\n"
              "  YYYY-MM-DD HH:MM  █████████████▍        67% of 3\n"
              "Due in the next 7 days, Upper Extremity O&I: 0 today, then 1 0 2 0 0 0 0\n");
  }
  EXPECT_EQ(MaskedTimes(History(home)),
            "Myolex study history: 3 answers in 1 run, YYYY-MM-DD to YYYY-MM-DD\n"
            "All runs: 2 of 3 right (67%)\n"
            "  Upper Extremity O&I    2 of 3 right (67%)\n"
            "Missed most often:\n"
            "  #81   1 time    What is the insertion of the deltoid muscle?\n"
            "Last runs:\n"
            "  YYYY-MM-DD HH:MM  █████████████▍        67% of 3\n");
  // In a locale that is not UTF-8 the bar is drawn in ASCII, as the quiz screen is.
  const std::string posix = MaskedTimes(History(home, {}, {"LANG=C", "LC_ALL=POSIX"}));
  EXPECT_TRUE(posix.ends_with("\n  YYYY-MM-DD HH:MM  #############         67% of 3\n")) << posix;
  // The CSV: the answer chosen by its number in the bank, whatever place it was shown in.
  std::map<std::string, std::string> rows;
  for (const std::string& row : CsvRows(History(home, {"--csv"}))) {
    static const std::regex fields(R"(^[^,]+,[0-9a-f]{64},1,(\d+),[0-9a-f]{32},(\d),(\w+),[^,]+,)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(row, m, fields)) << row;
    rows[m[1]] = m[3] == "wrong" ? "wrong" : m[2].str() + " right";
  }
  EXPECT_EQ(rows, (std::map<std::string, std::string>{
                      {"80", "4 right"}, {"81", "wrong"}, {"82", "3 right"}}));
  // The schedule: each question answered with its memory (a first answer right or wrong), and
  // what is due when.
  const std::string dueCsv = History(home, {"--due", "--csv"});
  EXPECT_TRUE(dueCsv.starts_with(
      "number,question_id,reviews,lapses,stability,difficulty,last_review,due\n"))
      << dueCsv;
  std::vector<std::string> memory;
  for (const std::string& row : CsvRows(dueCsv)) {
    static const std::regex fields(
        R"(^(\d+),[0-9a-f]{32},1,0,([0-9.]+),([0-9.]+),)"
        R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ,\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(row, m, fields)) << row;
    memory.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
  }
  EXPECT_EQ(memory, (std::vector<std::string>{"80 2.3065 2.11810397", "81 0.212 6.4133",
                                              "82 2.3065 2.11810397"}));
  const std::string due = History(home, {"--due"});
  EXPECT_NE(due.find("Upper Extremity O&I: 3 of 3 answered, mean predicted retention now 100%\n"
                     "  today                               0\n"
                     "  tomorrow    ██████████              1\n"
                     "  in 2 days                           0\n"
                     "  in 3 days   ████████████████████    2\n"),
            std::string::npos)
      << due;

  Terminal t(OnStudyBank(home, {"--study"}));
  ASSERT_TRUE(EnterSecondArea(t));
  EXPECT_EQ(Answer(t), "#81") << "the question missed last time first";
  ASSERT_TRUE(GoOn(t));
  ASSERT_TRUE(Leave(t));
}

TEST(StudyEndToEnd, AKilledRunKeepsEveryAnswerJudgedBeforeIt) {
  StudyHome home;
  Terminal t(OnStudyBank(home, {"--study"}));
  ASSERT_TRUE(EnterSecondArea(t));
  Answer(t);
  ASSERT_TRUE(GoOn(t));
  Answer(t, "*");
  // The score of the second answer is on the screen: it was kept before it showed.
  t.SendSignal(SIGKILL);
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Signal(SIGKILL));
  EXPECT_EQ(CsvRows(History(home, {"--csv"})).size(), 2u);
  // The history goes on from there.
  Terminal again(OnStudyBank(home, {"--study"}));
  ASSERT_TRUE(EnterSecondArea(again));
  Answer(again);
  ASSERT_TRUE(GoOn(again));
  ASSERT_TRUE(Leave(again));
  EXPECT_EQ(CsvRows(History(home, {"--csv"})).size(), 3u);
}

TEST(StudyEndToEnd, ADamagedHistoryIsMovedAsideAndTheQuizGoesOn) {
  StudyHome home;
  fs::create_directories(home.HistoryFolder());
  const std::string damage(8192, 'x');
  std::ofstream(home.HistoryFolder() / "history.db", std::ios::binary) << damage;
  Options o = OnStudyBank(home, {"--study"});
  o.stderrTo = Stream::kPipe;
  Terminal t(o);
  ASSERT_TRUE(EnterSecondArea(t));
  Answer(t);
  ASSERT_TRUE(GoOn(t));
  ASSERT_TRUE(Leave(t));
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(home.HistoryFolder())) {
    if (entry.path().filename().string().starts_with("history.db.damaged-")) {
      aside.push_back(entry.path());
    }
  }
  ASSERT_EQ(aside.size(), 1u);
  std::ifstream in(aside[0], std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damage) << "kept as it was";
  // Said once, in one line, when the quiz ends; the new history holds the run's answer.
  EXPECT_EQ(std::count(t.Stderr().begin(), t.Stderr().end(), '\n'), 1) << t.Stderr();
  EXPECT_NE(t.Stderr().find(aside[0].filename().string()), std::string::npos) << t.Stderr();
  EXPECT_EQ(CsvRows(History(home, {"--csv"})).size(), 1u);
}

TEST(StudyEndToEnd, AHistoryThatIsAFifoIsRefusedAtOnceAndTheQuizGoesOnWithoutIt) {
  // Opened for reading, a FIFO waits for a writer that never comes.
  StudyHome home;
  fs::create_directories(home.HistoryFolder());
  const std::string fifo = (home.HistoryFolder() / "history.db").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string refused = fifo + " is not a regular file; it is left as it was.\n";

  Terminal history(Piped(OnStudyBank(home, {"--history"})));
  EXPECT_EQ(history.WaitForExit(), ExitStatus::Code(1));
  EXPECT_EQ(history.Stderr(), "myolex: The study history could not be read: " + refused);

  Options o = OnStudyBank(home, {"--study"});
  o.stderrTo = Stream::kPipe;
  Terminal t(o);
  ASSERT_TRUE(EnterSecondArea(t));
  Answer(t);
  ASSERT_TRUE(LeaveAtTheScore(t));
  EXPECT_EQ(t.Stderr(), "myolex: The study history was not kept: " + refused);
  struct stat st {};
  ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "left as it was";
}

}  // namespace
}  // namespace myolex::e2e
