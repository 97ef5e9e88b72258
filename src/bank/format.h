// The kinds of file a question bank comes in, told apart by their content.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace myolex {

// The text formats of a bank: our CSV, Moodle's GIFT and Aiken, and Moodle XML.
enum class BankFormat { kCsv, kGift, kAiken, kMoodle };

// The format of a name as the command line gives it ("csv", "gift", "aiken", "moodle").
std::optional<BankFormat> FormatNamed(std::string_view name);
// The format's name as the command line spells it.
std::string_view FormatName(BankFormat format);
// The format's name for a teacher ("CSV", "GIFT", "Aiken", "Moodle XML").
std::string_view FormatTitle(BankFormat format);

// The format of a bank's text, from its content alone: Moodle XML by its "<?xml" or "<quiz>",
// CSV by a first line of QNUM or of seven cells, Aiken by an "ANSWER:" line, GIFT by a
// "$CATEGORY:" line, a "::" name or an answer block in braces; anything else is CSV (whose
// faults then say what is wrong).
BankFormat DetectFormat(std::string_view text);

// A spreadsheet's own file (an .xlsx, .xls or .ods, by its signature, not its name): the one line
// that says so and how to save it as CSV UTF-8 in LibreOffice, Excel and Google Sheets.
std::optional<std::string> SpreadsheetFileFault(std::string_view text);

}  // namespace myolex
