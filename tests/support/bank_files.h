// Question banks made for a test or a benchmark, written with the bank library's writer.
#pragma once

#include <string>
#include <vector>

#include "bank/store.h"
#include "support/temp_dir.h"

namespace myolex::testing {

// Question number n: "#n", "Question n?", and "Answer k of n" for k = 1..5, the answer `marked`
// (1-5; 0 for none) carrying the "*" mark.
StoredRow QuestionRow(int number, int marked);

// A bank file of rows, Anatomy.dat in a fresh temporary directory, removed with whatever was
// made beside it when this goes. Throws std::runtime_error when the file cannot be written.
class TempBank {
 public:
  explicit TempBank(const std::vector<StoredRow>& rows, const BankNotes& notes = {});
  TempBank(const TempBank&) = delete;
  TempBank& operator=(const TempBank&) = delete;

  const std::string& path() const { return path_; }

 private:
  TempDir dir_;
  std::string path_;
};

// Writes rows and their notes to path through the bank writer; throws std::runtime_error on
// failure.
void WriteBankFile(const std::string& path, const std::vector<StoredRow>& rows,
                   const BankNotes& notes = {});

}  // namespace myolex::testing
