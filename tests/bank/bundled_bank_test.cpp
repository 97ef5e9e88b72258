// The bundled bank: complete areas, a clean check, spread answer positions, no repeats.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "helpers.h"
#include "quiz/bank/csv.h"

namespace myolex {
namespace {

using testing::ReadFile;
using testing::RunTool;
using testing::TempDir;

TEST(BundledBank, CheckReportsFullAreasWithoutGaps) {
  TempDir dir;
  ASSERT_EQ(RunTool(dir, "build '" MYOLEX_SOURCE_DIR "/data/questions.csv' -o Anatomy.dat").status,
            0);
  const auto run = RunTool(dir, "check Anatomy.dat");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  for (const char* line : {"lower extremity (1-79): 79 questions; missing: none",
                           "upper extremity (80-154): 75 questions; missing: none",
                           "random (155-304): 150 questions; missing: none"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
}

TEST(BundledBank, CorrectPositionsAreSpreadAndTextsAreUnique) {
  const auto parsed = ParseBankCsv(ReadFile(MYOLEX_SOURCE_DIR "/data/questions.csv"));
  ASSERT_TRUE(parsed.faults.empty()) << parsed.faults.front().what;
  const auto& rows = parsed.rows;
  ASSERT_EQ(rows.size(), 304u);
  std::map<int, int> positions;
  std::set<std::string> questions;
  for (const auto& row : rows) {
    for (int k = 1; k <= 5; ++k) {
      if (row[1 + k][0] == '*') ++positions[k];
    }
    EXPECT_TRUE(questions.insert(row[1]).second) << row[0] << " repeats another's text";
    for (const auto& field : row) EXPECT_NE(field.back(), ' ') << row[0] << " trailing blank";
  }
  for (int k = 1; k <= 5; ++k) {
    const double share = positions[k] / static_cast<double>(rows.size());
    EXPECT_GE(share, 0.15) << "position " << k;
    EXPECT_LE(share, 0.25) << "position " << k;
  }
}

}  // namespace
}  // namespace myolex
