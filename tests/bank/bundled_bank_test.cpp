// The bundled bank: complete areas numbered without a gap, a clean check, spread answer
// positions, no repeated or near-repeated question.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "bank/csv.h"
#include "helpers.h"

namespace myolex {
namespace {

using testing::ReadFile;
using testing::RunTool;
using testing::TempDir;

// How many questions the bundled bank holds, and the first of those added to the general area
// after the first 304 (their answer positions are held to a tighter spread).
constexpr int kBundled = 1000;
constexpr int kFirstAdded = 305;

TEST(BundledBank, CheckReportsFullAreasWithoutGaps) {
  TempDir dir;
  ASSERT_EQ(RunTool(dir, "build '" MYOLEX_SOURCE_DIR "/data/questions.csv' -o Anatomy.dat").status,
            0);
  const auto run = RunTool(dir, "check Anatomy.dat");
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  const std::string general = "random (155-" + std::to_string(kBundled) +
                              "): " + std::to_string(kBundled - 154) + " questions; missing: none";
  const std::string lines[] = {"lower extremity (1-79): 79 questions; missing: none",
                               "upper extremity (80-154): 75 questions; missing: none", general};
  for (const std::string& line : lines) {
    EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
  }
}

// A question's text as a reader compares two: letters and digits only, in lower case.
std::string Folded(const std::string& text) {
  std::string folded;
  for (const unsigned char c : text) {
    if (std::isalnum(c)) folded += static_cast<char>(std::tolower(c));
  }
  return folded;
}

TEST(BundledBank, RowsAreNumberedInOrderWithSpreadKeysAndNoRepeatedText) {
  const auto parsed = ParseBankCsv(ReadFile(MYOLEX_SOURCE_DIR "/data/questions.csv"));
  ASSERT_TRUE(parsed.faults.empty()) << parsed.faults.front().what;
  const auto& rows = parsed.rows;
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kBundled));
  std::map<int, int> positions, addedPositions;
  std::map<std::string, std::string> seen;  // folded text -> the number that has it
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto& row = rows[i];
    const int number = QuestionNumber(row[0]);
    EXPECT_EQ(number, static_cast<int>(i) + 1) << row[0] << " out of order";
    for (int k = 1; k <= 5; ++k) {
      if (row[1 + k][0] != '*') continue;
      ++positions[k];
      if (number >= kFirstAdded) ++addedPositions[k];
    }
    const auto [at, fresh] = seen.emplace(Folded(row[1]), row[0]);
    EXPECT_TRUE(fresh) << row[0] << " repeats the text of " << at->second;
    for (const auto& field : row) EXPECT_NE(field.back(), ' ') << row[0] << " trailing blank";
  }
  const double added = kBundled - kFirstAdded + 1;
  for (int k = 1; k <= 5; ++k) {
    const double share = positions[k] / static_cast<double>(rows.size());
    EXPECT_GE(share, 0.15) << "position " << k;
    EXPECT_LE(share, 0.25) << "position " << k;
    EXPECT_GE(addedPositions[k] / added, 0.18) << "position " << k << " of the added questions";
    EXPECT_LE(addedPositions[k] / added, 0.22) << "position " << k << " of the added questions";
  }
}

TEST(BundledBank, EveryGeneralQuestionHasOneTopicOfTheCoverageTable) {
  const std::set<std::string> topics = {"Back and vertebral column",
                                        "Thorax",
                                        "Abdomen",
                                        "Pelvis and perineum",
                                        "Head and neck",
                                        "Cranial nerves",
                                        "Neuroanatomy",
                                        "Vessels and nerves of the limbs",
                                        "Joints and ligaments",
                                        "Surface anatomy",
                                        "Embryology",
                                        "General terms and bones"};
  std::istringstream lines(ReadFile(MYOLEX_SOURCE_DIR "/data/topics.tsv"));
  std::string line;
  ASSERT_TRUE(std::getline(lines, line));
  EXPECT_EQ(line, "number\ttopic");
  std::map<std::string, int> counts;
  int expected = 155;
  while (std::getline(lines, line)) {
    const auto tab = line.find('\t');
    ASSERT_NE(tab, std::string::npos) << line;
    EXPECT_EQ(line.substr(0, tab), "#" + std::to_string(expected)) << "out of order or missing";
    EXPECT_EQ(topics.count(line.substr(tab + 1)), 1u) << line;
    ++counts[line.substr(tab + 1)];
    ++expected;
  }
  EXPECT_EQ(expected, kBundled + 1) << "questions without a topic";
  // The area is balanced: no topic above a fifth of it, none below 25 questions.
  const int area = kBundled - 154;
  for (const std::string& topic : topics) {
    EXPECT_LE(counts[topic] * 5, area) << topic;
    EXPECT_GE(counts[topic], 25) << topic;
  }
}

}  // namespace
}  // namespace myolex
