// The commands of myolex-bank; each returns the exit status (0 fine, 1 faults in the data).
#pragma once

#include <ostream>
#include <string>

namespace myolex::bank {

// Builds the question database outPath from the CSV csvPath (through a temporary file that is
// renamed on success; on a fault nothing is left behind and an existing outPath stays as it was).
int Build(const std::string& csvPath, const std::string& outPath, std::ostream& out,
          std::ostream& err);
// Opens dbPath as the quiz does, checks every stored row and reports the areas' questions.
int Check(const std::string& dbPath, std::ostream& out, std::ostream& err);
// Writes the bank of dbPath as canonical CSV to outPath, or to out when outPath is empty.
int Export(const std::string& dbPath, const std::string& outPath, std::ostream& out,
           std::ostream& err);

}  // namespace myolex::bank
