// The program entry in a web page: runs the quiz on the page's screen and tells the page how
// it ended (Module.myolexEnded(status, message)). The page has put the bank in /work/Anatomy.dat.
// The page's address gives the arguments: "--study", "--questions=N" and "--retention=R" as on
// the command line,
// read by the same parser; a study run keeps its history in /state (the browser's storage,
// mounted there by the page), tells the page after each answer kept, with the question's memory
// after it (Module.myolexStudyKept({number, stability, difficulty, last, due, reviews, lapses}),
// times in Unix seconds) and gives it the summary at the end
// (Module.myolexStudyEnded(summary, problem)). As soon as the history is open it tells the page
// its problem and whether answers are kept (Module.myolexStudyOpened(problem, kept)).
// With Module.myolexCheckBank set, it only opens the bank as the quiz does and ends: status 0,
// or the fault the quiz would end with. The page checks a file so before it replaces a quiz.
// A page that follows the answers (for a learning platform) is told each judged answer,
// Module.myolexJudged({number, chosen, key, right, seconds, percentage, asked}), the answers
// numbered in the bank's order, and each test's end, Module.myolexTestEnded(). In study mode it
// may give memory to start from, as myolexStudyKept gave it, Module.myolexStudyCarried:
// [[number, stability, difficulty, last, due, reviews, lapses], ...].
// These names and their arguments are the page/module contract, written down in web/contract.js
// (tests/web/contract.test.mjs holds this file, the page and the tests' stand-ins to it).
#include <emscripten.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bank/store.h"
#include "console/exit.h"
#include "console/web/web.h"
#include "quiz/options.h"
#include "quiz/program.h"
#include "quiz/report.h"
#include "study/session.h"
#include "text/visible.h"

namespace {

// clang-format off
EM_JS(void, myolex_web_ended, (int status, const char* message), {
  if (Module.myolexEnded) Module.myolexEnded(status, UTF8ToString(message));
});
EM_JS(void, myolex_web_study_kept, (int number, double stability, double difficulty, double last,
                                   double due, int reviews, int lapses), {
  if (Module.myolexStudyKept) {
    Module.myolexStudyKept({number, stability, difficulty, last, due, reviews, lapses});
  }
});
EM_JS(void, myolex_web_study_ended, (const char* summary, const char* problem), {
  if (Module.myolexStudyEnded) Module.myolexStudyEnded(UTF8ToString(summary), UTF8ToString(problem));
});
EM_JS(void, myolex_web_study_opened, (const char* problem, int kept), {
  if (Module.myolexStudyOpened) Module.myolexStudyOpened(UTF8ToString(problem), kept !== 0);
});
EM_JS(void, myolex_web_judged, (int number, int chosen, int key, int right, double seconds,
                               double percentage, double asked), {
  if (Module.myolexJudged) {
    Module.myolexJudged({number, chosen, key, right: right !== 0, seconds, percentage, asked});
  }
});
EM_JS(void, myolex_web_test_ended, (), {
  if (Module.myolexTestEnded) Module.myolexTestEnded();
});
EM_JS(int, myolex_web_carried_count, (), {
  const carried = Module.myolexStudyCarried;
  return Array.isArray(carried) ? carried.length : 0;
});
EM_JS(double, myolex_web_carried, (int index, int field), {
  return Number(Module.myolexStudyCarried[index][field]) || 0;
});
EM_JS(int, myolex_web_checking_bank, (), {
  return Module.myolexCheckBank ? 1 : 0;
});
// clang-format on

// The history's file, in the folder the page keeps in the browser's storage.
constexpr const char* kHistoryPath = "/state/myolex/history.db";

int Ended(int status, const std::string& message = "") {
  myolex_web_ended(status, message.c_str());
  return status;
}

// An option as the page's address names it: the parameters it takes ("study", "questions",
// "retention") without dashes, any other option as on the command line.
std::string AddressName(std::string_view option, bool letter) {
  if (!letter && (option == "study" || option == "questions" || option == "retention")) {
    return std::string(option);
  }
  return myolex::Dashed(option, letter);
}

// The history's problem as the page says it: the history's own path is no place the student
// knows, so it is named as the copy in this browser, and a copy set aside by its file's name.
std::string InBrowserWords(std::string text) {
  const std::string path = kHistoryPath;
  const auto replaceAll = [&text](const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
      text.replace(at, from.size(), to);
      at += to.size();
    }
  };
  replaceAll("The study history " + path, "The study history in this browser");
  replaceAll(path + ".", path.substr(path.rfind('/') + 1) + ".");
  replaceAll(path, "the copy in this browser");
  return text;
}

