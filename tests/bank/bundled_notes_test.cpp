// The bundled bank's teaching notes: every question has one, each fits its two rows, and none
// gives its question away by repeating it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "bank/csv.h"
#include "bank/note.h"
#include "helpers.h"
#include "text/cp437.h"

namespace myolex {
namespace {

// The byte goes in as unsigned char because std::tolower is undefined for negative values, which
// UTF-8 bytes above 127 would be where char is signed.
std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

TEST(BundledBank, EveryQuestionHasANoteThatFitsAndDoesNotRepeatTheQuestion) {
  const CsvCheck bank = ParseBankCsv(testing::ReadFile(MYOLEX_SOURCE_DIR "/data/questions.csv"));
  ASSERT_TRUE(bank.faults.empty()) << bank.faults.front().what;
  ASSERT_TRUE(bank.noteColumn) << "data/questions.csv has no NOTE column";
  // Failures are gathered over the whole bank, so one run names each question at fault; an empty
  // string means that check passed.
  std::string without, tooWide, tooLong, giveaway;  // the numbers at fault, each list
  for (const StoredRow& row : bank.rows) {
    const auto note = bank.notes.find(row[0]);
    if (note == bank.notes.end()) {
      without += " " + row[0];
      continue;
    }
    // Sizes are measured after conversion because CP437 takes one byte per character, while UTF-8
    // may take several.
    const std::string cp437 = Utf8ToCp437(note->second);
    if (cp437.size() > static_cast<std::size_t>(kNoteWidth)) tooWide += " " + row[0];
    if (WrapNote(cp437).size() > static_cast<std::size_t>(kNoteRows)) tooLong += " " + row[0];
    std::string question = row[1];
    // For text made only of these characters, find_last_not_of gives npos, npos + 1 wraps to 0 and
    // the whole string is erased. The empty test below is then needed, since find("") matches
    // every note.
    question.erase(question.find_last_not_of(" :?") + 1);
    if (!question.empty() && Lower(note->second).find(Lower(question)) != std::string::npos) {
      giveaway += " " + row[0];
    }
  }
  EXPECT_EQ(without, "") << "questions without a note";
  EXPECT_EQ(tooWide, "") << "notes over 160 characters";
  EXPECT_EQ(tooLong, "") << "notes that need a third row";
  EXPECT_EQ(giveaway, "") << "notes that hold their question's text";
}

}  // namespace
}  // namespace myolex
