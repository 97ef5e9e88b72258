// myolex-bank's build, check and export.
#include "commands.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "quiz/bank/csv.h"
#include "quiz/bank/store.h"

namespace myolex::bank {

namespace {

constexpr const char* kPrefix = "myolex-bank: ";

bool ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "read error";
    return false;
  }
  text = buffer.str();
  return true;
}

// The directory part of path ("." when it has none) and its file name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// A temporary file beside the target, removed unless Commit() renamed it onto the target.
class TempFile {
 public:
  explicit TempFile(const std::string& target) : target_(target) {
    const auto [dir, name] = SplitPath(target);
    std::string pattern = dir + "/." + name + ".XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    const int fd = mkstemp(buf.data());
    if (fd < 0) {
      error_ = std::strerror(errno);
      return;
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    path_ = buf.data();
  }
  ~TempFile() {
    if (!path_.empty()) unlink(path_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  bool ok() const { return !path_.empty(); }
  const std::string& path() const { return path_; }
  const std::string& error() const { return error_; }

  // Flushes the file to disk and renames it onto the target.
  bool Commit() {
    const int fd = open(path_.c_str(), O_RDONLY);
    if (fd >= 0) {
      fsync(fd);
      close(fd);
    }
    if (rename(path_.c_str(), target_.c_str()) != 0) {
      error_ = std::strerror(errno);
      return false;
    }
    path_.clear();
    return true;
  }

 private:
  std::string target_;
  std::string path_;
  std::string error_;
};

// Writes rows into the new database file path; on failure returns SQLite's message.
bool WriteDatabase(const std::string& path, const std::vector<StoredRow>& rows,
                   std::string& error) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_stmt* insert = nullptr;
  auto fail = [&] {
    error = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_finalize(insert);
    sqlite3_close(db);
    return false;
  };
  if (rc != SQLITE_OK) return fail();
  // No journal: the file is new and only renamed into place once complete.
  rc = sqlite3_exec(
      db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN;" MYOLEX_BANK_TABLE_SQL,
      nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail();
  rc = sqlite3_prepare_v2(db, "INSERT INTO AnatDat VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1,
                          &insert, nullptr);
  if (rc != SQLITE_OK) return fail();
  for (const StoredRow& row : rows) {
    for (int k = 0; k < 7; ++k) {
      const std::string& field = row[static_cast<std::size_t>(k)];
      sqlite3_bind_text(insert, k + 1, field.data(), static_cast<int>(field.size()), SQLITE_STATIC);
    }
    rc = sqlite3_step(insert);
    if (rc != SQLITE_DONE) return fail();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  insert = nullptr;
  rc = sqlite3_exec(db, MYOLEX_BANK_INDEX_SQL " COMMIT;", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail();
  rc = sqlite3_close(db);
  db = nullptr;
  if (rc != SQLITE_OK) return fail();
  return true;
}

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

}  // namespace

int Build(const std::string& csvPath, const std::string& outPath, std::ostream& out,
          std::ostream& err) {
  std::string text;
  std::string error;
  if (!ReadWholeFile(csvPath, text, error)) {
    err << kPrefix << csvPath << ": cannot be read (" << error << ")\n";
    return 1;
  }
  CsvCheck bank = ParseBankCsv(text);
  if (!bank.faults.empty()) {
    // The first faults say what is wrong; thousands more (a stray quote) would bury that.
    constexpr std::size_t kFaultsShown = 100;
    const std::size_t shown = std::min(bank.faults.size(), kFaultsShown);
    for (std::size_t k = 0; k < shown; ++k) {
      const BankFault& f = bank.faults[k];
      err << kPrefix << csvPath << ':' << f.where.line << ':' << f.where.column << ": " << f.what
          << '\n';
    }
    if (bank.faults.size() > shown) {
      const std::size_t more = bank.faults.size() - shown;
      err << kPrefix << csvPath << ": " << more << (more == 1 ? " more fault" : " more faults")
          << " not shown\n";
    }
    err << kPrefix << bank.faults.size() << (bank.faults.size() == 1 ? " fault" : " faults") << "; "
        << outPath << " not written\n";
    return 1;
  }
  // Rows go in by question number, so the table's order is the canonical order.
  std::stable_sort(bank.rows.begin(), bank.rows.end(), [](const StoredRow& a, const StoredRow& b) {
    return QuestionNumber(a[0]) < QuestionNumber(b[0]);
  });
  TempFile temp(outPath);
  if (!temp.ok()) {
    err << kPrefix << outPath << ": cannot be created (" << temp.error() << ")\n";
    return 1;
  }
  if (!WriteDatabase(temp.path(), bank.rows, error)) {
    err << kPrefix << outPath << ": cannot be written (" << error << ")\n";
    return 1;
  }
  if (!temp.Commit()) {
    err << kPrefix << outPath << ": cannot be written (" << temp.error() << ")\n";
    return 1;
  }
  out << outPath << ": " << bank.rows.size()
      << (bank.rows.size() == 1 ? " question\n" : " questions\n");
  if (bank.rows.empty()) {
    err << kPrefix << csvPath << ": warning: no questions, only the header\n";
  }
  // The random area reaches up to the number of questions, at least to 304 (as check counts).
  const int count = static_cast<int>(bank.rows.size());
  const int highestAsked = count > 303 ? count : 304;
  std::vector<int> neverAsked;
  for (const StoredRow& row : bank.rows) {
    if (QuestionNumber(row[0]) > highestAsked) neverAsked.push_back(QuestionNumber(row[0]));
  }
  if (!neverAsked.empty()) {
    err << kPrefix << csvPath << ": warning: in no area, never asked: " << NumberRanges(neverAsked)
        << '\n';
  }
  return 0;
}

int Check(const std::string& dbPath, std::ostream& out, std::ostream& err) {
  QuestionStore store;
  std::vector<StoredRow> rows;
  int count = 0;
  std::vector<bool> present(10000, false);
  try {
    store.Open(dbPath, "AnatDat");
    count = store.RecordCount();
    store.SelectIndex("Q");
    store.MoveFirst();
    rows = store.StoredRows();
    // Presence as the quiz sees it: a seek for each number an area can draw.
    for (int n = 1; n < 10000; ++n) {
      store.SeekEqual("#" + std::to_string(n));
      present[static_cast<std::size_t>(n)] = !store.EndOfTable();
    }
  } catch (const StoreError& e) {
    err << kPrefix << dbPath << ": " << e.what() << '\n';
    return 1;
  }

  std::size_t faults = 0;
  CheckBankRows(
      rows, [](std::size_t r) { return "in row " + std::to_string(r + 1); },
      [&](std::size_t r, const RowFault& f) {
        err << kPrefix << dbPath << ": row " << r + 1;
        if (!rows[r][0].empty()) err << " (" << VisibleText(rows[r][0]) << ')';
        if (f.column >= 0) err << ' ' << kColumnNames[static_cast<std::size_t>(f.column)];
        err << ": " << f.what << '\n';
        ++faults;
      });

  struct Area {
    const char* name;
    int low;
    int high;
  };
  const Area areas[] = {{"lower extremity", 1, 79},
                        {"upper extremity", 80, 154},
                        {"random", 155, count > 303 ? count : 304}};
  out << dbPath << ": " << count << (count == 1 ? " question\n" : " questions\n");
  std::vector<bool> inArea(10000, false);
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
  std::string outside;
  for (int k = 1; k < 10000; ++k) {
    if (present[static_cast<std::size_t>(k)] && !inArea[static_cast<std::size_t>(k)]) {
      outside += (outside.empty() ? "" : ", ") + std::to_string(k);
    }
  }
  if (!outside.empty()) out << "  in no area, never asked: " << outside << '\n';
  if (faults > 0) {
    err << kPrefix << dbPath << ": " << faults << (faults == 1 ? " fault\n" : " faults\n");
    return 1;
  }
  return 0;
}

int Export(const std::string& dbPath, const std::string& outPath, std::ostream& out,
           std::ostream& err) {
  std::vector<StoredRow> rows;
  try {
    QuestionStore store;
    store.Open(dbPath, "AnatDat");
    rows = store.StoredRows();
  } catch (const StoreError& e) {
    err << kPrefix << dbPath << ": " << e.what() << '\n';
    return 1;
  }
  const std::string csv = WriteBankCsv(std::move(rows));
  if (outPath.empty()) {
    out << csv;
    out.flush();
    return out ? 0 : 1;
  }
  TempFile temp(outPath);
  if (!temp.ok()) {
    err << kPrefix << outPath << ": cannot be created (" << temp.error() << ")\n";
    return 1;
  }
  {
    std::ofstream file(temp.path(), std::ios::binary | std::ios::trunc);
    file << csv;
    file.close();
    if (!file) {
      err << kPrefix << outPath << ": cannot be written\n";
      return 1;
    }
  }
  if (!temp.Commit()) {
    err << kPrefix << outPath << ": cannot be written (" << temp.error() << ")\n";
    return 1;
  }
  return 0;
}

}  // namespace myolex::bank
