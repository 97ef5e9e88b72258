// Helpers of the bank tests: temporary directories, files, hand-made databases, the tool.
#pragma once

#include <sqlite3.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bank/store.h"
#include "support/bank_files.h"
#include "support/temp_dir.h"

namespace myolex::testing {

namespace fs = std::filesystem;

// The header row of a bank CSV.
inline const std::string kCsvHeader = "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\n";

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::string Fixture(const std::string& name) {
  return std::string(MYOLEX_FIXTURE_ROOT) + "/" + name + "/Anatomy.dat";
}

inline void Exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string what = error != nullptr ? error : "?";
    sqlite3_free(error);
    throw std::runtime_error(what + " in: " + sql);
  }
}

// The SQL of a question table of one question, #1, to which a test adds a notes table of its
// own making (for MakeDatabase).
inline constexpr const char* kOneQuestionSql =
    "CREATE TABLE AnatDat (QNUM, QUEST, AN1, AN2, AN3, AN4, AN5);"
    "CREATE UNIQUE INDEX Q ON AnatDat (QNUM);"
    "INSERT INTO AnatDat VALUES ('#1', 'Q', '*a', 'b', 'c', 'd', 'e');";

// Creates the database path from the SQL of schema (tables, rows and all), for files the bank
// writer would never make (other layouts, other columns); banks as the tool makes them come
// from WriteBankFile.
inline void MakeDatabase(const std::string& path, const std::string& schema) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) throw std::runtime_error("cannot create db");
  Exec(db, "BEGIN;" + schema);
  Exec(db, "COMMIT");
  sqlite3_close(db);
}

// A finished run of the tool.
struct ToolRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs myolex-bank with the shell-quoted arguments args in directory dir.
inline ToolRun RunTool(const TempDir& dir, const std::string& args) {
  const std::string out = dir / ".tool-out";
  const std::string err = dir / ".tool-err";
  const std::string command = "cd '" + dir.path().string() + "' && '" MYOLEX_BANK_TOOL "' " + args +
                              " >'" + out + "' 2>'" + err + "'";
  const int raw = std::system(command.c_str());
  ToolRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.out = ReadFile(out);
  run.err = ReadFile(err);
  fs::remove(out);
  fs::remove(err);
  return run;
}

}  // namespace myolex::testing
