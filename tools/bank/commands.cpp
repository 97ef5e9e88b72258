// myolex-bank's build, check and export.
#include "commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include "bank/csv.h"
#include "bank/store.h"
#include "bank/writer.h"
#include "files.h"
#include "text/visible.h"

namespace myolex::bank {

namespace {

constexpr const char* kPrefix = "myolex-bank: ";

// "5-79, 81, 90-92" for the numbers low..high missing from present (indexed by number).
std::string MissingText(const std::vector<bool>& present, int low, int high) {
  std::string text;
  for (int n = low; n <= high; ++n) {
    if (present[static_cast<std::size_t>(n)]) continue;
    int end = n;
    while (end + 1 <= high && !present[static_cast<std::size_t>(end + 1)]) ++end;
    if (!text.empty()) text += ", ";
    text += std::to_string(n);
    if (end > n) text += "-" + std::to_string(end);
    n = end;
  }
  return text.empty() ? "none" : text;
}

// Lists the faults of the stored rows under dbPath, counted on from faults (only the first
// kFaultsShown of all are shown), and returns the count with them.
std::size_t ListRowFaults(const std::string& dbPath, const std::vector<StoredRow>& rows,
                          std::size_t faults, std::ostream& err) {
  CheckBankRows(
      rows, [](std::size_t r) { return "in row " + std::to_string(r + 1); },
      [&](std::size_t r, const RowFault& f) {
        if (++faults > kFaultsShown) return;
        err << kPrefix << dbPath << ": row " << r + 1;
        if (!rows[r][0].empty()) err << " (" << VisibleText(rows[r][0]) << ')';
        if (f.column >= 0) err << ' ' << kColumnNames[static_cast<std::size_t>(f.column)];
        err << ": " << f.what << '\n';
      });
  return faults;
}

// As ListRowFaults, for the stored notes (in the order of their QNUMs); lost holds the QNUMs
// that no question has (sorted), which are faults too when lostAreFaults.
std::size_t ListNoteFaults(const std::string& dbPath, const BankNotes& notes,
                           const std::vector<std::string>& lost, bool lostAreFaults,
                           std::size_t faults, std::ostream& err) {
  for (const auto& [qnum, note] : notes) {
    const bool asked = !std::binary_search(lost.begin(), lost.end(), qnum);
    if (!asked && !lostAreFaults) continue;
    std::vector<RowFault> noteFaults = CheckNote(note);
    if (!asked) noteFaults.insert(noteFaults.begin(), {-1, 0, "no question has this QNUM"});
    for (const RowFault& f : noteFaults) {
      if (++faults > kFaultsShown) continue;
      err << kPrefix << dbPath << ": note of " << VisibleText(qnum) << ": " << f.what << '\n';
    }
  }
  return faults;
}

// The line that counts the faults not shown, if there are any.
void ListFaultsNotShown(const std::string& dbPath, std::size_t faults, std::ostream& err) {
  if (faults <= kFaultsShown) return;
  const std::size_t more = faults - kFaultsShown;
  err << kPrefix << dbPath << ": " << more << (more == 1 ? " more fault" : " more faults")
      << " not shown\n";
}

// Warns of each exported cell (the first kFaultsShown of them, a count for the rest) that a
// spreadsheet would run as a formula: export writes it as it is, so that it builds back the same.
void WarnOfFormulas(const std::string& dbPath, const std::vector<StoredRow>& rows,
                    const BankNotes& notes, const std::vector<std::string>& lost,
                    std::ostream& err) {
  std::size_t cells = 0;
  const auto warn = [&](const std::string& where, std::string_view cell) {
    if (!RunsAsFormula(cell) || ++cells > kFaultsShown) return;
    err << kPrefix << dbPath << ": warning: " << where << " begins with \""
        << VisibleText(cell.substr(0, 1)) << "\", which a spreadsheet runs as a formula\n";
  };
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string row = "row " + std::to_string(r + 1) +
                            (rows[r][0].empty() ? "" : " (" + VisibleText(rows[r][0]) + ")");
    for (std::size_t k = 0; k < rows[r].size(); ++k)
      warn(row + " " + std::string(kColumnNames[k]), rows[r][k]);
  }
  for (const auto& [qnum, note] : notes) {
    if (!std::binary_search(lost.begin(), lost.end(), qnum))
      warn("the note of " + VisibleText(qnum), note);
  }
  if (cells > kFaultsShown) {
    const std::size_t more = cells - kFaultsShown;
    err << kPrefix << dbPath << ": warning: " << more << (more == 1 ? " more cell" : " more cells")
        << " like them not shown\n";
  }
}

}  // namespace

