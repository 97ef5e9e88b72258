// The soak run: the real quiz, start-up to end screen, on the headless device over a bank of
// 71 questions (#1-#79 with every tenth number missing), driven by a scripted user who reads
// the screen and answers right and wrong, skips, closes repeat notices and now and then goes
// back to the main menu for a new test. It prints the time per question of each thousand, the
// resident memory as the run goes and the peak, and checks that the score kept count.
//
//   soak [questions answered, default 20000]
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bank/store.h"
#include "console/exit.h"
#include "support/bank_files.h"
#include "support/pictures.h"
#include "support/quiz_stack.h"

namespace myolex {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLastNumber = 79;  // the lower extremity area, the dialog's first button
constexpr int kBlock = 1000;     // questions per line of the report

bool InBank(int n) {
  return n % 10 != 0;
}
// The digit of the marked answer of question n.
int MarkedAnswer(int n) {
  return n % 5 + 1;
}

// The rows of the soak bank.
std::vector<StoredRow> SoakRows() {
  std::vector<StoredRow> rows;
  for (int n = 1; n <= kLastNumber; ++n) {
    if (!InBank(n)) continue;
    StoredRow row{"#" + std::to_string(n),
                  "What is the origin of muscle number " + std::to_string(n) + "?"};
    for (int k = 1; k <= 5; ++k) {
      row[static_cast<std::size_t>(k) + 1] = std::string(k == MarkedAnswer(n) ? "*" : "") +
                                             "Answer " + std::to_string(k) + " of question " +
                                             std::to_string(n);
    }
    rows.push_back(row);
  }
  return rows;
}

// Resident memory now, in KB.
long ResidentKb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The headless device with a user who reads the last presented screen whenever the program
// looks for a key and none is queued, and types what that screen asks for.
class ScriptedUser : public HeadlessBackend {
 public:
  // How many questions to answer before leaving.
  void SetTarget(std::int64_t target) { target_ = target; }

  std::string TakeKey() override {
    if (ScriptEmpty()) React();
    return HeadlessBackend::TakeKey();
  }

  std::int64_t answered = 0;
  std::int64_t right = 0;
  std::int64_t skipped = 0;
  std::int64_t repeats = 0;
  std::int64_t tests = 0;
  std::int64_t left = 0;            // questions left with Esc: counted as asked, never answered
  std::vector<double> blockMicros;  // mean time per answered question of each block
  std::vector<long> blockRssKb;     // resident memory at the end of each block

 private:
  bool Shows(int row, std::string_view text) const {
    return ScreenRows(Screen(), row, row).find(text) != std::string::npos;
  }
  bool ShowsAnywhere(std::string_view text) const {
    return ScreenRows(Screen(), 1, kScreenRows).find(text) != std::string::npos;
  }
  // A pseudo-random number 0-99 (a fixed sequence, so every run is the same).
  int Roll() {
    seed_ = seed_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((seed_ >> 33) % 100);
  }

  void React() {
    if (Shows(23, "Which is the Correct Answer ?")) {
      Answer();
    } else if (Shows(3, "SCORE:")) {
      PushKey(answered >= target_ ? "\x1b" : " ");
    } else if (ShowsAnywhere("This is a Repeat of a Previously Asked Question.")) {
      ++repeats;
      PushKey("\r");
    } else if (ShowsAnywhere("Please Choose One of The Following Actions")) {
      ++tests;
      PushKey("\r");
    } else if (ShowsAnywhere("Choose one of the Above Selections Please")) {
      PushKey("c");
    } else if (Shows(25, "Press Space Bar To Continue....")) {
      PushKey(" ");
    }
  }

