// A classroom on one host: fifty programs at once on one question bank file, each in a
// terminal of its own, each taking a short test from the main menu to the end screen.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/e2e.h"

namespace myolex::e2e {
namespace {

constexpr int kStudents = 50;
constexpr int kQuestions = 3;
// Fifty start-up banners at once on a small machine: generous waits.
constexpr Millis kWait{30000};

using Clock = std::chrono::steady_clock;

// One student's short test: the main menu, C, an area (chosen by `area` Tabs), kQuestions
// questions answered (a repeat notice closed where one comes), Esc after the last score, the end
// screen, Space. Sets startMillis to the time from start to the main menu.
::testing::AssertionResult TakeTest(Terminal& t, Clock::time_point started, int area, int seed,
                                    long& startMillis) {
  if (auto r = t.WaitForText(kMenuPrompt, kWait); !r) return r;
  startMillis = std::chrono::duration_cast<Millis>(Clock::now() - started).count();
  t.Type("c");
  if (auto r = t.WaitForText(kAreaDialog, kWait); !r) return r;
  for (int k = 0; k < area; ++k) t.Type(kTab);
  t.Type(kEnter);
  for (int q = 0; q < kQuestions; ++q) {
    auto asked = t.WaitUntil(
        [&] { return t.Find(kRepeatNotice) || t.Row(23).find(kAnswerPrompt) != std::string::npos; },
        "a question or the repeat notice", kWait);
    if (!asked) return asked;
    if (t.Find(kRepeatNotice)) {
      t.Type(kEnter);
      if (auto r = t.WaitForNoText(kRepeatNotice, kWait); !r) return r;
      if (auto r = t.WaitForTextAt(23, 25, kAnswerPrompt, kWait); !r) return r;
    }
    t.Type(std::string(1, static_cast<char>('1' + (seed + q) % 5)));
    if (auto r = t.WaitForText("SCORE:", kWait); !r) return r;
    if (q + 1 < kQuestions) {
      t.Type(" ");
      if (auto r = t.WaitForNoText("SCORE:", kWait); !r) return r;
    }
  }
  t.Type(kEsc);
  if (auto r = t.WaitForTextAt(25, 24, kEndPrompt, kWait); !r) return r;
  t.Type(" ");
  const auto status = t.WaitForExit(kWait);
  if (status != ExitStatus::Code(0)) {
    auto r = ::testing::AssertionFailure() << "ended with ";
    if (status) {
      r << *status;
    } else {
      r << "nothing: still running";
    }
    return r << "\n" << t.Dump();
  }
  if (!t.Stderr().empty()) return ::testing::AssertionFailure() << "stderr: " << t.Stderr();
  return t.TerminalRestored();
}

TEST(Classroom, FiftyProgramsAtOnceOnOneBankFile) {
  TempDir room;
  room.CopyIn(BankPath());
  Options o;
  o.cwd = room.path();
  o.stderrTo = Stream::kPipe;

  // Every program is started before any is driven, so none inherits another's terminal.
  std::vector<std::unique_ptr<Terminal>> students;
  std::vector<Clock::time_point> started;
  for (int i = 0; i < kStudents; ++i) {
    started.push_back(Clock::now());
    students.push_back(std::make_unique<Terminal>(o));
  }
  std::vector<::testing::AssertionResult> results(kStudents, ::testing::AssertionSuccess());
  std::vector<long> startMillis(kStudents, -1);
  std::vector<std::thread> threads;
  for (int i = 0; i < kStudents; ++i) {
    threads.emplace_back(
        [&, i] { results[i] = TakeTest(*students[i], started[i], i % 3, i, startMillis[i]); });
  }
  for (auto& th : threads) th.join();

  long slowest = 0;
  for (int i = 0; i < kStudents; ++i) {
    EXPECT_TRUE(results[i]) << "student " << i;
    slowest = std::max(slowest, startMillis[i]);
  }
  std::printf("slowest start of %d (to the main menu): %ld ms\n", kStudents, slowest);
  RecordProperty("slowest_start_ms", static_cast<int>(slowest));
}

}  // namespace
}  // namespace myolex::e2e