Result<> PlanOutput(OutputTarget& target, const char* command, const std::string& outPath,
                    const std::string& inputPath) {
  Result<> planned = target.Plan(outPath, inputPath);
  if (!planned && planned.fault().status == ToolStatus::kUsage) {
    return Prefixed(std::string(command) + ": ", planned);
  }
  return planned;
}

Result<> SendOutput(OutputTarget& target, const std::string& outPath, std::string_view text,
                    std::ostream& out) {
  if (outPath.empty()) {
    out << text;  // a failed write is reported where standard output is finished
    return {};
  }
  if (Result<> wrote = target.Write(text); !wrote) return Prefixed(outPath + ": ", wrote);
  return {};
}

void ListCsvFaults(const std::string& csvPath, const std::vector<BankFault>& shown,
                   std::size_t total, std::ostream& err) {
  for (const BankFault& f : shown) {
    err << kPrefix << csvPath << ':' << f.where.line << ':' << f.where.column << ": " << f.what
        << '\n';
  }
  if (total > shown.size()) {
    const std::size_t more = total - shown.size();
    err << kPrefix << csvPath << ": " << more << (more == 1 ? " more fault" : " more faults")
        << " not shown\n";
  }
}

void ReportAreas(const std::string& name, int count, const std::vector<bool>& present,
                 std::ostream& out) {
  struct Area {
    const char* name;
    int low;
    int high;
  };
  const Area areas[] = {{"lower extremity", 1, 79},
                        {"upper extremity", 80, 154},
                        {"random", 155, count > 303 ? count : 304}};
  out << name << ": " << count << (count == 1 ? " question\n" : " questions\n");
  std::vector<bool> inArea(present.size(), false);
  for (const Area& a : areas) {
    int n = 0;
    for (int k = a.low; k <= a.high; ++k) {
      n += present[static_cast<std::size_t>(k)] ? 1 : 0;
      inArea[static_cast<std::size_t>(k)] = true;
    }
    out << "  " << a.name << " (" << a.low << '-' << a.high << "): " << n
        << (n == 1 ? " question" : " questions")
        << "; missing: " << MissingText(present, a.low, a.high) << '\n';
  }
  std::vector<int> outside;
  for (std::size_t k = 1; k < present.size(); ++k) {
    if (present[k] && !inArea[k]) outside.push_back(static_cast<int>(k));
  }
  if (!outside.empty()) out << "  in no area, never asked: " << NumberRanges(outside) << '\n';
}

void ReportNotes(std::size_t noted, int count, std::ostream& out) {
  out << "  notes: " << noted << " of " << count << (count == 1 ? " question\n" : " questions\n");
}

Result<std::string> ReadBankText(const std::string& inPath) {
  Result<std::string> text = ReadInput(inPath);
  if (!text) return Prefixed(inPath + ": ", text);
  if (const auto fault = SpreadsheetFileFault(*text)) return DataFault(inPath + ": " + *fault);
  return text;
}

void ReportPlain(const PlainCounts& plain, std::ostream& out) {
  const std::string text = plain.Text();
  out << "  plain punctuation: " << (text.empty() ? "nothing to replace" : text) << '\n';
}

void ReportBuilt(const std::string& inPath, const std::string& outPath, std::size_t count,
                 const std::vector<bool>& numbered, const PlainCounts* plain, std::ostream& out,
                 std::ostream& err) {
  out << outPath << ": " << count << (count == 1 ? " question\n" : " questions\n");
  if (plain != nullptr) ReportPlain(*plain, out);
  if (count == 0) {
    err << kPrefix << inPath << ": warning: no questions, only the header\n";
  }
  // The random area reaches up to the number of questions, at least to 304 (as check counts).
  const std::size_t highestAsked = count > 303 ? count : 304;
  std::vector<int> neverAsked;
  for (std::size_t n = highestAsked + 1; n < numbered.size(); ++n) {
    if (numbered[n]) neverAsked.push_back(static_cast<int>(n));
  }
  if (!neverAsked.empty()) {
    err << kPrefix << inPath << ": warning: in no area, never asked: " << NumberRanges(neverAsked)
        << '\n';
  }
}

