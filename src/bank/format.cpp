// Telling a bank's format, and a spreadsheet's own file, from the content.
#include "bank/format.h"

#include <algorithm>
#include <cctype>

namespace myolex {

namespace {

// Classifies a bank by its bytes alone. DetectFormat walks the text once through Lines, letting
// Trimmed, IsAikenKey and HasAnswerBlock judge each line, and returns at the first decisive sign;
// a weaker one is held until the lines run out. SpreadsheetFileFault works apart from that walk,
// matching leading signature bytes and building a message for the user. No state outlives a call,
// and the line views point into the caller's text.
constexpr std::string_view kHowToSave =
    ": save the sheet as CSV UTF-8 and give that file instead (LibreOffice: File > Save a Copy, "
    "Text CSV (.csv), Character set Unicode (UTF-8); Excel: File > Save As, CSV UTF-8 (Comma "
    "delimited); Google Sheets: File > Download, Comma Separated Values (.csv))";

// The lines of text, one at a time, without their line ends.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (at_ >= text_.size()) return false;
    // Without a further '\n', find gives npos, the largest size_t, so min picks the end of the
    // text. at_ then becomes size + 1, which the >= test above takes as the end. "a\n" gives one
    // line, not a second empty one.
    const std::size_t end = std::min(text_.find('\n', at_), text_.size());
    line = text_.substr(at_, end - at_);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    at_ = end + 1;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t at_ = 0;
};

// The casts matter because std::isspace is undefined for negative values, which UTF-8 bytes above
// 0x7F are where char is signed.
std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// "ANSWER: B" (Aiken's key line), blanks allowed around the colon.
bool IsAikenKey(std::string_view line) {
  line = Trimmed(line);
  if (!line.starts_with("ANSWER")) return false;
  // 6 is the length of "ANSWER"; "ANSWERS: B" leaves "S: B" and fails the colon test.
  line = Trimmed(line.substr(6));
  if (line.empty() || line.front() != ':') return false;
  line = Trimmed(line.substr(1));
  return line.size() == 1 && std::isalpha(static_cast<unsigned char>(line[0]));
}

// A "{" that no backslash escapes.
bool HasAnswerBlock(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '\\') {
      // Passes over the escaped character: the brace in "\{" is skipped, while in "\\{" the two
      // backslashes pair up and the brace counts.
      ++i;
    } else if (line[i] == '{') {
      return true;
    }
  }
  return false;
}

}  // namespace

std::optional<BankFormat> FormatNamed(std::string_view name) {
  for (const BankFormat f :
       {BankFormat::kCsv, BankFormat::kGift, BankFormat::kAiken, BankFormat::kMoodle}) {
    // The match is exact and case-sensitive, so "CSV" gives nullopt.
    if (FormatName(f) == name) return f;
  }
  return std::nullopt;
}

std::string_view FormatName(BankFormat format) {
  switch (format) {
    case BankFormat::kCsv:
      return "csv";
    case BankFormat::kGift:
      return "gift";
    case BankFormat::kAiken:
      return "aiken";
    case BankFormat::kMoodle:
      return "moodle";
  }
  return "csv";
}

std::string_view FormatTitle(BankFormat format) {
  switch (format) {
    case BankFormat::kCsv:
      return "CSV";
    case BankFormat::kGift:
      return "GIFT";
    case BankFormat::kAiken:
      return "Aiken";
    case BankFormat::kMoodle:
      return "Moodle XML";
  }
  return "CSV";
}

BankFormat DetectFormat(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  const std::string_view start = Trimmed(text.substr(0, 4096));
  if (start.starts_with("<?xml") || start.starts_with("<quiz")) return BankFormat::kMoodle;
  Lines lines(text);
  std::string_view line;
  bool first = true;
  bool gift = false;
  while (lines.Next(line)) {
    if (first) {
      first = false;
      const std::string_view head = Trimmed(line);
      if (head.starts_with("QNUM") || head.starts_with("\"QNUM\"")) return BankFormat::kCsv;
      for (const char sep : {',', ';', '\t'}) {
        // Six separators of one kind make seven cells.
        if (std::count(line.begin(), line.end(), sep) >= 6) return BankFormat::kCsv;
      }
    }
    if (IsAikenKey(line)) return BankFormat::kAiken;
    const std::string_view t = Trimmed(line);
    if (t.starts_with("//")) continue;
    if (t.starts_with("$CATEGORY:") || t.starts_with("::")) return BankFormat::kGift;
    // Only remembered, because an Aiken question may contain a brace and a later "ANSWER:" line
    // must still win.
    if (HasAnswerBlock(t)) gift = true;
  }
  return gift ? BankFormat::kGift : BankFormat::kCsv;
}

std::optional<std::string> SpreadsheetFileFault(std::string_view text) {
  std::string kind;
  if (text.starts_with("PK\x03\x04")) {
    const std::string_view head = text.substr(0, 1 << 16);
    if (head.substr(30, 8) == "mimetype" &&
        head.find("application/vnd.oasis.opendocument.spreadsheet") != std::string_view::npos) {
      kind = "an OpenDocument spreadsheet (.ods)";
    } else if (head.find("xl/") != std::string_view::npos) {
      kind = "an Excel workbook (.xlsx)";
    }
  } else if (text.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) {
    kind = "an Excel 97-2003 workbook (.xls)";
  }
  // A ZIP archive with neither spreadsheet sign also ends here, without a fault.
  if (kind.empty()) return std::nullopt;
  return "the file is " + kind + ", not a CSV file" + std::string(kHowToSave);
}

}  // namespace myolex
