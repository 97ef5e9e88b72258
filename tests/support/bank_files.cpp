#include "support/bank_files.h"

#include <stdexcept>

#include "bank/writer.h"

namespace myolex::testing {

StoredRow QuestionRow(int number, int marked) {
  const std::string n = std::to_string(number);
  StoredRow row{"#" + n, "Question " + n + "?", "", "", "", "", ""};
  for (int k = 1; k <= 5; ++k) {
    row[static_cast<std::size_t>(k) + 1] =
        (k == marked ? "*  " : "") + std::string("Answer ") + std::to_string(k) + " of " + n;
  }
  return row;
}

void WriteBankFile(const std::string& path, const std::vector<StoredRow>& rows,
                   const BankNotes& notes) {
  if (const auto error = WriteBank(path, rows, notes)) {
    throw std::runtime_error("cannot write the bank " + path + ": " + *error);
  }
}

TempBank::TempBank(const std::vector<StoredRow>& rows, const BankNotes& notes)
    : path_(dir_ / "Anatomy.dat") {
  WriteBankFile(path_, rows, notes);
}

}  // namespace myolex::testing