  void Answer() {
    const std::string line = ScreenRows(Screen(), 1, 1);
    const int n = std::atoi(line.c_str() + line.find('#') + 1);
    const int roll = Roll();
    if (roll < 12) {
      ++skipped;
      PushKey("s");
      return;
    }
    // Every 2,500 answers the user leaves for the main menu and starts a new test.
    if (answered > 0 && answered % 2500 == 0 && lastLeft_ != answered) {
      lastLeft_ = answered;
      ++left;
      PushKey("\x1b");
      return;
    }
    const int marked = MarkedAnswer(n);
    const bool correct = roll >= 42;
    const int digit = correct ? marked : marked % 5 + 1;
    PushKey(std::string(1, static_cast<char>('0' + digit)));
    right += correct ? 1 : 0;
    ++answered;
    if (answered % kBlock == 1) blockStart_ = Clock::now();
    if (answered % kBlock == 0) {
      const auto micros =
          std::chrono::duration<double, std::micro>(Clock::now() - blockStart_).count();
      blockMicros.push_back(micros / (kBlock - 1));
      blockRssKb.push_back(ResidentKb());
    }
  }

  std::int64_t target_ = 0;
  std::uint64_t seed_ = 20260101;
  std::int64_t lastLeft_ = -1;
  Clock::time_point blockStart_{};
};

int Soak(std::int64_t target) {
  const testing::TempBank bank(SoakRows());
  testing::QuizStack<ScriptedUser> stack(bank.path());
  ScriptedUser& user = stack.device;
  user.SetTarget(target);
  user.SetWallClock(LocalTime{1994, 1, 5, 13, 5, 9, 0});
  int status = -1;
  std::int64_t asked = 0;
  std::int64_t correct = 0;
  std::int64_t serial = 0;
  std::size_t memoryEntries = 0;
  const auto start = Clock::now();
  {
    Quiz& quiz = stack.quiz;
    try {
      quiz.Run();
    } catch (const ProgramEnd& end) {
      status = end.status;
    } catch (const std::exception& e) {
      std::fprintf(stderr, "soak: stopped: %s\n", e.what());
    }
    asked = quiz.Score().Asked();
    correct = quiz.Score().Correct();
    serial = quiz.Score().Serial();
    memoryEntries = quiz.Score().MemorySize();
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf(
      "questions answered %lld (right %lld), skipped %lld, repeat notices %lld, tests %lld\n",
      static_cast<long long>(user.answered), static_cast<long long>(user.right),
      static_cast<long long>(user.skipped), static_cast<long long>(user.repeats),
      static_cast<long long>(user.tests));
  std::printf(
      "score: %lld asked, %lld right; %lld retrieved, missed-question memory of %zu entries\n",
      static_cast<long long>(asked), static_cast<long long>(correct),
      static_cast<long long>(serial), memoryEntries);
  std::printf("whole run %.2f s; peak resident memory %ld KB\n", seconds, usage.ru_maxrss);
  std::printf("%-16s %14s %14s\n", "questions", "us/question", "resident KB");
  for (std::size_t b = 0; b < user.blockMicros.size(); ++b) {
    std::printf("%6zu-%-9zu %14.1f %14ld\n", b * kBlock + 1, (b + 1) * kBlock, user.blockMicros[b],
                user.blockRssKb[b]);
  }

  bool ok = status == 0 && user.answered == target && asked == user.answered + user.left &&
            correct == user.right && user.skipped > 0 && user.repeats > 0 && user.tests > 1;
  if (!ok) {
    std::fprintf(stderr,
                 "soak: FAILED: end status %d, answered %lld of %lld, score counted %lld asked and "
                 "%lld right\n",
                 status, static_cast<long long>(user.answered), static_cast<long long>(target),
                 static_cast<long long>(asked), static_cast<long long>(correct));
  }
  return ok ? 0 : 1;
}

}  // namespace
}  // namespace myolex

int main(int argc, char** argv) {
  const long long target = argc > 1 ? std::atoll(argv[1]) : 20000;
  if (target <= 0) {
    std::fputs("usage: soak [questions answered]\n", stderr);
    return 2;
  }
  return myolex::Soak(target);
}
