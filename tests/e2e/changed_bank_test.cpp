// A question bank that another program rewrites while the quiz runs: the running test goes on
// with the questions it read, and the next main menu shows the bank as the file now holds it.
#include <fstream>
#include <iterator>
#include <string>

#include "support/e2e.h"

namespace myolex::e2e {
namespace {

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(ChangedBankEndToEnd, AFileRewrittenDuringATestNeitherEndsTheRunNorStaysUnseen) {
  const std::filesystem::path fixtures(MYOLEX_FIXTURE_ROOT);
  const std::string sample = Bytes(fixtures / "sample" / "Anatomy.dat");  // 304 questions
  TempDir dir;
  dir.CopyIn(fixtures / "one_per_area" / "Anatomy.dat");
  Options o;
  o.cwd = dir.path();
  o.copyBank = false;
  o.stderrTo = Stream::kPipe;
  Terminal t(o);
  ASSERT_TRUE(StartSecondAreaTest(t));

  // Overwritten in place and left half-written: the test goes on with what it read.
  dir.Write("Anatomy.dat", sample.substr(0, sample.size() / 2));
  t.Type("4");
  ASSERT_TRUE(t.WaitForTextAt(3, 42, "SCORE:  100% OF  1 QUESTIONS.")) << t.Dump();
  t.Type(" ");
  ASSERT_TRUE(t.WaitForNoText("SCORE:")) << t.Dump();
  ASSERT_TRUE(t.WaitForTextAt(1, 1, "Question Number: #80")) << t.Dump();
  ASSERT_TRUE(t.WaitForTextAt(23, 25, kAnswerPrompt)) << t.Dump();

  // Still half-written at the main menu: the questions held stay.
  t.Type(kEsc);
  ASSERT_TRUE(t.WaitForText(kMenuPrompt)) << t.Dump();
  EXPECT_TRUE(t.WaitForText("There are Currently 3 Questions in the DataBase")) << t.Dump();

  // Written whole: the next main menu counts the new bank and its questions are asked.
  dir.Write("Anatomy.dat", sample);
  t.Type("c");
  ASSERT_TRUE(t.WaitForText(kAreaDialog)) << t.Dump();
  t.Type(kEnter);
  ASSERT_TRUE(t.WaitForTextAt(1, 1, "Question Number: #1")) << t.Dump();
  ASSERT_TRUE(t.WaitForTextAt(23, 25, kAnswerPrompt)) << t.Dump();
  t.Type(kEsc);
  ASSERT_TRUE(t.WaitForText("There are Currently 304 Questions in the DataBase")) << t.Dump();
  t.Type("c");
  ASSERT_TRUE(t.WaitForText(kAreaDialog)) << t.Dump();
  t.Type(kEnter);
  ASSERT_TRUE(t.WaitForTextAt(23, 25, kAnswerPrompt)) << t.Dump();
  // The old bank's one question of the area was #1; the new one has 79 there (S draws again).
  const std::string oldOne = "Question Number: #1    ";
  for (int skips = 0; skips < 8 && t.Row(1).substr(0, oldOne.size()) == oldOne; ++skips) {
    t.Type("s");
    t.WaitForQuiet();
  }
  EXPECT_NE(t.Row(1).substr(0, oldOne.size()), oldOne) << t.Dump();

  t.Type(kEsc);
  ASSERT_TRUE(t.WaitForText(kMenuPrompt)) << t.Dump();
  t.Type(kEsc);
  ASSERT_TRUE(t.WaitForText(kEndPrompt)) << t.Dump();
  t.Type(" ");
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
  EXPECT_EQ(t.Stderr(), "");
}

}  // namespace
}  // namespace myolex::e2e