Result<> Build(const std::string& inPath, const std::string& outPath, const ReadOptions& options,
               std::ostream& out, std::ostream& err) {
  OutputTarget target;
  if (Result<> planned = PlanOutput(target, "build", outPath, inPath); !planned) return planned;
  Result<std::string> read = ReadBankText(inPath);
  if (!read) return read.fault();
  const std::string& text = *read;
  const BankFormat format = options.from ? *options.from : DetectFormat(text);
  if (format != BankFormat::kCsv) {
    return BuildImported(inPath, outPath, text, format, options, target, out, err);
  }
  // One pass reads and checks every row, keeping where each number's row starts and the first
  // faults. While the rows come in number order (as export writes them) and without a fault,
  // each goes into the new file as it is read, so the text is read once. A row out of order
  // ends that: the file is begun again and the rows are read again, by number, from where each
  // one starts. A fault means no file. A device or a FIFO is only opened once the text has no
  // fault, as its open may wait for a reader, so there the rows are always read twice.
  constexpr std::size_t kNone = std::string::npos;
  FaultList faults;
  std::vector<std::size_t> rowStart(10000, kNone);  // by question number
  std::size_t count = 0;
  PlainCounts plain;
  const auto scan = [&](BankWriter* writer) {
    int last = 0;  // the number of the row written last
    ScanBankCsv(
        text, [&](BankFault&& f) { faults.Add(std::move(f)); },
        [&](StoredRow&& row, const CsvRecord& record) {
          ++count;
          const int n = QuestionNumber(row[0]);
          if (n != 0 && rowStart[static_cast<std::size_t>(n)] == kNone) {
            rowStart[static_cast<std::size_t>(n)] = record.fields.front().rawBegin;
          }
          if (writer == nullptr || faults.total() > 0) return;
          if (n <= last) {
            writer = nullptr;  // out of order: read again by number
            return;
          }
          last = n;
          writer->Add(row, NoteOf(record));
        },
        options.plainPunctuation ? &plain : nullptr);
    return writer != nullptr;
  };
  // Rows go in by question number, so the table's order is the canonical order.
  const auto writeByNumber = [&](BankWriter& writer) {
    CsvRecord record;
    std::vector<BankFault> none;  // the rows were read once already, without a fault
    StoredRow row;
    for (const std::size_t start : rowStart) {
      if (start == kNone) continue;
      CsvReader reader(text, start, {});
      reader.Next(record, none);
      if (options.plainPunctuation) {
        for (CsvField& field : record.fields) MakePlain(field.text);
      }
      for (std::size_t k = 0; k < row.size(); ++k) row[k] = std::move(record.fields[k].text);
      if (!writer.Add(row, NoteOf(record))) break;
    }
  };
  const bool straight = target.Straight();
  if (straight) scan(nullptr);
  Result<> written;
  if (faults.total() == 0) {
    written = target.WriteFile([&](const std::string& path) -> Result<> {
      std::optional<BankWriter> writer(std::in_place, path);
      const bool inOrder = !straight && scan(&*writer);
      if (faults.total() > 0) return DataFault("");  // listed below, and nothing written
      if (!inOrder) {
        if (!straight) {
          // Begun again in an empty file: the rows written so far are gone.
          writer.reset();
          const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
          if (fd < 0) return DataFault(std::strerror(errno));
          close(fd);
          writer.emplace(path);
        }
        writeByNumber(*writer);
      }
      if (writer->error().empty() && writer->Finish()) return {};
      return DataFault(writer->error());
    });
  }
  if (faults.total() > 0) {
    ListCsvFaults(inPath, faults.shown(), faults.total(), err);
    return DataFault(std::to_string(faults.total()) + (faults.total() == 1 ? " fault" : " faults") +
                     "; " + outPath + " not written");
  }
  if (!written) return Prefixed(outPath + ": ", written);
  std::vector<bool> numbered(rowStart.size());
  for (std::size_t n = 0; n < rowStart.size(); ++n) numbered[n] = rowStart[n] != kNone;
  ReportBuilt(inPath, outPath, count, numbered, options.plainPunctuation ? &plain : nullptr, out,
              err);
  return {};
}

