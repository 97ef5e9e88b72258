// Banks in GIFT, Aiken and Moodle XML, and the hints for banks that come from spreadsheets: what
// the tool reads, refuses (each refusal a fault line) and writes, and round trips through the
// formats.
#include <gtest/gtest.h>

#include <filesystem>

#include "bank/format.h"
#include "bank/import.h"
#include "helpers.h"

namespace myolex::testing {
namespace {

// The path ends in a slash, so a fixture's file name can be appended directly.
const std::string kFormats = std::string(MYOLEX_SOURCE_DIR) + "/tests/fixtures/formats/";

// The fault lines of a run, without the tool's prefix and the file's name.
std::vector<std::string> FaultLines(const ToolRun& run, const std::string& file) {
  std::vector<std::string> lines;
  std::istringstream in(run.err);
  // The lead stops at the colon, without a blank. A fault such as "q.gift:14:43: ..." then starts
  // with its line number, while a summary such as "q.gift: 14 faults" keeps a leading blank, which
  // is why the expected summaries begin with one.
  const std::string lead = "myolex-bank: " + file + ":";
  for (std::string line; std::getline(in, line);) {
    // Searching backwards from position 0 can match only at the start of the line. Lines that do
    // not name the file, such as build's closing "120 faults; x.dat not written", are left out.
    if (line.rfind(lead, 0) == 0) lines.push_back(line.substr(lead.size()));
  }
  return lines;
}

TEST(BankFormats, TheContentTellsTheFormat) {
  // CSV is also the answer when nothing points to another format, as for empty text or a file
  // whose only brace is escaped. A byte-order mark or leading blanks must not hide the XML start,
  // and a GIFT brace may stand on a line of its own.
  const std::pair<const char*, BankFormat> cases[] = {
      {"QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\n", BankFormat::kCsv},
      {"\xEF\xBB\xBF\"QNUM\";\"QUEST\"\n", BankFormat::kCsv},
      {"Q,Q,A,A,A,A,A\n#1,x,*a,b,c,d,e\n", BankFormat::kCsv},  // a wrong header: CSV's fault
      {"\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<quiz></quiz>\n", BankFormat::kMoodle},
      {"  <quiz>\n</quiz>\n", BankFormat::kMoodle},
      {"Which?\nA. a\nB. b\nANSWER: B\n", BankFormat::kAiken},
      {"// a comment\n::q::Which? {=a ~b}\n", BankFormat::kGift},
      {"$CATEGORY: x\n", BankFormat::kGift},
      {"Which is it?\n{\n=a\n~b\n}\n", BankFormat::kGift},
      {"Only \\{ escaped braces\n", BankFormat::kCsv},
      {"", BankFormat::kCsv},
  };
  for (const auto& [text, format] : cases) {
    SCOPED_TRACE(text);
    EXPECT_EQ(DetectFormat(text), format);
  }
}

TEST(BankFormats, EveryQuestionTheQuizCannotAskIsAFaultWithItsReason) {
  TempDir dir;
  const std::string reason = ": the quiz asks only multiple choice with five answers, one right";
  const std::string partial =
      "a partial-credit weight (50%): the quiz has one right answer, "
      "the others wrong";
  struct Case {
    const char* file;
    std::vector<std::string> faults;
  };
  const Case cases[] = {
      {"refused.gift",
       {"14:43: 4 answers: a question of the quiz has exactly five",
        "16:55: 2 right answers: the quiz has exactly one", "18:44: " + partial,
        "18:64: " + partial, "20:1: a true/false question" + reason,
        "22:1: a short-answer question" + reason, "24:1: a numerical question" + reason,
        "26:1: a matching question" + reason, "32:1: an essay question" + reason,
        "34:1: a description (no answers in braces)" + reason,
        "36:268: QUEST is wider than its column of 255 characters",
        "38:45: an image (<img>) is more than plain text: the quiz shows text alone",
        "40:33: \"\xE2\x80\x99\" (U+2019) in QUEST is not in code page 437: write ' instead "
        "(--plain-punctuation replaces it)",
        "40:51: \"\xE2\x9D\xA4\" (U+2764) in QUEST is not in code page 437", " 14 faults"}},
      {"refused.xml",
       {"20:3: a true/false question" + reason, "26:3: a short-answer question" + reason,
        "31:3: a numerical question" + reason, "36:3: a matching question" + reason,
        "41:3: an essay question" + reason, "45:3: a description (no question to answer)" + reason,
        "52:5: a multiple-answer question (<single>false</single>): the quiz asks questions "
        "with one right answer",
        "64:5: a partial-credit weight (33.3333%): the quiz has one right answer, the others "
        "wrong",
        "73:5: 4 answers: a question of the quiz has exactly five",
        "80:48: a table (<table>) is more than plain text: the quiz shows text alone",
        "90:71: \"\xE2\x9D\xA4\" (U+2764) in QUEST is not in code page 437",
        "90:86: an image (<img>) is more than plain text: the quiz shows text alone",
        " 12 faults"}},
      {"refused-aiken.txt",
       {"10:1: 4 answers: a question of the quiz has exactly five",
        "16:1: the question has no \"ANSWER:\" line naming its right answer",
        "29:1: \"ANSWER:\" names no answer of the question (its letters: ABCDE)", " 3 faults"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // The fixture is copied so that the tool can be given a bare file name, which is the name its
    // messages then show, and so that nothing is written beside the original.
    fs::copy_file(kFormats + c.file, dir / c.file);
    const ToolRun check = RunTool(dir, std::string("check ") + c.file);
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(FaultLines(check, c.file), c.faults);
    // Build lists the same faults and writes nothing.
    const ToolRun build = RunTool(dir, std::string("build ") + c.file + " -o x.dat");
    EXPECT_EQ(build.status, 1);
    // Check's last line, the count, names the file. Build's closing line names the output instead,
    // so FaultLines does not return it and the last expected entry is dropped before the
    // comparison.
    std::vector<std::string> listed = c.faults;
    listed.pop_back();
    EXPECT_EQ(FaultLines(build, c.file), listed);
    EXPECT_FALSE(fs::exists(dir / "x.dat"));
  }
}

TEST(BankFormats, TheFaultsAreCountedAndCappedAsInACsv) {
  TempDir dir;
  std::string gift;
  for (int k = 0; k < 120; ++k) gift += "Is it so? {T}\n\n";
  WriteFile(dir / "tf.gift", gift);
  const ToolRun run = RunTool(dir, "build tf.gift -o x.dat");
  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = FaultLines(run, "tf.gift");
  // One hundred faults and the line counting the other 20. The test stops here if the number is
  // wrong, because the checks below index into the list.
  ASSERT_EQ(lines.size(), 101u);
  EXPECT_EQ(lines[99].substr(0, 25), "199:1: a true/false quest");
  EXPECT_EQ(lines[100], " 20 more faults not shown");
  // The total covers the faults that were not shown as well. It is looked for in the raw output
  // because FaultLines leaves this line out.
  EXPECT_NE(run.err.find("myolex-bank: 120 faults; x.dat not written\n"), std::string::npos);
}

// The accepted questions are cut out of the refusal fixtures by their names, so those names must
// stay in the fixtures. If the start of a cut is not found, the string call throws and the test
// fails instead of running on the wrong text.
TEST(BankFormats, TheQuestionsTheQuizCanAskAreBuiltWithTheirNotes) {
  TempDir dir;
  // The refused fixtures without their refused questions: each holds two the quiz can ask.
  WriteFile(dir / "two.gift", "$CATEGORY: $course$/top/Anatomy/Lower Extremity O&I\n\n" +
                                  ReadFile(kFormats + "refused.gift")
                                      .substr(ReadFile(kFormats + "refused.gift").find("::#1::")));
  std::string xml = ReadFile(kFormats + "refused.xml");
  // Removes everything from the true/false question up to the multiple-choice question named #81.
  // Number #80 stands before the cut and stays. The positions are all computed before erase
  // changes the string.
  xml.erase(xml.find("  <question type=\"truefalse\">"),
            xml.find("  <question type=\"multichoice\">\n    <name><text>#81") -
                xml.find("  <question type=\"truefalse\">"));
  // A wrong answer's penalty (a negative fraction) is no fault: the quiz simply has none.
  const std::string lesser = "<answer fraction=\"0\" format=\"html\"><text>Lesser tubercle";
  xml.replace(xml.find(lesser), lesser.size(),
              "<answer fraction=\"-33.33333\" format=\"html\"><text>Lesser tubercle");
  WriteFile(dir / "two.xml", xml);
  std::string gift = ReadFile(dir / "two.gift");
  // Takes out the refused questions between #1 and #2. The text was already cut to begin at
  // "::#1::" under a category of its own, so only these two questions remain.
  gift.erase(gift.find("::Four answers"), gift.find("::#2::") - gift.find("::Four answers"));
  WriteFile(dir / "two.gift", gift);
  ASSERT_EQ(RunTool(dir, "build two.gift -o g.dat").status, 0);
  // The NOTE column is written because #1 has a note. Number #2 has none, so its row ends in a
  // comma with nothing after it.
  EXPECT_EQ(RunTool(dir, "export g.dat").out,
            "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,NOTE\n"
            "#1,The ORIGIN of the Sartorius is:,*Anterior superior iliac spine,Anterior inferior "
            "iliac spine,Pubic tubercle,Ischial tuberosity,Iliac crest,It crosses both the hip "
            "and the knee.\n"
            "#2,The INSERTION of the Sartorius is:,*Pes anserinus,Tibial tuberosity,Head of "
            "fibula,Medial malleolus,Adductor tubercle,\n");
  // HTML made plain text: tags dropped, &nbsp; a blank, the entities of the XML and of the HTML.
  ASSERT_EQ(RunTool(dir, "build two.xml -o m.dat").status, 0);
  // The notes and the right answers must survive as well: #80 has its "*" on the second answer,
  // although its third now carries a negative fraction.
  EXPECT_EQ(RunTool(dir, "export m.dat").out,
            "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,NOTE\n"
            "#80,The INSERTION of the Deltoid is:,Greater tubercle,*Deltoid tuberosity,Lesser "
            "tubercle,Coracoid process,Acromion,Deltoid tuberosity of the humerus.\n"
            "#81,The ORIGIN of the Biceps brachii (long head) is:,*Supraglenoid tubercle,"
            "Infraglenoid tubercle,Coracoid process,Greater tubercle,Acromion,\n");
}

TEST(BankFormats, HtmlBecomesPlainTextOrAFault) {
  struct Case {
    const char* html;
    const char* text;
    const char* fault;  // "" for none
  };
  // Blanks and line breaks between tags shrink to one blank, and a "<" that starts no tag stays as
  // text. A fault does not end the conversion: the list's words and the text around the unknown
  // entity are still returned. In the list case "<p>Which?</p>" takes 13 characters, so the tag is
  // at column 14.
  const Case cases[] = {
      {"<p>The <b>ORIGIN</b> of&nbsp;the<br/>Psoas&hellip;</p>\n  <p>major</p>",
       "The ORIGIN of the Psoas\xE2\x80\xA6 major", ""},
      {"caf&eacute; &amp; &#233;t&#xE9; &lt;b&gt;", "caf\xC3\xA9 & \xC3\xA9t\xC3\xA9 <b>", ""},
      {"a < b <!-- a comment --> c", "a < b c", ""},
      {"<p>Which?</p><ul><li>one</li></ul>", "Which? one",
       "1:14: a list (<ul>) is more than plain text: the quiz shows text alone"},
      {"x &bogus; y", "x y",
       "1:3: the HTML entity \"&bogus;\" is unknown: write the character "
       "itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    SourceText html;
    // Gives the first character the place 1:1. The faults below are therefore columns in the HTML
    // as written, tags included, not in the plain text made from it.
    html.Append(c.html, {1, 1});
    std::vector<BankFault> faults;
    const SourceText plain = PlainOfHtml(html, faults);
    EXPECT_EQ(plain.text(), c.text);
    std::vector<std::string> shown;
    for (const BankFault& f : faults) {
      shown.push_back(std::to_string(f.where.line) + ":" + std::to_string(f.where.column) + ": " +
                      f.what);
    }
    EXPECT_EQ(shown, *c.fault ? std::vector<std::string>{c.fault} : std::vector<std::string>{});
  }
}

// n questions in GIFT, unnamed unless named gives a name, in category.
std::string GiftQuestions(const std::string& category, int n, const std::string& named = "") {
  std::string gift = category.empty() ? "" : "$CATEGORY: " + category + "\n\n";
  for (int k = 1; k <= n; ++k) {
    gift += named + "Question " + std::to_string(k) + " of " + category + "? {=a ~b ~c ~d ~e}\n\n";
  }
  return gift;
}

TEST(BankFormats, CategoriesNameTheAreasAndQuestionsAreNumberedInFileOrder) {
  TempDir dir;
  // Areas by the last part of the category; the others to the random questions; a question
  // named by its number keeps it, the next takes the number after it.
  WriteFile(dir / "areas.gift", GiftQuestions("$course$/top/Myolex/Upper Extremity O&I", 2) +
                                    GiftQuestions("Anatomy/lower extremity o&i", 1) +
                                    "::#40::Named forty? {=a ~b ~c ~d ~e}\n\n" +
                                    "After forty? {=a ~b ~c ~d ~e}\n\n" +
                                    GiftQuestions("Anatomy/Bones", 1));
  // The two upper questions become #80 and #81, and the first lower one #1. The question named #40
  // is still in the lower category and keeps its number, so the next is #41. The category "Bones"
  // names no area and gives #155. The last part of a category matches whatever its case.
  ToolRun run = RunTool(dir, "check areas.gift");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "areas.gift: 6 questions\n"
            "  lower extremity (1-79): 3 questions; missing: 2-39, 42-79\n"
            "  upper extremity (80-154): 2 questions; missing: 82-154\n"
            "  random (155-304): 1 question; missing: 156-304\n"
            "  notes: 0 of 6 questions\n");
  // --area puts them all in one area, whatever their categories; a named one keeps its number.
  run = RunTool(dir, "check areas.gift --area=upper");
  // The five unnamed questions now take #80 to #84, which leaves 85-154 missing. Only the one
  // named #40 stays in the lower area.
  EXPECT_NE(run.out.find("  lower extremity (1-79): 1 question; missing: 1-39, 41-79\n"
                         "  upper extremity (80-154): 5 questions; missing: 85-154\n"),
            std::string::npos)
      << run.out << run.err;

  // An area that overflows its range is one fault that says how many and where; a number
  // named twice is a duplicate.
  WriteFile(dir / "full.gift",
            GiftQuestions("x/Lower Extremity O&I", 81) + "::#7::Seven? {=a ~b ~c ~d ~e}\n");
  run = RunTool(dir, "build full.gift -o x.dat");
  EXPECT_EQ(run.status, 1);
  // The comparison includes the order: the duplicate comes first, although its line is after that
  // of the area's fault.
  EXPECT_EQ(FaultLines(run, "full.gift"),
            (std::vector<std::string>{
                "165:1: duplicate QNUM \"#7\", first on line 15",
                "161:1: the lower extremity area (numbers 1-79) holds 82 questions, 3 more than "
                "its 79; this is the first without a number"}));
}

TEST(BankFormats, AFaultInGiftOrMoodleXmlIsAtItsLineAndColumn) {
  TempDir dir;
  struct Case {
    const char* file;
    std::string text;
    std::vector<std::string> faults;
  };
  // Places are those of the file as written. In "  =a\=b" the backslash takes a column, which puts
  // the character after the blank at 9. In the XML each "&lt;" takes four columns and "&amp;amp;"
  // nine, so the character is at 32. An empty answer has no character to point to and is reported
  // where its element starts.
  const Case cases[] = {
      // Escapes and a question over two lines: the column is the character's own.
      {"a.gift",
       "::\\#1:: Which \\{x\\} is\n   the \xE2\x82\xAC? {\n  =a\\=b \xE2\x82\xAC\n ~b ~c ~d ~e\n"
       " ####A note \xE2\x82\xAC\n}\n",
       {"2:8: \"\xE2\x82\xAC\" (U+20AC) in QUEST is not in code page 437",
        "3:9: \"\xE2\x82\xAC\" (U+20AC) in AN1 is not in code page 437",
        "5:13: \"\xE2\x82\xAC\" (U+20AC) in NOTE is not in code page 437"}},
      {"b.xml",
       "<quiz>\n<question type=\"multichoice\"><questiontext format=\"html\">\n<text>&lt;p&gt;"
       "Which &amp;amp; \xE2\x82\xAC?</text></questiontext>\n"
       "<answer fraction=\"100\"><text/></answer><answer fraction=\"0\"><text>b</text></answer>"
       "<answer fraction=\"0\"><text>c</text></answer><answer fraction=\"0\"><text>d</text>"
       "</answer><answer fraction=\"0\"><text>e</text></answer></question></quiz>\n",
       {"3:32: \"\xE2\x82\xAC\" (U+20AC) in QUEST is not in code page 437",
        "4:1: AN1 is empty after its \"*\""}},
      // A file that is not well-formed: its first fault, and nothing more.
      {"c.xml",
       "<?xml version=\"1.0\"?>\n<quiz>\n  <question type=\"multichoice\">\n  </quiz>\n",
       {"4:3: the end tag </quiz> does not match <question> (line 3)"}},
      {"d.xml",
       "<quiz><question type=\"essay\" a=\"1\" a=\"2\"/></quiz>",
       {"1:36: the attribute a is given twice"}},
      {"e.gift",
       "Which? {=a ~b ~c\n\nNext? {=a ~b ~c ~d ~e}\n",
       {"1:8: the answers' braces opened here are not closed by \"}\""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    WriteFile(dir / c.file, c.text);
    // Build is used, so the expected lists have no closing count: its summary names x.dat, and
    // FaultLines passes over it.
    const ToolRun run = RunTool(dir, std::string("build ") + c.file + " -o x.dat");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(FaultLines(run, c.file), c.faults);
  }
}

TEST(BankFormats, ExportAndBuildGiveBackTheSameBank) {
  TempDir dir;
  const std::string bundled = std::string(MYOLEX_SOURCE_DIR) + "/data/questions.csv";
  // The single quotes keep the path one argument even if the source directory has a blank in its
  // name.
  ASSERT_EQ(RunTool(dir, "build '" + bundled + "' -o a.dat").status, 0);
  // The CSV export of the first bank is the reference. Banks are compared through this text, not
  // as database files, whose bytes could differ for the same questions.
  const std::string csv = RunTool(dir, "export a.dat").out;
  for (const char* to : {"gift", "moodle"}) {
    SCOPED_TRACE(to);
    const ToolRun exported = RunTool(dir, std::string("export a.dat --to=") + to + " -o bank");
    EXPECT_EQ(exported.status, 0);
    EXPECT_EQ(exported.err, "");
    // Told apart by content: the file's name says nothing.
    ASSERT_EQ(RunTool(dir, "build bank -o b.dat").status, 0);
    EXPECT_EQ(RunTool(dir, "export b.dat").out, csv);
    // Naming the format must work as well as detecting it from the content.
    EXPECT_EQ(RunTool(dir, std::string("build bank --from=") + to + " -o c.dat").status, 0);
  }
  // Aiken keeps the questions and their answers, not their numbers or notes: it says so.
  const ToolRun aiken = RunTool(dir, "export a.dat --to aiken -o bank.txt");
  // The whole output is compared, so the lost notes are the only warning. The same export to GIFT
  // or Moodle XML must print nothing.
  EXPECT_EQ(aiken.err,
            "myolex-bank: a.dat: warning: Aiken has no place for teaching notes; the 1000 notes "
            "are not exported (GIFT and Moodle XML keep them)\n");
  ASSERT_EQ(RunTool(dir, "build bank.txt --area=lower -o x.dat").status, 1);  // 1000 > 79
  // Without --area the questions go to the random area, which starts at #155. That is the number
  // the first question must have below, whatever its number was before the export.
  ASSERT_EQ(RunTool(dir, "build bank.txt -o b.dat").status, 0);
  std::string fromAiken = RunTool(dir, "export b.dat").out;
  EXPECT_NE(fromAiken.find("#155,The ORIGIN of the Gluteus Maximus is:,\"*Posterior ilium"),
            std::string::npos);
  // One line for the header and one for each of the 1000 questions: none was lost on the way
  // through Aiken.
  EXPECT_EQ(std::count(fromAiken.begin(), fromAiken.end(), '\n'), 1001);
}

TEST(BankFormats, ExportWritesTheDocumentedMoodleQuestion) {
  TempDir dir;
  WriteFile(dir / "q.csv",
            "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5,NOTE\n#1,A <b> & C?,a,*b,c,d,e,Note & more\n");
  // The right answer is the second one, so the export has to take the "*" off its text and turn it
  // into fraction 100, with 0 for the others. The "<", ">" and "&" in the question and the note
  // must come out escaped.
  ASSERT_EQ(RunTool(dir, "build q.csv -o a.dat").status, 0);
  EXPECT_EQ(RunTool(dir, "export a.dat --to moodle").out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<!-- A question bank of Myolex, exported by myolex-bank: each question is named by "
            "its number, its teaching note is its general feedback. -->\n"
            "<quiz>\n"
            "  <question type=\"category\">\n"
            "    <category><text>$course$/top/Myolex/Lower Extremity O&amp;I</text></category>\n"
            "  </question>\n"
            "  <question type=\"multichoice\">\n"
            "    <name><text>#1</text></name>\n"
            "    <questiontext format=\"plain_text\"><text>A &lt;b&gt; &amp; C?</text>"
            "</questiontext>\n"
            "    <generalfeedback format=\"plain_text\"><text>Note &amp; more</text>"
            "</generalfeedback>\n"
            "    <defaultgrade>1</defaultgrade>\n"
            "    <penalty>0</penalty>\n"
            "    <hidden>0</hidden>\n"
            "    <single>true</single>\n"
            "    <shuffleanswers>false</shuffleanswers>\n"
            "    <answernumbering>123</answernumbering>\n"
            "    <answer fraction=\"0\" format=\"plain_text\"><text>a</text></answer>\n"
            "    <answer fraction=\"100\" format=\"plain_text\"><text>b</text></answer>\n"
            "    <answer fraction=\"0\" format=\"plain_text\"><text>c</text></answer>\n"
            "    <answer fraction=\"0\" format=\"plain_text\"><text>d</text></answer>\n"
            "    <answer fraction=\"0\" format=\"plain_text\"><text>e</text></answer>\n"
            "  </question>\n"
            "</quiz>\n");
  // GIFT escapes its special characters, # included, and writes the weight before an answer
  // that starts with "%"; it reads back as it was.
  const std::string special =
      "QNUM,QUEST,AN1,AN2,AN3,AN4,AN5\n#155,a ~ b = c # d {e} f: g \\ h?,*%1,%2,3,4,5\n";
  // The row holds GIFT's own signs, both in the question and at the start of two answers. It is
  // written exactly as export writes CSV, with seven columns and no needless quotes, so the result
  // of the round trip can be compared with it directly.
  WriteFile(dir / "s.csv", special);
  ASSERT_EQ(RunTool(dir, "build s.csv -o s.dat").status, 0);
  const std::string gift = RunTool(dir, "export s.dat --to gift").out;
  // An answer "%1" written bare would look like the start of a weight. The right one is therefore
  // "=%100%%1", weight 100 and then the text "%1", and the wrong one "~%0%%2". The answer "3"
  // needs no weight. The "#" of the question's name is escaped too.
  EXPECT_NE(gift.find("\n$CATEGORY: $course$/top/Myolex/Random Questions\n\n::\\#155::a \\~ b "
                      "\\= c \\# d \\{e\\} f\\: g \\\\ h? {\n\t=%100%%1\n\t~%0%%2\n\t~3\n"),
            std::string::npos)
      << gift;
  WriteFile(dir / "s.gift", gift);
  ASSERT_EQ(RunTool(dir, "build s.gift -o t.dat").status, 0);
  EXPECT_EQ(RunTool(dir, "export t.dat").out, special);
}

// Spreadsheet files, typographic characters, encodings.

TEST(BankSpreadsheets, ASpreadsheetsOwnFileIsOneLineSayingHowToSaveIt) {
  TempDir dir;
  // A ZIP entry starts with this four-byte mark, and its file name follows at byte 30; the 26
  // filler bytes make up the difference. Both kinds of zipped spreadsheet share this start, so
  // only the names inside tell them apart.
  std::string zip = "PK\x03\x04" + std::string(26, '\x01');
  const std::string ods =
      zip + "mimetypeapplication/vnd.oasis.opendocument.spreadsheetPK" + std::string(200, '\x07');
  const std::string xlsx = zip + "[Content_Types].xml" + std::string(100, '\x02') + "PK\x03\x04" +
                           std::string(26, '\x01') + "xl/workbook.xml" + std::string(200, '\x03');
  // The word that identifies the workbook comes 508 bytes into the file, so the first few bytes
  // alone are not enough to find it.
  const std::string xls =
      std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(500, '\0') + "Workbook";
  const std::string how =
      ", not a CSV file: save the sheet as CSV UTF-8 and give that file instead (LibreOffice: "
      "File > Save a Copy, Text CSV (.csv), Character set Unicode (UTF-8); Excel: File > Save "
      "As, CSV UTF-8 (Comma delimited); Google Sheets: File > Download, Comma Separated Values "
      "(.csv))\n";
  const std::pair<std::string, std::string> cases[] = {
      {ods, "an OpenDocument spreadsheet (.ods)"},
      {xlsx, "an Excel workbook (.xlsx)"},
      {xls, "an Excel 97-2003 workbook (.xls)"},
  };
  for (const auto& [bytes, kind] : cases) {
    SCOPED_TRACE(kind);
    WriteFile(dir / "class.csv", bytes);  // its name says CSV; its bytes do not
    for (const char* command : {"build class.csv -o x.dat", "check class.csv"}) {
      const ToolRun run = RunTool(dir, command);
      EXPECT_EQ(run.status, 1);
      // The whole error output is this one line, with no place in the file and no count of faults
      // after it.
      EXPECT_EQ(run.err, "myolex-bank: class.csv: the file is " + kind + how);
      EXPECT_EQ(run.out, "");
    }
  }
}

// Some string literals below are split in two, as between "\x97" and "3" or "\x91" and "f". A
// hexadecimal escape takes in every hexadecimal digit that follows, so without the split the next
// letter would become part of the byte.
TEST(BankSpreadsheets, PlainPunctuationReplacesTypographicCharactersAndCountsThem) {
  TempDir dir;
  // AutoCorrect's characters, one cell with a fault after a three-character replacement.
  WriteFile(dir / "q.csv", kCsvHeader +
                               "#1,The knee\xE2\x80\x99s \xE2\x80\x9Cscrew\xE2\x80\x9D "
                               "home\xE2\x80\xA6,*a \xE2\x80\x93 b,c \xE2\x80\x94 d,"
                               "2\xC3\x97"
                               "3,e\xE2\x80\x91"
                               "f,\xE2\x80\x98g\xE2\x80\x99\n");
  WriteFile(dir / "bad.csv", kCsvHeader + "#1,Q\xE2\x80\xA6 \xE2\x82\xAC,*a,b,c,d,e\n");
  ToolRun run = RunTool(dir, "build q.csv -o a.dat --plain-punctuation");
  EXPECT_EQ(run.status, 0) << run.err;
  // The counts add up to the total: two of the closing single quote, one as an apostrophe and one
  // after "g", and one each of the other eight characters make 10.
  EXPECT_EQ(run.out,
            "a.dat: 1 question\n  plain punctuation: 10 replaced: 2 \xE2\x80\x99 by ', "
            "1 \xE2\x80\x98 by ', 1 \xE2\x80\x9C by \", 1 \xE2\x80\x9D by \", 1 \xE2\x80\x93 by -, "
            "1 \xE2\x80\x94 by -, 1 \xE2\x80\xA6 by ..., 1 \xC3\x97 by x, 1 \xE2\x80\x91 by -\n");
  // The first cell now holds plain double quotes, so the export has to quote it and double them.
  // The three dots that replaced one character are ordinary text.
  EXPECT_EQ(RunTool(dir, "export a.dat").out,
            kCsvHeader + "#1,\"The knee's \"\"screw\"\" home...\",*a - b,c - d,2x3,e-f,'g'\n");
  // The faults left are where they stand in the file; check counts as build does.
  run = RunTool(dir, "check bad.csv --plain-punctuation");
  // In "#1,Q… €" the euro sign is the seventh character. The replacement before it grows from one
  // character to three, so a place taken from the changed text would be 9.
  EXPECT_EQ(FaultLines(run, "bad.csv"),
            (std::vector<std::string>{"2:7: \"\xE2\x82\xAC\" (U+20AC) in QUEST is not in code "
                                      "page 437",
                                      " 1 fault"}));
  WriteFile(dir / "q.gift", "Which\xE2\x80\x99s right? {=a\xE2\x80\xA6 ~b ~c ~d ~e}\n");
  // The option is not tied to CSV: a question and an answer in GIFT are changed and counted in the
  // same way.
  run = RunTool(dir, "check q.gift --plain-punctuation");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("plain punctuation: 2 replaced: 1 \xE2\x80\x99 by ', 1 \xE2\x80\xA6 by "
                         "...\n"),
            std::string::npos);
}

TEST(BankSpreadsheets, EncodingHintsAndExportWithAByteOrderMark) {
  TempDir dir;
  // UTF-8 read as Windows-1252 and saved again: "calcanéus" as "calcanÃ©us".
  WriteFile(dir / "q.csv", kCsvHeader + "#1,The calcan\xC3\x83\xC2\xA9us?,*a,b,c,d,e\n");
  ToolRun run = RunTool(dir, "check q.csv");
  // The letter é is the bytes C3 A9 in UTF-8. Read one by one as Windows-1252 they become "Ã" and
  // "©", and the fault is reported at the first of them, column 14, after "#1,The calcan". Only
  // this first line is compared.
  EXPECT_EQ(FaultLines(run, "q.csv").front(),
            "2:14: \"\xC3\x83\" (U+00C3) in QUEST is not in code page 437 (UTF-8 read as "
            "Windows-1252, as in \"calcan\xC3\x83\xC2\xA9us\": open the CSV again with the "
            "character set Unicode (UTF-8), or export the bank with --bom)");
  WriteFile(dir / "r.csv", kCsvHeader + "#1,The calcan\xC3\xA9us?,*a,b,c,d,e\n");
  ASSERT_EQ(RunTool(dir, "build r.csv -o a.dat").status, 0);
  run = RunTool(dir, "export a.dat --bom -o b.csv");
  EXPECT_EQ(run.status, 0);
  // The mark is the only difference: after it the export gives back the source byte for byte,
  // accented letter included.
  EXPECT_EQ(ReadFile(dir / "b.csv"), "\xEF\xBB\xBF" + ReadFile(dir / "r.csv"));
  // An export with the mark can be built again, so the mark is not read as part of the first
  // header cell.
  EXPECT_EQ(RunTool(dir, "build b.csv -o c.dat").status, 0);
}

TEST(BankSpreadsheets, CheckTellsADatabaseFromABankByContent) {
  TempDir dir;
  WriteFile(dir / "Questions.txt", kCsvHeader + "#1,Q,*a,b,c,d,e\n");
  // The names are misleading on purpose: the spreadsheet is called .txt and the database .csv.
  ASSERT_EQ(RunTool(dir, "build Questions.txt -o bank.csv").status, 0);
  // The 28 characters are the file's line, its line break and the two blanks that indent the line
  // after it. A report of areas must therefore follow, but what it says is not compared.
  EXPECT_EQ(RunTool(dir, "check Questions.txt").out.substr(0, 28), "Questions.txt: 1 question\n  ");
  EXPECT_EQ(RunTool(dir, "check bank.csv").out.substr(0, 23), "bank.csv: 1 question\n  ");
  EXPECT_EQ(RunTool(dir, "check bank.csv").status, 0);
}

TEST(BankSpreadsheets, TheNewOptionsBelongToTheirCommands) {
  TempDir dir;
  // None of the files named here exists in the directory, so each message also shows that options
  // are checked before a file is opened.
  const std::pair<const char*, const char*> cases[] = {
      {"build q.csv -o x.dat --from=xml",
       "myolex-bank: build: \"--from\" takes csv, gift, aiken or moodle, not \"xml\""},
      {"check q.csv --area=arm",
       "myolex-bank: check: \"--area\" takes lower, upper or general, not \"arm\""},
      {"export x.dat --to gift --bom", "myolex-bank: export: \"--bom\" is for CSV only"},
      {"build q.csv -o x.dat --to=gift", "myolex-bank: build: takes no \"--to\""},
      {"export x.dat --plain-punctuation", "myolex-bank: export: takes no \"--plain-punctuation\""},
      {"template --from=csv", "myolex-bank: template: takes no \"--from\""},
      {"build q.csv -o x.dat --from", "myolex-bank: build: \"--from\" needs a format"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(args);
    const ToolRun run = RunTool(dir, args);
    // A wrong command line gives status 2, which keeps it apart from the 1 for a bank with faults.
    EXPECT_EQ(run.status, 2);
    // Only the first line of the error output is compared; whatever the tool prints after it is
    // left open.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')), message);
  }
}

}  // namespace
}  // namespace myolex::testing
