#include "support/bank_files.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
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

TempBank::TempBank(const std::vector<StoredRow>& rows, const BankNotes& notes) {
  static std::atomic<int> serial{0};
  path_ = (std::filesystem::temp_directory_path() /
           ("myolex_bank_" + std::to_string(::getpid()) + "_" + std::to_string(serial++) + ".dat"))
              .string();
  WriteBankFile(path_, rows, notes);
}

TempBank::~TempBank() {
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

}  // namespace myolex::testing
