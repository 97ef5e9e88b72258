// The bank writer's failures: each is reported, and no file is left that a quiz could open.
#include "quiz/bank/writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "helpers.h"

namespace myolex {
namespace {

using testing::TempDir;

TEST(BankWriter, FailuresAreReportedAndWriteNothing) {
  TempDir dir;
  const StoredRow one = {"#1", "q", "*a", "b", "c", "d", "e"};
  struct Case {
    const char* what;
    std::string path;
    std::vector<StoredRow> rows;
    const char* message;
  };
  const Case cases[] = {
      {"two rows with one number", dir / "twice.dat", {one, one}, "UNIQUE constraint failed"},
      {"a folder that is not there", dir / "none/Anatomy.dat", {one}, "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto error = WriteBank(c.path, c.rows);
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find(c.message), std::string::npos) << *error;
    EXPECT_FALSE(std::filesystem::exists(c.path));
  }
  std::string message;
  EXPECT_FALSE(BankImage({one, one}, message).has_value());
  EXPECT_NE(message.find("UNIQUE constraint failed"), std::string::npos) << message;
}

}  // namespace
}  // namespace myolex