Result<> Check(const std::string& dbPath, std::ostream& out, std::ostream& err) {
  QuestionStore store;
  std::vector<StoredRow> rows;
  BankNotes notes;
  std::optional<std::string> notesFault;  // the table "Notes" is no table of notes
  int count = 0;
  // Indexed by number, up to the highest an area can draw (the random area reaches the count).
  std::vector<bool> present;
  try {
    store.Open(dbPath, "AnatDat");
    count = store.RecordCount();
    store.SelectIndex("Q");
    store.MoveFirst();
    rows = store.StoredRows();
    try {
      notes = store.StoredNotes();
    } catch (const StoreError& e) {
      notesFault =
          e.what();  // the quiz shows no notes then; its questions are checked all the same
    }
    // Presence as the quiz sees it: a seek for each number an area can draw.
    present.assign(static_cast<std::size_t>(std::max(count, 9999)) + 1, false);
    for (int n = 1; n < static_cast<int>(present.size()); ++n) {
      store.SeekEqual("#" + std::to_string(n));
      present[static_cast<std::size_t>(n)] = !store.EndOfTable();
    }
  } catch (const StoreError& e) {
    return DataFault(dbPath + ": " + e.what());
  }

  // As build does: the first faults say what is wrong, a count stands for the rest.
  std::size_t faults = ListRowFaults(dbPath, rows, 0, err);
  if (notesFault) {
    if (++faults <= kFaultsShown) err << kPrefix << dbPath << ": " << *notesFault << '\n';
  }
  const std::vector<std::string> lost = NotesWithoutQuestion(rows, notes);
  const std::size_t noted = notes.size() - lost.size();
  faults = ListNoteFaults(dbPath, notes, lost, true, faults, err);

  ReportAreas(dbPath, count, present, out);
  if (!notes.empty()) ReportNotes(noted, count, out);
  ListFaultsNotShown(dbPath, faults, err);
  if (faults > 0) {
    return DataFault(dbPath + ": " + std::to_string(faults) + (faults == 1 ? " fault" : " faults"));
  }
  return {};
}

Result<> Export(const std::string& dbPath, const std::string& outPath, const ExportOptions& options,
                std::ostream& out, std::ostream& err) {
  OutputTarget target;
  if (!outPath.empty()) {
    if (Result<> planned = PlanOutput(target, "export", outPath, dbPath); !planned) return planned;
  }
  std::vector<StoredRow> rows;
  BankNotes notes;
  try {
    QuestionStore store;
    store.Open(dbPath, "AnatDat");
    rows = store.StoredRows();
    notes = store.StoredNotes();
  } catch (const StoreError& e) {
    return DataFault(dbPath + ": " + e.what());
  }
  const std::vector<std::string> lost = NotesWithoutQuestion(rows, notes);
  for (const std::string& qnum : lost) {
    err << kPrefix << dbPath << ": warning: the note of " << VisibleText(qnum)
        << ", which no question has, is not exported\n";
  }
  // Cells a spreadsheet would run as formulas matter only in CSV.
  if (options.to == BankFormat::kCsv) WarnOfFormulas(dbPath, rows, notes, lost, err);
  // The bank goes out as it is stored, faults and all (to be mended in the spreadsheet), but
  // what check and build refuse is no success.
  std::size_t faults = ListRowFaults(dbPath, rows, 0, err);
  faults = ListNoteFaults(dbPath, notes, lost, false, faults, err);
  ListFaultsNotShown(dbPath, faults, err);
  if (Result<> sent = SendOutput(target, outPath,
                                 ExportText(dbPath, std::move(rows), notes, options, err), out);
      !sent) {
    return sent;
  }
  if (faults > 0) {
    return DataFault(dbPath + ": " + std::to_string(faults) + (faults == 1 ? " fault" : " faults") +
                     "; exported as stored, but check and build refuse it");
  }
  return {};
}

}  // namespace myolex::bank
