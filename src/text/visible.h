// Text from data as it may be shown on a terminal, in a message or a report.
#pragma once

#include <string>
#include <string_view>

namespace myolex {

// Whether line ends pass through VisibleText or are written as codes like other controls.
enum class LineEnds { kAsCodes, kKept };

// UTF-8 text as it may be shown on a terminal: every control character (C0, DEL and C1; line ends
// too unless kept) and every character that reorders or hides text without being a control (the
// bidirectional controls such as U+202E, the line and paragraph separators) is written as
// "<U+XXXX>", every byte of malformed UTF-8 as "<XX>"; the rest is unchanged.
std::string VisibleText(std::string_view text, LineEnds lineEnds = LineEnds::kAsCodes);

// True when a spreadsheet that opens a CSV would take the cell text as a formula and run it:
// it begins with "=", "+", "-", "@", a tab or a carriage return.
bool RunsAsFormula(std::string_view cell);

}  // namespace myolex
