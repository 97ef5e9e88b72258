// A broken question database ends the program with one line naming the failure, status 1,
// and the terminal given back.
#include <memory>
#include <string>
#include <vector>

#include "e2e/harness.h"

namespace myolex::e2e {
namespace {

TEST(BrokenBank, EachBrokenFileEndsTheProgramWithItsOneLineError) {
  struct Case {
    const char* fixture;  // a directory under the fixture root holding Anatomy.dat
    const char* message;
  };
  const Case cases[] = {
      {"empty_file", "not a question database (the file is empty)"},
      {"random_bytes", "not a question database (file is not a database)"},
      {"truncated", "the database is damaged (the file is truncated)"},
      {"wrong_table", "the table \"AnatDat\" is missing"},
      {"no_index", "the table \"AnatDat\" has no index \"Q\""},
      {"missing_column", "the table \"AnatDat\" has no column \"AN5\""},
  };
  // All run at once, each in a directory of its own holding a copy of its broken file: the
  // start-up banner before the database is opened takes seconds.
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<std::unique_ptr<Terminal>> runs;
  for (const Case& c : cases) {
    auto& dir = dirs.emplace_back(std::make_unique<TempDir>());
    const auto file = std::filesystem::path(MYOLEX_FIXTURE_ROOT) / c.fixture / "Anatomy.dat";
    if (std::filesystem::exists(file)) dir->CopyIn(file);
    Options o;
    o.cwd = dir->path();
    o.stderrTo = Stream::kPipe;
    runs.push_back(std::make_unique<Terminal>(o));
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  for (bool running = true; running && std::chrono::steady_clock::now() < deadline;) {
    running = false;
    for (auto& t : runs) {
      t->Pump(Millis{5});
      running = t->Running() || running;
    }
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].fixture);
    Terminal& t = *runs[i];
    EXPECT_EQ(t.WaitForExit(Millis{0}), ExitStatus::Code(1)) << t.Dump();
    EXPECT_EQ(t.Stderr(), std::string("myolex: Anatomy.dat: ") + cases[i].message + "\n");
    EXPECT_TRUE(t.TerminalRestored());
  }
}

}  // namespace
}  // namespace myolex::e2e
