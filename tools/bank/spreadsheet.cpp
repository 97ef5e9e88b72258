// myolex-bank's check of a bank's text (in any of its formats) and the template.
#include <algorithm>
#include <string_view>
#include <vector>

#include "bank/csv.h"
#include "bank/format.h"
#include "bank/import.h"
#include "commands.h"
#include "files.h"

namespace myolex::bank {

namespace {

// The starting bank: the header with the NOTE column and one question of each area (1-79 lower
// extremity, 80-154 upper extremity, 155 and up random), the correct answer starting with "*",
// the first with a teaching note.
constexpr std::string_view kTemplate =
    "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,NOTE\n"
    "#1,The ORIGIN of the Sartorius is:,*Anterior superior iliac spine,Anterior inferior iliac "
    "spine,Pubic tubercle,Ischial tuberosity,Iliac crest,\"The longest muscle of the body, it "
    "crosses the hip and the knee; study mode shows this note after the answer.\"\n"
    "#80,The INSERTION of the Deltoid is:,Greater tubercle of humerus,*Deltoid tuberosity of "
    "humerus,Lesser tubercle of humerus,Coracoid process of scapula,Crest of lesser tubercle,\n"
    "#155,Which nerve supplies the Deltoid?,Radial nerve,Ulnar nerve,Median nerve,*Axillary "
    "nerve,\"Musculocutaneous nerve, lateral cord\",\n";

}  // namespace

// Checks the bank at inPath and writes nothing to it. Either branch below fills the same tallies
// (faults, count, noted, present), so the reporting after them does not depend on the format. One
// or more faults end the run with the list on err and no report on out.
Result<> CheckText(const std::string& inPath, const ReadOptions& options, std::ostream& out,
                   std::ostream& err) {
  const Result<std::string> read = ReadBankText(inPath);
  // The Fault converts to a Result<> and keeps its own status and message.
  if (!read) return read.fault();
  const std::string& text = *read;
  // A format given in the options wins; the text is examined only when there is none.
  const BankFormat format = options.from ? *options.from : DetectFormat(text);
  PlainCounts plain;
  // The pointer doubles as the switch: null means plain punctuation was not asked for, and the
  // same test decides at the end whether to report it.
  PlainCounts* const counts = options.plainPunctuation ? &plain : nullptr;
  FaultList faults;
  int count = 0;
  std::size_t noted = 0;
  bool notes = false;  // a note column, or a format with notes: report them
  // Indexed directly by question number, so 10000 entries cover 0 to 9999.
  std::vector<bool> present(10000, false);
  if (format == BankFormat::kCsv) {
    CsvCheck bank = ParseBankCsv(text, counts);
    for (BankFault& f : bank.faults) faults.Add(std::move(f));
    count = static_cast<int>(bank.rows.size());
    for (const StoredRow& row : bank.rows)
      present[static_cast<std::size_t>(QuestionNumber(row[0]))] = true;
    noted = bank.notes.size();
    notes = bank.noteColumn;
  } else {
    ImportOptions how;
    how.area = options.area;
    how.plain = counts;
    // Rows arrive one at a time and are only tallied, not kept; the CSV branch above holds the
    // whole parsed bank instead.
    ScanImportedBank(
        text, format, how, [&](BankFault&& f) { faults.Add(std::move(f)); },
        [&](StoredRow&& row, std::string&& note, const ImportedPlace&) {
          ++count;
          present[static_cast<std::size_t>(QuestionNumber(row[0]))] = true;
          noted += note.empty() ? 0 : 1;
        });
    notes = format != BankFormat::kAiken;
  }
  if (faults.total() > 0) {
    ListCsvFaults(inPath, faults.shown(), faults.total(), err);
    // One fault gives "PATH: 1 fault", three give "PATH: 3 faults", both with status kDataFaults.
    return DataFault(inPath + ": " + std::to_string(faults.total()) +
                     (faults.total() == 1 ? " fault" : " faults"));
  }
  // Makes count itself a valid index: 12000 questions need 12001 entries.
  if (count > 9999) present.resize(static_cast<std::size_t>(count) + 1, false);
  ReportAreas(inPath, count, present, out);
  if (notes) ReportNotes(noted, count, out);
  if (counts != nullptr) ReportPlain(plain, out);
  return {};
}

Result<> Template(const std::string& outPath, std::ostream& out) {
  OutputTarget target;
  if (!outPath.empty()) {
    // An empty outPath skips the planning and leaves target as constructed; a failed plan returns
    // before the template is sent.
    if (Result<> planned = PlanOutput(target, "template", outPath, ""); !planned) return planned;
  }
  return SendOutput(target, outPath, kTemplate, out);
}

}  // namespace myolex::bank
