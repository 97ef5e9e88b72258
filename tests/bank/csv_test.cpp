// The bank CSV reader on files as spreadsheets export them, and build's fault list and warnings.
#include "bank/csv.h"

#include <gtest/gtest.h>

#include "helpers.h"

namespace myolex::testing {
namespace {

// Gives a fault-free question as one CSV line, so a fault reported beside it has to come from the
// text a test adds. Row(3) is "#3,Q,*a,b,c,d,e" with a line feed.
std::string Row(int n) {
  return "#" + std::to_string(n) + ",Q,*a,b,c,d,e\n";
}

// The row the reader must return for Row(n): the cells are unchanged, so the "*" that marks the
// right answer stays part of its text.
StoredRow Stored(int n) {
  return {"#" + std::to_string(n), "Q", "*a", "b", "c", "d", "e"};
}

// "LINE:COLUMN: what" for each fault.
std::vector<std::string> Faults(const CsvCheck& bank) {
  // Keeps the order in which the reader lists its faults, so a comparison with an expected list
  // checks order as well as text and place. No faults give an empty list.
  std::vector<std::string> out;
  for (const BankFault& f : bank.faults) {
    out.push_back(std::to_string(f.where.line) + ":" + std::to_string(f.where.column) + ": " +
                  f.what);
  }
  return out;
}

TEST(BankCsv, SpreadsheetExportsAreReadAsTheirRows) {
  struct Case {
    const char* name;
    std::string csv;
    // Rows are expected beside faults too. In the third case the first question has nine cells and
    // is left out, while the second is returned although its AN5 is empty.
    std::vector<StoredRow> rows;
    std::vector<std::string> faults;
  };
  // Columns count from 1. In "#2,Q,*a,b,c,d,,," the cells before AN5 and their commas take 14
  // characters, so the empty AN5 is reported at 3:15. The two cells after it lie under empty
  // header cells and are no fault.
  const Case cases[] = {
      {"rows of empty cells, between and after the questions, CRLF",
       "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\r\n#1,Q,*a,b,c,d,e\r\n,,,,,,\r\n#2,Q,*a,b,c,d,e\r\n"
       ",,,,,,\r\n,,,,,,\r\n",
       {Stored(1), Stored(2)},
       {}},
      {"trailing columns empty in the header and every row",
       "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,,,\n#1,Q,*a,b,c,d,e,,,\n,,,,,,,,,\n#2,Q,*a,b,c,d,e,,,\n",
       {Stored(1), Stored(2)},
       {}},
      {"a value in a trailing column is still a fault; an empty AN5 is not trailing",
       "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,,\n#1,Q,*a,b,c,d,e,,note\n#2,Q,*a,b,c,d,,,\n",
       {{"#2", "Q", "*a", "b", "c", "d", ""}},
       {"2:1: 9 fields, expected 7", "3:15: AN5 is empty"}},
      {"quoted empty cells make an empty row too",
       kCsvHeader + "\"\",\"\",,,,,\n" + Row(3),
       {Stored(3)},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvCheck bank = ParseBankCsv(c.csv);
    EXPECT_EQ(Faults(bank), c.faults);
    EXPECT_EQ(bank.rows, c.rows);
  }
}

// A wrong dialect would otherwise give a fault in nearly every row. The test requires exactly one
// fault for the whole file and no rows at all.
TEST(BankCsv, AnotherDialectIsOneFaultThatSaysHowToSaveIt) {
  // Each says where the spreadsheets' settings are.
  const std::string semicolon =
      "the file uses ';' between cells: save it as CSV with commas (LibreOffice: Edit filter "
      "settings, Field delimiter ','; Excel takes ';' from the system's list separator: set that "
      "to ',' in the region settings, or save from Google Sheets)";
  const std::string tabs =
      "the file uses tabs between cells: save it as CSV with commas (LibreOffice: Edit filter "
      "settings, Field delimiter ','; Excel: CSV UTF-8 (Comma delimited), not Unicode Text)";
  const std::string utf16 =
      "the file is in UTF-16: save as CSV UTF-8 (LibreOffice: Text CSV, Edit filter settings, "
      "Character set Unicode (UTF-8); Excel: CSV UTF-8 (Comma delimited), not Unicode Text)";
  const std::string cp1252 =
      "the file looks like Windows-1252: save as CSV UTF-8 (LibreOffice: File > Save As, Text "
      "CSV, Edit filter settings, Character set Unicode (UTF-8); Excel: CSV UTF-8 (Comma "
      "delimited), not CSV (Comma delimited)), or convert it with iconv -f WINDOWS-1252 -t UTF-8";
  // Writes each ASCII character as two bytes, the other one zero: "Q" becomes 'Q', 0 in
  // little-endian order and 0, 'Q' in big-endian order. The braces build a string from a list of
  // characters, which keeps the zero byte; a C string would end at it.
  auto widen = [](const std::string& ascii, bool bigEndian) {
    std::string out;
    for (char c : ascii) {
      out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    }
    return out;
  };
  const std::string rows = "#1,Q,*a,b,c,d,e\n#2,Q,*a,b,c,d,e\n";
  struct Case {
    const char* name;
    std::string csv;
    std::string fault;  // "LINE:COLUMN: what"
  };
  const Case cases[] = {
      {"semicolons", "QNUM;QUEST;AN1;AN2;AN3;AN4;AN5\n#1;Q;*a;b;c;d;e\n#2;Q;*a;b;c;d;e\n",
       "1:1: " + semicolon},
      {"semicolons, quoted, after a byte-order mark",
       "\xEF\xBB\xBF\"QNUM\";\"QUEST\"\r\n\"#1\";\"Q, or not\"\r\n", "1:1: " + semicolon},
      {"tabs", "QNUM\tQUEST\tAN1\tAN2\tAN3\tAN4\tAN5\n#1\tQ\t*a\tb\tc\td\te\n", "1:1: " + tabs},
      {"UTF-16LE with its byte-order mark", "\xFF\xFE" + widen(kCsvHeader + rows, false),
       "1:1: " + utf16},
      {"UTF-16BE with its byte-order mark", "\xFE\xFF" + widen(kCsvHeader + rows, true),
       "1:1: " + utf16},
      {"UTF-16LE without a mark", widen(kCsvHeader + rows, false), "1:1: " + utf16},
      {"a question database given as the spreadsheet",
       std::string("SQLite format 3\0\x10\0\x01\x01", 20) + std::string(80, '\0'),
       "1:1: the file is an SQLite database, not a CSV file (myolex-bank export writes a "
       "question database as CSV)"},
      {"Windows-1252: at its first byte that is not UTF-8",
       kCsvHeader + "#1,Q,*a,b,c,d,e\n#2,Caf\xE9 \x93quoted\x94,*a,b,c,d,e\n", "3:7: " + cp1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvCheck bank = ParseBankCsv(c.csv);
    EXPECT_EQ(Faults(bank), std::vector<std::string>{c.fault});
    EXPECT_TRUE(bank.rows.empty());
  }

  // Not another dialect: the cells' own faults are reported as ever.
  const Case cellFaults[] = {
      {"a semicolon in a question of a comma file", kCsvHeader + "#1,Q; or;not;;;;,*a,b,c,d,e\n",
       ""},
      {"UTF-8 with one stray byte", kCsvHeader + "#1,Caf\xC3\xA9 \xE9,*a,b,c,d,e\n",
       "2:9: malformed UTF-8 in QUEST"},
      {"a byte Windows-1252 does not define", kCsvHeader + "#1,Q\x81,*a,b,c,d,e\n",
       "2:5: malformed UTF-8 in QUEST"},
  };
  // Columns count characters, not bytes. In "#1,Caf\xC3\xA9 \xE9" the two-byte letter is column 7,
  // the blank 8 and the stray byte 9, although it is the tenth byte of its line.
  for (const Case& c : cellFaults) {
    SCOPED_TRACE(c.name);
    const CsvCheck bank = ParseBankCsv(c.csv);
    // An empty fault text stands for no fault. It must become an empty list, because a list
    // holding one empty string would not compare equal to it.
    EXPECT_EQ(Faults(bank),
              c.fault.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fault});
  }
}

TEST(BankCsv, AWrongHeaderNamesTheCellThatDiffers) {
  const std::string must = "the header must be exactly \"QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\": ";
  struct Case {
    std::string header;
    std::string fault;  // "" for a header that is right
  };
  // The place is the start of the cell that differs: "QNUM," and "QUEST," take 11 characters, so a
  // wrong third cell is at 1:12. A missing cell has no place of its own and is reported at 1:1.
  // Case and blanks inside quotes count, while empty cells after AN5 do not.
  const Case cases[] = {
      {"QNUM,QUEST,AN 1,AN2,AN3,AN4,AN5", "1:12: " + must + "cell 3 is \"AN 1\", not \"AN1\""},
      {"qnum,QUEST,AN1,AN2,AN3,AN4,AN5", "1:1: " + must + "cell 1 is \"qnum\", not \"QNUM\""},
      {"QNUM,\"QUEST \",AN1,AN2,AN3,AN4,AN5",
       "1:6: " + must + "cell 2 is \"QUEST \", not \"QUEST\""},
      {"QNUM,QUEST,AN1,AN2,AN3", "1:1: " + must + "cell 6, \"AN4\", is missing"},
      {"QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,Notes,",
       "1:32: " + must + "cell 8, \"Notes\", is one too many"},
      {"QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,,,", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.header);
    // A good question follows each header, so the header is the only thing that can be at fault.
    const CsvCheck bank = ParseBankCsv(c.header + "\n" + Row(1));
    EXPECT_EQ(Faults(bank),
              c.fault.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.fault});
  }
}

TEST(BankCsv, AnEighthColumnNamedNoteCarriesTheNotes) {
  const std::string header = "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,NOTE\n";
  const std::string row = "#1,Q,*a,b,c,d,e,";  // the note starts in column 17
  std::string e160;  // 160 characters of two bytes: one word, broken into two rows
  // Each round adds one character but two bytes. The note is then 160 characters and 320 bytes
  // long, and passes only if its width is measured in characters.
  for (int i = 0; i < 160; ++i) e160 += "\xC3\xA9";
  // Joined by blanks these make 152 characters, within the limit of 160. Two of them side by side
  // need 101, more than a row of 80, so each takes its own row and the third has no room.
  const std::string a50(50, 'a'), b50(50, 'b'), c50(50, 'c');
  struct Case {
    const char* name;
    std::string csv;
    // Expected notes by question number. An empty or absent NOTE cell leaves no entry, so in the
    // first case only #1 and #4 appear.
    BankNotes notes;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"notes, an empty one, a row without the cell, empty cells after the eighth",
       "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,NOTE,,\n" + row + "\"A note, quoted.\",,\n" +
           "#2,Q,*a,b,c,d,e,,,\n#3,Q,*a,b,c,d,e\n#4,Q,*a,b,c,d,e," + e160 + "\n",
       {{"#1", "A note, quoted."}, {"#4", e160}},
       {}},
      {"a note of 161 characters",
       header + row + std::string(161, 'x') + "\n",
       {},
       {"2:177: NOTE is wider than its column of 160 characters"}},
      {"a note that takes three rows wrapped at its blanks",
       header + row + a50 + " " + b50 + " " + c50 + "\n",
       {},
       {"2:119: NOTE does not fit two rows of 80 characters wrapped at its blanks; this word "
        "would start a third"}},
      {"characters a note may not hold",
       header + row + "5 \xE2\x82\xAC\n" + "#2,Q,*a,b,c,d,e,\"two\nlines\"\n" +
           "#3,Q,*a,b,c,d,e,   \n",
       {},
       {"2:19: \"\xE2\x82\xAC\" (U+20AC) in NOTE is not in code page 437",
        "3:21: a line break inside NOTE",
        "5:17: NOTE holds only blanks (leave it empty for no note)"}},
      {"a ninth cell, and a ninth header cell",
       "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,NOTE,Extra\n" + row + "n,x\n",
       {},
       {"1:37: the header must be exactly \"QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,NOTE\": cell 9, "
        "\"Extra\", is one too many",
        "2:1: 9 fields, expected 8"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CsvCheck bank = ParseBankCsv(c.csv);
    EXPECT_EQ(Faults(bank), c.faults);
    // The column is recognised even when the header has a ninth cell that is refused, so the row
    // below it is measured against eight fields, not seven.
    EXPECT_TRUE(bank.noteColumn);
    // What the reader keeps of the notes when there are faults is left open here; only a
    // fault-free file has its notes compared.
    if (c.faults.empty()) {
      EXPECT_EQ(bank.notes, c.notes);
    }
  }
  EXPECT_FALSE(ParseBankCsv(kCsvHeader + Row(1)).noteColumn);
}

TEST(WrapNote, FillsEachRowWithTheWordsThatFitAndBreaksOnlyALongerWord) {
  struct Case {
    std::string text;
    std::vector<std::string> rows;
  };
  // All cases use a width of 10. Outer blanks are dropped and inner ones kept. "aaaa bbbbb" fills
  // a row exactly, so "c" starts the next. Of 23 "x", two full rows are cut off and the remaining
  // three share their row with "y".
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {" one  two ", {"one  two"}},
      {std::string(10, 'a') + " " + std::string(9, 'b'),
       {std::string(10, 'a'), std::string(9, 'b')}},
      {std::string(9, 'a') + " " + std::string(10, 'b'),
       {std::string(9, 'a'), std::string(10, 'b')}},
      {std::string(4, 'a') + " " + std::string(5, 'b') + " c", {"aaaa bbbbb", "c"}},
      {std::string(23, 'x') + " y", {std::string(10, 'x'), std::string(10, 'x'), "xxx y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The rows come back as views, which do not own their characters, so they are copied into
    // strings before the comparison.
    const std::vector<std::string_view> rows = WrapNote(c.text, 10);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.end()), c.rows);
  }
}

// A stray quote that opens AN5 takes in the rest of the file: its line breaks are one fault, at
// the first, counted; faults of other kinds in the field keep their own places.
TEST(BankCsv, AFaultRepeatedInAFieldIsReportedOnceAndCounted) {
  std::string csv = kCsvHeader + "#1,Q,*a,b,c,d,\"e \"\"x\"\"\n";
  for (int n = 2; n <= 4; ++n) csv += Row(n);
  csv += "#5,Q\x07,*a,b,c,d,e\x07\n";
  const CsvCheck bank = ParseBankCsv(csv);
  EXPECT_EQ(Faults(bank), (std::vector<std::string>{
                              "2:15: the quoted field is not closed",
                              "2:23: a line break inside AN5 (5 in all)",
                              "6:5: control character U+0007 in AN5 (2 in all)",
                          }));
}

// Faults in a field's text after its closing quote (kept as it stands, quotes and all) are
// placed at their own characters, not shifted by quotes taken for doubled ones.
TEST(BankCsv, FaultsAfterAClosingQuoteKeepTheirPlaces) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<std::string> faults;
  };
  // In "#1,"Q"x""" the field closes at column 6, the stray text starts at 7, and the two quotes
  // after it take columns 8 and 9. The control character is therefore at 10; counting those quotes
  // as one would give 9.
  const Case cases[] = {
      {"quotes in the text after the closing quote",
       kCsvHeader + "#1,\"Q\"x\"\"\x01,*a,b,c,d,e\n",
       {"2:7: text after the closing quote of a field", "2:10: control character U+0001 in QUEST"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Faults(ParseBankCsv(c.csv)), c.faults);
  }
}

TEST(BankTool, BuildShowsTheFirstHundredFaultsAndCountsTheRest) {
  TempDir dir;
  std::string csv = kCsvHeader;
  for (int n = 1; n <= 150; ++n) csv += "#" + std::to_string(n) + ",Q,a,b,c,d,e\n";
  WriteFile(dir / "q.csv", csv);
  const auto run = RunTool(dir, "build q.csv -o Anatomy.dat");
  EXPECT_EQ(run.status, 1);
  std::string expected;
  for (int line = 2; line <= 101; ++line) {
    expected += "myolex-bank: q.csv:" + std::to_string(line) +
                ":1: no answer is marked \"*\"; exactly one must be\n";
  }
  expected +=
      "myolex-bank: q.csv: 50 more faults not shown\n"
      "myolex-bank: 150 faults; Anatomy.dat not written\n";
  EXPECT_EQ(run.err, expected);
}

TEST(BankTool, BuildWarnsOfABankThatAsksNothingOrNotEverything) {
  std::string gaps = kCsvHeader;
  for (int n = 1; n <= 3; ++n) gaps += Row(n);
  // These 154 numbers, with #1 to #3, #600 and #304, make 159 questions. #304 is the last number
  // of the random area and must not be warned about, although it comes after #600 in the file.
  for (int n = 401; n <= 554; ++n) gaps += Row(n);
  gaps += Row(600) + Row(304);
  std::string full = kCsvHeader;  // 305 questions: the random area reaches #305, not #306
  for (int n = 1; n <= 304; ++n) full += Row(n);
  full += Row(306);
  struct Case {
    const char* name;
    std::string csv;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {"header only", kCsvHeader, "Anatomy.dat: 0 questions\n",
       "myolex-bank: q.csv: warning: no questions, only the header\n"},
      {"numbers above the random area", gaps, "Anatomy.dat: 159 questions\n",
       "myolex-bank: q.csv: warning: in no area, never asked: 401-554, 600\n"},
      {"one above a large bank", full, "Anatomy.dat: 305 questions\n",
       "myolex-bank: q.csv: warning: in no area, never asked: 306\n"},
      {"every number asked", kCsvHeader + Row(1) + Row(304), "Anatomy.dat: 2 questions\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteFile(dir / "q.csv", c.csv);
    const auto run = RunTool(dir, "build q.csv -o Anatomy.dat");
    // A warning does not stop the build: the bank is written and the status stays 0, unlike the
    // faults, which give 1.
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace myolex::testing
