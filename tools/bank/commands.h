// The commands of myolex-bank. Each writes its reports and warnings as it goes, and returns
// what stopped it (its last message and the exit status) as its Result.
#pragma once

#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bank/csv.h"
#include "bank/format.h"
#include "bank/import.h"
#include "files.h"
#include "result.h"

namespace myolex::bank {

// How many of a CSV's faults are listed; a count stands for the rest, which (a stray quote)
// would bury what is wrong.
inline constexpr std::size_t kFaultsShown = 100;

// How a bank's text is read: its format (else told by its content), the one area of all its
// questions (else their categories'), and whether typographic characters are made plain.
struct ReadOptions {
  std::optional<BankFormat> from;
  std::optional<BankArea> area;
  bool plainPunctuation = false;
};

// Builds the question database outPath from the bank inPath in CSV, GIFT, Aiken or Moodle XML
// (through a temporary file that is renamed on success; on a fault nothing is left behind and an
// existing outPath stays as it was).
Result<> Build(const std::string& inPath, const std::string& outPath, const ReadOptions& options,
               std::ostream& out, std::ostream& err);
// Opens dbPath as the quiz does, checks every stored row and reports the areas' questions.
Result<> Check(const std::string& dbPath, std::ostream& out, std::ostream& err);
// Checks the bank inPath ("-": standard input) in any of its formats as build does, writing
// nothing, and reports the areas' questions as check does.
Result<> CheckText(const std::string& inPath, const ReadOptions& options, std::ostream& out,
                   std::ostream& err);
// Reads inPath ("-": standard input) for build or check: its text, or a fault when it cannot be
// read or is a spreadsheet's own file (one line that says how to save it as CSV).
Result<std::string> ReadBankText(const std::string& inPath);
// The faults of a bank's text listed as build and check list them: the first kFaultsShown, then
// how many more. Collects them one at a time.
class FaultList {
 public:
  void Add(BankFault&& f) {
    if (shown_.size() < kFaultsShown) shown_.push_back(std::move(f));
    ++total_;
  }
  std::size_t total() const { return total_; }
  const std::vector<BankFault>& shown() const { return shown_; }

 private:
  std::vector<BankFault> shown_;
  std::size_t total_ = 0;
};
// After a build: the number of questions written, the warnings of a bank without questions or
// with numbers no area asks (numbered is indexed by question number), and the replacements of
// plain punctuation when they were asked for.
void ReportBuilt(const std::string& inPath, const std::string& outPath, std::size_t count,
                 const std::vector<bool>& numbered, const PlainCounts* plain, std::ostream& out,
                 std::ostream& err);
// The line that says what plain punctuation replaced.
void ReportPlain(const PlainCounts& plain, std::ostream& out);
// Builds outPath from a bank in GIFT, Aiken or Moodle XML (text, read from inPath).
Result<> BuildImported(const std::string& inPath, const std::string& outPath, std::string_view text,
                       BankFormat format, const ReadOptions& options, OutputTarget& target,
                       std::ostream& out, std::ostream& err);
// Writes a starting bank to outPath, or to out when outPath is empty: the header and one
// example question of each test area, its correct answer marked.
Result<> Template(const std::string& outPath, std::ostream& out);
// Writes name's question count and, for each test area, its questions and the numbers missing;
// present is indexed by question number, at least up to the highest an area can draw.
void ReportAreas(const std::string& name, int count, const std::vector<bool>& present,
                 std::ostream& out);

// Writes how many of the count questions have a note (the line after the areas).
void ReportNotes(std::size_t noted, int count, std::ostream& out);

// Lists shown (the first faults of csvPath, at most kFaultsShown) with their lines and columns,
// then how many more of all `total` there are.
void ListCsvFaults(const std::string& csvPath, const std::vector<BankFault>& shown,
                   std::size_t total, std::ostream& err);

// Plans target for outPath, which must not be inputPath (command names the usage fault).
Result<> PlanOutput(OutputTarget& target, const char* command, const std::string& outPath,
                    const std::string& inputPath);
// Writes text through target, planned for outPath, or to out when outPath is empty.
Result<> SendOutput(OutputTarget& target, const std::string& outPath, std::string_view text,
                    std::ostream& out);

// How export writes: the format, and for CSV a byte-order mark (which spreadsheets take for
// UTF-8 without asking).
struct ExportOptions {
  BankFormat to = BankFormat::kCsv;
  bool bom = false;
};

// Writes the bank of dbPath in a format (canonical CSV by default) to outPath, or to out when
// outPath is empty.
Result<> Export(const std::string& dbPath, const std::string& outPath, const ExportOptions& options,
                std::ostream& out, std::ostream& err);
// The text of rows and notes in options' format, with what that format cannot hold said on err.
std::string ExportText(const std::string& dbPath, std::vector<StoredRow> rows,
                       const BankNotes& notes, const ExportOptions& options, std::ostream& err);

}  // namespace myolex::bank
