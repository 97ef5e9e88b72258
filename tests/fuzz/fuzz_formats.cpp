// Fuzzes the readers of GIFT, Aiken and Moodle XML (the first byte chooses one): any bytes are
// read without fault; every fault has a place; a question read again at its offset, as build
// reads it when it writes the bank, is the row the check accepted; and a bank read without a
// fault comes back the same through GIFT and through Moodle XML.
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string_view>

#include "bank/import.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

using Rows = std::map<int, std::pair<myolex::StoredRow, std::string>>;

// The rows of text in format by number, and whether it had a fault.
bool Read(std::string_view text, myolex::BankFormat format, Rows& rows) {
  bool faulty = false;
  myolex::ScanImportedBank(
      text, format, {},
      [&](myolex::BankFault&& f) {
        Require(f.where.line >= 1 && f.where.column >= 1 && !f.what.empty());
        faulty = true;
      },
      [&](myolex::StoredRow&& row, std::string&& note, const myolex::ImportedPlace& place) {
        const int number = myolex::QuestionNumber(row[0]);
        Require(number != 0 && myolex::CheckRow(row).empty());
        // From the views of its texts where it has them, and read again at its offset.
        myolex::ImportedPlace reread = place;
        reread.raw = false;
        for (const myolex::ImportedPlace& p : {place, reread}) {
          myolex::StoredRow again;
          std::string againNote;
          myolex::ImportedRowAt(text, format, p, number, false, again, againNote);
          Require(again == row && againNote == note);
        }
        rows[number] = {std::move(row), std::move(note)};
      });
  return !faulty;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const myolex::BankFormat formats[] = {myolex::BankFormat::kGift, myolex::BankFormat::kAiken,
                                        myolex::BankFormat::kMoodle};
  const myolex::BankFormat format = formats[data[0] % 3];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  Rows rows;
  if (!Read(text, format, rows) || rows.empty()) return 0;
  std::vector<myolex::StoredRow> bank;
  myolex::BankNotes notes;
  for (const auto& [number, entry] : rows) {
    bank.push_back(entry.first);
    if (!entry.second.empty()) notes[entry.first[0]] = entry.second;
  }
  // Texts with blanks at their ends do not survive GIFT, which trims them.
  bool edged = false;
  for (const myolex::StoredRow& row : bank) {
    for (std::size_t k = 1; k < row.size(); ++k)
      edged = edged || (!row[k].empty() && (row[k].front() == ' ' || row[k].back() == ' '));
  }
  for (const auto& [to, written] :
       {std::pair{myolex::BankFormat::kGift, myolex::WriteGift(bank, notes)},
        std::pair{myolex::BankFormat::kMoodle, myolex::WriteMoodle(bank, notes)}}) {
    if (to == myolex::BankFormat::kGift && edged) continue;
    Rows back;
    Require(Read(written, to, back));
    Require(back == rows);
  }
  return 0;
}
