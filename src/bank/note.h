// The teaching note of a question: its limits and how it is wrapped onto the screen's rows.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace myolex {

// A note is at most this many CP437 characters, and wrapped at its blanks it fills at most
// kNoteRows rows of kNoteColumns.
inline constexpr int kNoteWidth = 160;
inline constexpr int kNoteRows = 2;
inline constexpr int kNoteColumns = 80;

// The teaching notes of a bank, beside its rows: QNUM as stored in "AnatDat" -> its note
// (UTF-8). A question without a note has no entry; no entry holds an empty note.
using BankNotes = std::map<std::string, std::string>;

// The rows of text (CP437, one character a byte) wrapped greedily at its blanks within columns:
// each row takes as many whole words as fit, with the blanks between them as the text has them;
// a word longer than a row is broken at the row's end. The blanks where a row ends or starts are
// dropped. Every row is a view into text; a text of blanks alone has no rows.
std::vector<std::string_view> WrapNote(std::string_view text, int columns = kNoteColumns);

}  // namespace myolex
