// myolex-bank's commands on banks in GIFT, Aiken and Moodle XML: build, and export in any format.
#include <algorithm>

#include "bank/writer.h"
#include "commands.h"

namespace myolex::bank {

namespace {

constexpr const char* kPrefix = "myolex-bank: ";

bool BlankAtAnEnd(std::string_view s) {
  return !s.empty() && (s.front() == ' ' || s.back() == ' ');
}

}  // namespace

Result<> BuildImported(const std::string& inPath, const std::string& outPath, std::string_view text,
                       BankFormat format, const ReadOptions& options, OutputTarget& target,
                       std::ostream& out, std::ostream& err) {
  // One pass reads and checks every question, keeping where each number's question starts (and
  // views of its texts where they stand in the file as they are); the questions are read again,
  // or taken from those views, by number, as they go into the database.
  constexpr std::size_t kNone = std::string::npos;
  FaultList faults;
  std::vector<ImportedPlace> start(10000);  // by question number (offset kNone: none)
  for (ImportedPlace& p : start) p.offset = kNone;
  std::size_t count = 0;
  PlainCounts plain;
  ImportOptions how;
  how.area = options.area;
  how.plain = options.plainPunctuation ? &plain : nullptr;
  ScanImportedBank(
      text, format, how, [&](BankFault&& f) { faults.Add(std::move(f)); },
      [&](StoredRow&& row, std::string&&, const ImportedPlace& place) {
        ++count;
        start[static_cast<std::size_t>(QuestionNumber(row[0]))] = place;
      });
  if (faults.total() > 0) {
    ListCsvFaults(inPath, faults.shown(), faults.total(), err);
    return DataFault(std::to_string(faults.total()) + (faults.total() == 1 ? " fault" : " faults") +
                     "; " + outPath + " not written");
  }
  const Result<> written = target.WriteFile([&](const std::string& path) -> Result<> {
    BankWriter writer(path);
    StoredRow row;
    std::string note;
    for (std::size_t n = 1; n < start.size(); ++n) {
      if (start[n].offset == kNone) continue;
      ImportedRowAt(text, format, start[n], static_cast<int>(n), options.plainPunctuation, row,
                    note);
      if (!writer.Add(row, note)) break;
    }
    if (writer.error().empty() && writer.Finish()) return {};
    return DataFault(writer.error());
  });
  if (!written) return Prefixed(outPath + ": ", written);
  std::vector<bool> numbered(start.size());
  for (std::size_t n = 0; n < start.size(); ++n) numbered[n] = start[n].offset != kNone;
  ReportBuilt(inPath, outPath, count, numbered, how.plain, out, err);
  return {};
}

std::string ExportText(const std::string& dbPath, std::vector<StoredRow> rows,
                       const BankNotes& notes, const ExportOptions& options, std::ostream& err) {
  if (options.to == BankFormat::kCsv) {
    return (options.bom ? "\xEF\xBB\xBF" : "") + WriteBankCsv(std::move(rows), notes);
  }
  // Rows the quiz would never take from its own database keep nothing of their edges in
  // formats that trim their texts.
  if (options.to != BankFormat::kMoodle) {
    std::vector<std::string> edged;
    for (const StoredRow& row : rows) {
      if (std::any_of(row.begin() + 1, row.end(), BlankAtAnEnd)) edged.push_back(row[0]);
    }
    if (!edged.empty()) {
      err << kPrefix << dbPath << ": warning: " << FormatTitle(options.to)
          << " drops the blanks at the ends of a text, as in " << VisibleText(edged.front())
          << (edged.size() > 1 ? " and " + std::to_string(edged.size() - 1) + " more" : "") << '\n';
    }
  }
  switch (options.to) {
    case BankFormat::kGift:
      return WriteGift(std::move(rows), notes);
    case BankFormat::kMoodle:
      return WriteMoodle(std::move(rows), notes);
    case BankFormat::kAiken:
      if (!notes.empty()) {
        err << kPrefix << dbPath << ": warning: Aiken has no place for teaching notes; the "
            << notes.size() << (notes.size() == 1 ? " note is" : " notes are")
            << " not exported (GIFT and Moodle XML keep them)\n";
      }
      return WriteAiken(std::move(rows));
    case BankFormat::kCsv:
      break;
  }
  return {};
}

}  // namespace myolex::bank
