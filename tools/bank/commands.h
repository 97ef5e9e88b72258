// The commands of myolex-bank and the exit statuses of the tool.
#pragma once

#include <ostream>
#include <string>

namespace myolex::bank {

// Every exit status of myolex-bank.
enum class ToolStatus : int {
  Fine = 0,        // the command did what it was asked
  DataFaults = 1,  // faults in the data, or a file that cannot be read or written
  Usage = 2,       // a wrong command line, or an output file that is also the input
};

// Builds the question database outPath from the CSV csvPath (through a temporary file that is
// renamed on success; on a fault nothing is left behind and an existing outPath stays as it was).
ToolStatus Build(const std::string& csvPath, const std::string& outPath, std::ostream& out,
                 std::ostream& err);
// Opens dbPath as the quiz does, checks every stored row and reports the areas' questions.
ToolStatus Check(const std::string& dbPath, std::ostream& out, std::ostream& err);
// Writes the bank of dbPath as canonical CSV to outPath, or to out when outPath is empty.
ToolStatus Export(const std::string& dbPath, const std::string& outPath, std::ostream& out,
                  std::ostream& err);

}  // namespace myolex::bank