// Tells the page each judged answer and each test's end.
class PageReport : public myolex::AnswerReport {
 public:
  void Judged(const myolex::JudgedAnswer& a) override {
    myolex_web_judged(a.number, a.chosen, a.key, a.right ? 1 : 0, a.seconds,
                      static_cast<double>(a.percentage), static_cast<double>(a.asked));
  }
  void TestEnded() override { myolex_web_test_ended(); }
};

// The memory the page carries from elsewhere, that which makes sense.
std::vector<myolex::CarriedMemory> CarriedMemories() {
  std::vector<myolex::CarriedMemory> carried;
  const int count = myolex_web_carried_count();
  for (int k = 0; k < count; ++k) {
    const auto field = [k](int f) { return myolex_web_carried(k, f); };
    const double number = field(0), stability = field(1), difficulty = field(2);
    const double last = field(3), due = field(4), reviews = field(5), lapses = field(6);
    if (number < 1 || number > 9'999'999 || !(stability > 0 && stability <= 36500) ||
        !(difficulty >= 1 && difficulty <= 10) || last < 0 || last > 1e12 || due < last ||
        due > 1e12 || reviews < 1 || reviews > 1e9 || lapses < 0 || lapses >= reviews) {
      continue;
    }
    carried.push_back({.number = static_cast<int>(number),
                       .state = {.stability = stability,
                                 .difficulty = difficulty,
                                 .lastReview = static_cast<std::int64_t>(last),
                                 .due = static_cast<std::int64_t>(due),
                                 .reviews = static_cast<int>(reviews),
                                 .lapses = static_cast<int>(lapses)}});
  }
  return carried;
}

// Opens the bank as the quiz does at start-up and at the main menu, and ends.
int CheckBank() {
  const std::string bank = "Anatomy.dat";
  try {
    myolex::QuestionStore store;
    store.Open(bank, "AnatDat");
    store.StoredRows();
    store.RecordCount();
    store.SelectIndex("Q");
    store.MoveFirst();
  } catch (const myolex::StoreError& e) {
    return Ended(static_cast<int>(myolex::ExitStatus::kFault), bank + ": " + e.what());
  }
  return Ended(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (myolex_web_checking_bank() != 0) {
    if (chdir("/work") != 0) return Ended(static_cast<int>(myolex::ExitStatus::kFault), "no /work");
    return CheckBank();
  }
  const myolex::QuizCommand command =
      myolex::ParseQuizCommand(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  // The page passes only the study options; anything else is a fault of its address.
  if (command.action != myolex::QuizCommand::Action::kRun || !command.bank.empty()) {
    const std::string fault =
        command.fault ? myolex::QuizFaultText(*command.fault, AddressName)
                      : "the page takes only \"study\", \"questions\" and \"retention\"";
    return Ended(static_cast<int>(myolex::ExitStatus::kWrongUsage), fault);
  }
  // The page has put the bank here; the program runs in its folder, as in a terminal.
  if (chdir("/work") != 0) return Ended(static_cast<int>(myolex::ExitStatus::kFault), "no /work");
  std::optional<myolex::StudySession> study;
  if (command.study) {
    study.emplace(myolex::StudySettings{.historyPath = kHistoryPath,
                                        .questionsPerTest = command.questions,
                                        .seed = std::random_device{}(),
                                        .retention = command.retention,
                                        .unixNow = nullptr,
                                        .carried = CarriedMemories()});
    study->OnAnswerKept([&study] {
      const auto m = study->LastJudgedMemory();
      if (!m) return;
      myolex_web_study_kept(m->number, m->state.stability, m->state.difficulty,
                            static_cast<double>(m->state.lastReview),
                            static_cast<double>(m->state.due), m->state.reviews, m->state.lapses);
    });
    study->OnHistoryOpened([&study] {
      const std::string problem = myolex::VisibleText(InBrowserWords(study->Problem()));
      myolex_web_study_opened(problem.c_str(), study->HistoryKept() ? 1 : 0);
    });
  }
  PageReport report;
  const myolex::ProgramOutcome outcome =
      myolex::RunProgram([] { return std::make_unique<myolex::WebBackend>(); },
                         {.bankPath = "Anatomy.dat",
                          .study = study ? &*study : nullptr,
                          .report = &report,
                          .summaryCharset = myolex::study::Charset::kUtf8});
  // The study run's summary and its history's problem, for the page: text only, line ends kept.
  if (outcome.study) {
    const std::string summary =
        myolex::VisibleText(outcome.study->summary, myolex::LineEnds::kKept);
    const std::string problem = myolex::VisibleText(InBrowserWords(outcome.study->problem));
    myolex_web_study_ended(summary.c_str(), problem.c_str());
  }
  return Ended(outcome.status, outcome.message.value_or(""));
}
