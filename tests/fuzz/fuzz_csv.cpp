// Fuzzes the bank CSV reader: any bytes are read without fault, and a bank the reader accepts
// comes back unchanged through the canonical writer.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "bank/csv.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void SortByNumber(std::vector<myolex::StoredRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const myolex::StoredRow& a, const myolex::StoredRow& b) {
    return myolex::QuestionNumber(a[0]) < myolex::QuestionNumber(b[0]);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  myolex::CsvCheck bank = myolex::ParseBankCsv(text);
  for (std::size_t k = 0; k < bank.faults.size(); ++k) {
    const myolex::BankFault& f = bank.faults[k];
    Require(f.where.line >= 1 && f.where.column >= 1 && !f.what.empty());
    // Read one record at a time, the faults still come in file order.
    if (k > 0) {
      const myolex::CsvPosition& p = bank.faults[k - 1].where;
      Require(p.line < f.where.line || (p.line == f.where.line && p.column <= f.where.column));
    }
  }
  if (!bank.faults.empty()) return 0;

  // An accepted bank: every row checks clean, numbers are unique, and it survives a round trip.
  for (const myolex::StoredRow& row : bank.rows) {
    Require(myolex::CheckRow(row).empty());
    Require(myolex::QuestionNumber(row[0]) != 0);
  }
  for (const auto& [qnum, note] : bank.notes) Require(myolex::CheckNote(note).empty());
  const std::string canonical = myolex::WriteBankCsv(bank.rows, bank.notes);
  myolex::CsvCheck again = myolex::ParseBankCsv(canonical);
  Require(again.faults.empty());
  SortByNumber(bank.rows);
  Require(again.rows == bank.rows);
  Require(again.notes == bank.notes);
  Require(myolex::WriteBankCsv(again.rows, again.notes) == canonical);
  return 0;
}
