// The program's run: every way it ends gives one outcome, the device already gone.
#include "quiz/program.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "console/exit.h"
#include "quiz_fixture.h"
#include "support/temp_dir.h"

namespace myolex::testing {
namespace {

// The headless device that tells when it is gone.
class WatchedBackend : public HeadlessBackend {
 public:
  explicit WatchedBackend(bool& gone) : gone_(gone) {}
  ~WatchedBackend() override { gone_ = true; }

 private:
  bool& gone_;
};

struct Ran {
  ProgramOutcome outcome;
  bool deviceGone = false;
};

// The program run on a headless device holding keys, over bankPath.
Ran RunOn(const std::vector<std::string>& keys, const std::string& bankPath,
          StudySession* study = nullptr) {
  Ran run;
  run.outcome = RunProgram(
      [&] {
        auto device = std::make_unique<WatchedBackend>(run.deviceGone);
        device->PushKeys(keys);
        return device;
      },
      {.bankPath = bankPath,
       .study = study,
       .report = nullptr,
       .summaryCharset = study::Charset::kAscii});
  return run;
}

TEST(ProgramRun, EachEndGivesItsStatusAndMessageWithTheDeviceGone) {
  const TempBank temp(RowsOf({MakeQuestion(1, 3)}));
  const std::string bank = temp.path();
  const Ran left = RunOn({"e", " "}, bank);
  EXPECT_EQ(left.outcome.status, 0);
  EXPECT_EQ(left.outcome.message, std::nullopt);
  EXPECT_FALSE(left.outcome.study.has_value());
  EXPECT_TRUE(left.deviceGone);

  // Any other exception: status 1 and its text (here the script's end at the main menu).
  const Ran stuck = RunOn({}, bank);
  EXPECT_EQ(stuck.outcome.status, 1);
  EXPECT_EQ(stuck.outcome.message, "the test script ran out of input");
  EXPECT_TRUE(stuck.deviceGone);

  // A store failure names the bank.
  const Ran missing = RunOn({}, "no/such/bank.dat");
  EXPECT_EQ(missing.outcome.status, 1);
  ASSERT_TRUE(missing.outcome.message.has_value());
  EXPECT_TRUE(missing.outcome.message->starts_with("no/such/bank.dat: "))
      << *missing.outcome.message;
  EXPECT_TRUE(missing.deviceGone);
}

TEST(ProgramRun, ADeviceThatCannotBeMadeEndsTheRunAsItsFaultSays) {
  struct Case {
    std::function<void()> fault;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {[] { throw FatalError("the terminal type is not set (TERM)", ExitStatus::kFault); }, 1,
       "the terminal type is not set (TERM)"},
      {[] { throw FatalError("no window", ExitStatus::kWindowFault); }, 3, "no window"},
      {[] { throw std::runtime_error("out of pipes"); }, 1, "out of pipes"},
      {[] { throw 7; }, 1, "stopped by an unexpected fault"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const ProgramOutcome outcome = RunProgram(
        [&c]() -> std::unique_ptr<Backend> {
          c.fault();
          return nullptr;
        },
        {.bankPath = "Anatomy.dat",
         .study = nullptr,
         .report = nullptr,
         .summaryCharset = study::Charset::kUtf8});
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_EQ(outcome.message, c.message);
  }
}

TEST(ProgramRun, AStudyRunEndsWithItsSummaryInTheCharsetAsked) {
  TempDir dir;
  Question longOne = MakeQuestion(1, 3);
  longOne.quest = "Which muscle " + std::string(80, 'w') + "?";  // shortened in the summary
  const TempBank temp(RowsOf({longOne}));
  const std::string bank = temp.path();
  StudySession study(StudySettings{
      .historyPath = dir / "history.db", .questionsPerTest = 0, .seed = 1, .unixNow = [] {
        return std::int64_t{1'700'000'000};
      }});
  // One test of the lower extremity, its one question answered, then out.
  const Ran run = RunOn({"c", "\r", "\r", "3", "\x1B", "e", " "}, bank, &study);
  const std::string summary = study.SummaryText(study::Charset::kAscii);
  EXPECT_EQ(run.outcome.status, 0) << run.outcome.message.value_or("");
  EXPECT_EQ(study.RunAnswers().size(), 1u);
  ASSERT_TRUE(run.outcome.study.has_value());
  EXPECT_EQ(run.outcome.study->summary, summary);
  EXPECT_NE(summary.find("www...\n"), std::string::npos) << summary;
  EXPECT_EQ(run.outcome.study->problem, "");
}

}  // namespace
}  // namespace myolex::testing
