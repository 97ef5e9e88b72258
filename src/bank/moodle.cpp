// Moodle XML: <quiz> holding <question type="..."> elements; a "category" question names the
// category of the questions after it. Read with a small reader of XML's own (elements,
// attributes, character data, CDATA, comments, processing instructions, the five entities and
// character references), one question element at a time.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

#include "bank/byte_set.h"
#include "bank/import.h"
#include "text/cp437.h"

namespace myolex {

namespace {

// The bytes that end a run of character data (a carriage return is no column either): in text,
// and in attribute values in quotes or apostrophes.
constexpr auto kTextStops = ByteSet("<&\n\r");
// The quote that closes the value is a stop, so a run of TextPiece ends before it; "<" is one too,
// so that the loop in ReadElement meets it and can refuse it.
constexpr auto kAttributeStops = ByteSet("<&\n\r\"");
constexpr auto kApostropheStops = ByteSet("<&\n\r'");

// One element and what it holds: attributes, child elements, its own character data.
struct XmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  std::vector<XmlElement> children;
  // Emptied when the first child element is read, so blanks before that child do not count as
  // text.
  SourceText text;
  CsvPosition where;
  // The byte of its "<"; for a question it becomes ImportedQuestion::offset, from which ScanMoodle
  // can read the element again.
  std::size_t offset = 0;

  // The first direct child of that name, or null. The pointer goes into children, so it holds only
  // while this element is neither changed nor moved.
  const XmlElement* Child(std::string_view n) const {
    for (const XmlElement& c : children) {
      if (c.name == n) return &c;
    }
    return nullptr;
  }
  // An absent attribute and an empty one both give "", and TextOf relies on this to take a missing
  // format as HTML.
  std::string Attribute(std::string_view n) const {
    for (const auto& [k, v] : attributes) {
      if (k == n) return v;
    }
    return {};
  }
};

// The first syntax fault ends the reading: an XML file is well-formed or it is not.
struct XmlFault {
  // Thrown by XmlReader's Fail and FailAt and caught in ScanMoodle, which hands it to the fault
  // sink.
  BankFault fault;
};

// Invariant: pos_ is the position of byte at_.
class XmlReader {
 public:
  // The position starts at its default whatever at is: bytes skipped at the start of the file take
  // no column, and a reader started at a question's offset does not know its real line.
  XmlReader(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  bool AtEnd() const { return at_ >= text_.size(); }
  // At the end of the text substr gives an empty view, so the answer is false there and callers
  // need no AtEnd test first.
  bool LooksAt(std::string_view s) const { return text_.substr(at_, s.size()) == s; }
  CsvPosition Where() const { return pos_; }
  std::size_t Offset() const { return at_; }

  // Needs a byte to read (not AtEnd). A column is one UTF-8 character: of the two bytes C3 A9, the
  // first counts and the second, of the form 10xxxxxx, does not.
  void Step() {
    const auto c = static_cast<unsigned char>(text_[at_]);
    if (c == '\n') {
      ++pos_.line;
      pos_.column = 1;
    } else if ((c & 0xC0) != 0x80 && c != '\r') {
      ++pos_.column;
    }
    ++at_;
  }
  void Skip(std::size_t n) {
    // Stops at the end of the text, so a count that is too large does no harm.
    for (std::size_t k = 0; k < n && !AtEnd(); ++k) Step();
  }
  void SkipSpace() {
    while (!AtEnd() && IsSpace(text_[at_])) Step();
  }
  [[noreturn]] void Fail(const std::string& what) const { throw XmlFault{{pos_, what}}; }
  [[noreturn]] void FailAt(CsvPosition where, const std::string& what) const {
    throw XmlFault{{where, what}};
  }

  // Skips comments, processing instructions and a document type (and blanks between them).
  void SkipMisc() {
    for (;;) {
      SkipSpace();
      if (LooksAt("<!--")) {
        SkipPast("-->", "the comment is not closed by \"-->\"");
      } else if (LooksAt("<?")) {
        SkipPast("?>", "the processing instruction is not closed by \"?>\"");
      } else if (LooksAt("<!DOCTYPE")) {
        // A ">" inside the square brackets belongs to a declaration and does not end the document
        // type: in <!DOCTYPE quiz [<!ENTITY a "b">]> only the last one, at depth 0, does. What is
        // declared there is not kept.
        int depth = 0;
        while (!AtEnd() && !(text_[at_] == '>' && depth == 0)) {
          depth += text_[at_] == '[' ? 1 : text_[at_] == ']' ? -1 : 0;
          Step();
        }
        if (AtEnd()) Fail("the document type is not closed by \">\"");
        Step();
      } else {
        return;
      }
    }
  }

  // Reads the element that starts here ("<"), with everything in it.
  void ReadElement(XmlElement& e) {
    e.where = pos_;
    e.offset = at_;
    Step();  // '<'
    e.name = Name("an element's name");
    for (;;) {
      // Noted before the blanks are skipped, because the test further down can no longer see them:
      // a="1"b="2" is a fault, while ">" and "/>" may follow directly.
      const bool spaced = !AtEnd() && IsSpace(text_[at_]);
      SkipSpace();
      if (AtEnd()) Fail("the tag <" + e.name + "> is not closed by \">\"");
      if (LooksAt("/>")) {
        Skip(2);
        // An element closed by "/>" has no content and no end tag, so the content loop must not
        // run.
        return;
      }
      if (text_[at_] == '>') {
        Step();
        break;
      }
      if (!spaced) Fail("a blank must come before an attribute");
      // Kept for the faults found only once the value has been read, so that they point at the
      // attribute and not past it.
      const CsvPosition at = pos_;
      std::string name = Name("an attribute's name");
      SkipSpace();
      if (AtEnd() || text_[at_] != '=') Fail("\"=\" must follow the attribute " + name);
      Step();
      SkipSpace();
      if (AtEnd() || (text_[at_] != '"' && text_[at_] != '\'')) {
        Fail("the value of the attribute " + name + " must be in quotes");
      }
      const char quote = text_[at_];
      Step();
      SourceText value;
      while (!AtEnd() && text_[at_] != quote) {
        if (text_[at_] == '<') Fail("\"<\" in the value of the attribute " + name);
        // Takes at least one byte on each call or throws, so the loop ends; entities in the value
        // are decoded here.
        TextPiece(value, quote);
      }
      if (AtEnd()) FailAt(at, "the value of the attribute " + name + " is not closed");
      Step();
      for (const auto& [k, v] : e.attributes) {
        if (k == name) FailAt(at, "the attribute " + name + " is given twice");
      }
      e.attributes.emplace_back(std::move(name), value.text());
    }
    // The content, up to the end tag.
    for (;;) {
      if (AtEnd())
        FailAt(e.where, "the element <" + e.name + "> is not closed by </" + e.name + ">");
      // This form, the comment, the CDATA section and the processing instruction all begin with
      // "<" too, so they must be tested before the case of a child element.
      if (LooksAt("</")) {
        const CsvPosition at = pos_;
        Skip(2);
        const std::string name = Name("an end tag's name");
        SkipSpace();
        if (AtEnd() || text_[at_] != '>')
          Fail("the end tag </" + name + "> is not closed by \">\"");
        Step();
        if (name != e.name) {
          FailAt(at, "the end tag </" + name + "> does not match <" + e.name + "> (line " +
                         std::to_string(e.where.line) + ")");
        }
        return;
      }
      if (LooksAt("<!--")) {
        SkipPast("-->", "the comment is not closed by \"-->\"");
      } else if (LooksAt("<![CDATA[")) {
        Skip(9);
        // The end is looked up first, since nothing inside the section is markup: "&amp;" stays
        // five characters there. An empty section runs the loop below not once.
        const std::size_t end = text_.find("]]>", at_);
        if (end == std::string_view::npos) Fail("the CDATA section is not closed by \"]]>\"");
        while (at_ < end) Literal(e.text, end);
        Skip(3);
      } else if (LooksAt("<?")) {
        SkipPast("?>", "the processing instruction is not closed by \"?>\"");
      } else if (text_[at_] == '<') {
        // The text of an element that holds elements is only the blanks between them.
        if (e.children.empty()) {
          e.text = SourceText();
          e.children.reserve(e.name == "question" ? 16 : 2);
        }
        // The reference to the new child stays good during the call, because the recursion adds
        // only to the child's own children and not to this vector.
        ReadElement(e.children.emplace_back());
      } else if (!e.children.empty() && IsSpace(text_[at_])) {
        SkipSpace();
      } else if (!e.children.empty()) {
        // Text after a child is dropped, but still read as character data, so that a bad entity in
        // it is a fault like anywhere else.
        SourceText unused;
        TextPiece(unused);
      } else {
        TextPiece(e.text);
      }
    }
  }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

  void SkipPast(std::string_view end, const char* fault) {
    // The fault is reported where the construct opens. Going to its end byte by byte keeps pos_
    // right across the lines it covers.
    const CsvPosition at = pos_;
    const std::size_t found = text_.find(end, at_);
    if (found == std::string_view::npos) FailAt(at, fault);
    while (at_ < found + end.size()) Step();
  }

  // Leaves at_ on the first byte that cannot be in a name; the caller checks what stands there.
  // Bytes from 0x80 up are taken as they are, so names with UTF-8 letters pass.
  std::string Name(const char* what) {
    const std::size_t begin = at_;
    while (!AtEnd()) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      const bool inName = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_' || c == ':' || c == '-' || c == '.' ||
                          c >= 0x80;
      if (!inName) break;
      Step();
    }
    if (at_ == begin) Fail(std::string(what) + " is missing");
    return std::string(text_.substr(begin, at_ - begin));
  }

  // Text as it stands up to stop (or a line end, where a new piece begins), into out.
  void Literal(SourceText& out, std::size_t stop) {
    // Taken before at_ moves, as the anchor of the piece. The columns are summed and added once
    // after the loop, which must happen before the Step over a line end sets the column back to 1.
    const CsvPosition where = pos_;
    const std::size_t begin = at_;
    int columns = 0;
    for (; at_ < stop; ++at_) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      if (c == '\n') break;
      columns += (c & 0xC0) != 0x80 && c != '\r' ? 1 : 0;
    }
    pos_.column += columns;
    if (at_ < stop) Step();  // the line end itself ends the piece
    // Handed over as the file's own bytes, with the line end included, so each piece lies on one
    // line as SourceText requires.
    out.AppendFromFile(text_.substr(begin, at_ - begin), where);
  }

  // One piece of character data: a run of text, or one entity or character reference.
  void TextPiece(SourceText& out, char quote = '<') {
    if (text_[at_] == '&') {
      const CsvPosition where = pos_;
      // A ";" more than 12 bytes on is taken to belong to other text, so the fault is a stray "&"
      // and not an unknown entity. The longest character reference needed, &#x10FFFF;, has its ";"
      // 9 bytes on.
      const std::size_t semi = text_.find(';', at_);
      if (semi == std::string_view::npos || semi - at_ > 12)
        Fail("\"&\" begins no entity (write &amp;)");
      const std::string_view name = text_.substr(at_ + 1, semi - at_ - 1);
      std::string piece;
      if (name == "lt") {
        piece = "<";
      } else if (name == "gt") {
        piece = ">";
      } else if (name == "amp") {
        piece = "&";
      } else if (name == "quot") {
        piece = "\"";
      } else if (name == "apos") {
        piece = "'";
      } else if (name.size() > 1 && name[0] == '#') {
        // Only a small "x" marks hexadecimal. "&#x41;" gives the digits "41" in base 16 and
        // "&#65;" gives "65" in base 10, both 65, the letter A.
        const bool hex = name[1] == 'x';
        const std::string digits(name.substr(hex ? 2 : 1));
        char* end = nullptr;
        const unsigned long v = std::strtoul(digits.c_str(), &end, hex ? 16 : 10);
        // A leftover character means that the digits did not run to the end. A number too large
        // for strtoul comes back as its maximum, which the upper limit refuses as well.
        if (digits.empty() || *end != '\0' || v == 0 || v > 0x10FFFF) {
          Fail("the character reference &" + std::string(name) + "; is not a character");
        }
        AppendUtf8(piece, static_cast<char32_t>(v));
      } else {
        Fail("the entity &" + std::string(name) +
             "; is not one of XML's (&lt; &gt; &amp; &quot; &apos;)");
      }
      while (at_ <= semi) Step();
      // Not AppendFromFile: the decoded character is not the bytes in the file, so the text is no
      // longer raw. Its position is that of the "&".
      out.Append(piece, where);
      return;
    }
    // A run of text up to the next markup, taken a line at a time.
    const CsvPosition where = pos_;
    const std::size_t begin = at_;
    const std::array<bool, 256>& stops = quote == '"'    ? kAttributeStops
                                         : quote == '\'' ? kApostropheStops
                                                         : kTextStops;
    int columns = 0;
    for (; at_ < text_.size(); ++at_) {
      const auto c = static_cast<unsigned char>(text_[at_]);
      // Only a carriage return does not end the run; it is in the table so that ordinary bytes
      // need a single lookup before they are counted.
      if (stops[c]) {
        if (c != '\r') break;
        continue;  // part of the text, but no column
      }
      columns += (c & 0xC0) != 0x80 ? 1 : 0;
    }
    pos_.column += columns;
    if (at_ < text_.size() && text_[at_] == '\n') Step();  // the line end ends the piece
    out.AppendFromFile(text_.substr(begin, at_ - begin), where);
  }

  // Not owned: the file's bytes must outlive the reader and each SourceText filled from it.
  std::string_view text_;
  std::size_t at_;
  // Moves together with at_: code that advances at_ without Step must add the columns itself, as
  // Literal and TextPiece do.
  CsvPosition pos_;
};

// For names, categories and flags, where positions no longer matter; SourceText::Trim keeps them.
// The casts are needed because std::isspace is undefined for negative values, which bytes of UTF-8
// can be as char.
std::string Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

// The text of a <text> child of e (a question text, feedback or answer) in its format: HTML
// made plain, plain text as it stands (its line ends made blanks), other formats trimmed too.
SourceText TextOf(const XmlElement* e, std::vector<BankFault>& faults) {
  // A missing element and one without a <text> both give an empty text and no fault here.
  if (e == nullptr) return {};
  const XmlElement* t = e->Child("text");
  if (t == nullptr) return {};
  const std::string format = e->Attribute("format");
  if (format == "html" || format.empty()) return PlainOfHtml(t->text, faults);
  SourceText plain = JoinLines(t->text);
  // Text marked plain_text keeps the blanks at its ends, so what WriteMoodle writes in that format
  // is not trimmed on the way back.
  if (format != "plain_text") plain.Trim();
  return plain;
}

// The start of a refusal, which ReadQuestion completes with what the quiz does ask; a type not
// listed is quoted as it stands in the file.
std::string KindOf(const std::string& type) {
  if (type == "truefalse") return "a true/false question";
  if (type == "shortanswer") return "a short-answer question";
  if (type == "numerical") return "a numerical question";
  if (type == "matching") return "a matching question";
  if (type == "essay") return "an essay question";
  if (type == "description") return "a description (no question to answer)";
  if (type == "multianswer") return "an embedded-answers (Cloze) question";
  if (type.empty()) return "a question without a type";
  return "a question of type \"" + type + "\"";
}

// The question of a <question> element; category is set by a category question.
void ReadQuestion(const XmlElement& e, std::string& category, const QuestionSink& sink) {
  const std::string type = e.Attribute("type");
  if (type == "category") {
    const XmlElement* c = e.Child("category");
    const XmlElement* t = c != nullptr ? c->Child("text") : nullptr;
    // The path is in <category><text>, or directly in <category> when there is no <text>; with
    // neither, the category is cleared. Nothing goes to the sink, but the questions that follow
    // are given this value.
    category = t != nullptr ? Trim(t->text.text()) : (c != nullptr ? Trim(c->text.text()) : "");
    return;
  }
  ImportedQuestion q;
  q.where = e.where;
  q.offset = e.offset;
  // Stands in until the first <answer> is met, so that a question with no answers still has a
  // place for the fault of their count.
  q.answersAt = e.where;
  q.category = category;
  if (const XmlElement* name = e.Child("name")) {
    if (const XmlElement* t = name->Child("text")) q.named = QuestionNumber(Trim(t->text.text()));
  }
  // Refused questions still reach the sink, with their place, category and number but without text
  // or answers.
  if (type != "multichoice") {
    q.refusal = KindOf(type) + ": the quiz asks only multiple choice with five answers, one right";
    q.refusalAt = e.where;
    sink(std::move(q));
    return;
  }
  if (const XmlElement* single = e.Child("single")) {
    const std::string v = Trim(single->text.text());
    // Only an explicit "false" or "0" refuses the question; when <single> is missing it is read on
    // as one with a single right answer.
    if (v == "false" || v == "0") {
      q.refusal =
          "a multiple-answer question (<single>false</single>): the quiz asks questions "
          "with one right answer";
      q.refusalAt = single->where;
      sink(std::move(q));
      return;
    }
  }
  q.text = TextOf(e.Child("questiontext"), q.faults);
  if (q.text.empty() && e.Child("questiontext") != nullptr) q.text.Append("", e.where);
  // Faults are gathered in reading order: the question's text, then the note, then the answers,
  // even if the file has these elements in another order.
  q.note = TextOf(e.Child("generalfeedback"), q.faults);
  bool first = true;
  for (const XmlElement& c : e.children) {
    if (c.name != "answer") continue;
    if (first) q.answersAt = c.where;
    first = false;
    ImportedAnswer a;
    a.where = c.where;
    // The fraction is already a percentage: "100" gives 100, the right answer, and "33.33333"
    // partial credit. An absent or unreadable one gives 0, a wrong answer.
    a.weight = std::strtod(c.Attribute("fraction").c_str(), nullptr);
    a.text = TextOf(&c, q.faults);
    q.answers.push_back(std::move(a));
  }
  sink(std::move(q));
}

}  // namespace

// Each question goes to the sink as soon as its element is complete, and category carries over
// from one to the next. A syntax fault unwinds to the handler at the end, so at most one is
// reported, and the questions before it have already been handed on.
void ScanMoodle(std::string_view text, const QuestionSink& question, const FaultSink& fault,
                std::size_t from) {
  std::string category;
  try {
    if (from != kWholeFile) {
      // from must be the "<" of a question, as ImportedQuestion::offset gives it. Category
      // elements before it are not read, so the question comes back with no category.
      XmlReader reader(text, from);
      XmlElement e;
      reader.ReadElement(e);
      ReadQuestion(e, category, question);
      return;
    }
    // A UTF-8 byte order mark is stepped over without taking a column.
    XmlReader reader(text, text.starts_with("\xEF\xBB\xBF") ? 3 : 0);
    reader.SkipMisc();
    if (reader.AtEnd() || !reader.LooksAt("<"))
      reader.Fail("no element: a Moodle XML file is <quiz> and its questions");
    // The root, read a question at a time.
    const CsvPosition rootAt = reader.Where();
    // ReadElement is not used for the root, since it would build the tree of the whole file before
    // the first question could be handed on.
    reader.Step();
    if (!reader.LooksAt("quiz")) {
      reader.FailAt(rootAt,
                    "the file's element is not <quiz>: Moodle XML holds its questions in <quiz>");
    }
    reader.Skip(4);
    reader.SkipSpace();
    // An empty <quiz/> is a file with no questions, not a fault.
    if (reader.LooksAt("/>")) return;
    if (!reader.LooksAt(">")) reader.Fail("the tag <quiz> is not closed by \">\"");
    reader.Step();
    for (;;) {
      reader.SkipMisc();
      if (reader.AtEnd()) reader.FailAt(rootAt, "the element <quiz> is not closed by </quiz>");
      // Must come before the test for "<", or the end tag would be read as one more element.
      if (reader.LooksAt("</quiz")) {
        reader.Skip(6);
        reader.SkipSpace();
        if (!reader.LooksAt(">")) reader.Fail("the end tag </quiz> is not closed by \">\"");
        reader.Step();
        reader.SkipMisc();
        if (!reader.AtEnd()) reader.Fail("text after the end of <quiz>");
        return;
      }
      if (!reader.LooksAt("<")) reader.Fail("text in <quiz> outside its questions");
      XmlElement e;
      reader.ReadElement(e);
      // Any other element in <quiz> is dropped, though it had to be well-formed to get this far.
      if (e.name == "question") ReadQuestion(e, category, question);
    }
  } catch (const XmlFault& f) {
    // The exception is caught as const and the sink takes an rvalue, hence the copy.
    BankFault copy = f.fault;
    fault(std::move(copy));
  }
}

namespace {

// Escapes what element text needs, so "a < b & c" becomes "a &lt; b &amp; c". Quotes stay as they
// are, so this does not serve for attribute values.
void AppendXml(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      default:
        // A control character XML 1.0 cannot hold at all (a faulty bank's): the replacement
        // character, so that the file stays well-formed.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') {
          out += "\xEF\xBF\xBD";
        } else {
          out += c;
        }
    }
  }
}

// The format plain_text makes TextOf take the text literally when it is read back: a "<" in it
// returns as a character and is not looked at as HTML.
void AppendText(std::string& out, std::string_view indent, std::string_view element,
                std::string_view text) {
  out += indent;
  out += '<';
  out += element;
  out += " format=\"plain_text\"><text>";
  AppendXml(out, text);
  out += "</text></";
  out += element;
  out += ">\n";
}

}  // namespace

std::string WriteMoodle(std::vector<StoredRow> rows, const BankNotes& notes) {
  // The order by number brings the rows of an area together, so each category is written once.
  // Rows with the same number keep the order they came in.
  std::stable_sort(rows.begin(), rows.end(), [](const StoredRow& a, const StoredRow& b) {
    return QuestionNumber(a[0]) < QuestionNumber(b[0]);
  });
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!-- A question bank of Myolex, exported by myolex-bank: each question is named by its "
      "number, its teaching note is its general feedback. -->\n"
      "<quiz>\n";
  // Empty at first and so unequal to any area: the first row always writes its category. Later a
  // change does, as from question 79 (lower) to 80 (upper).
  std::optional<BankArea> area;
  for (const StoredRow& row : rows) {
    if (const BankArea here = AreaOfNumber(QuestionNumber(row[0])); here != area) {
      area = here;
      out += "  <question type=\"category\">\n    <category><text>";
      AppendXml(out, CategoryOfArea(here));
      out += "</text></category>\n  </question>\n";
    }
    out += "  <question type=\"multichoice\">\n    <name><text>";
    AppendXml(out, row[0]);
    out += "</text></name>\n";
    AppendText(out, "    ", "questiontext", row[1]);
    const auto note = notes.find(row[0]);
    // The element is written even when there is no note; it is then empty and reads back as an
    // empty note.
    AppendText(out, "    ", "generalfeedback", note != notes.end() ? note->second : "");
    // Of these settings ReadQuestion looks only at <single>, where "true" lets the question
    // through.
    out +=
        "    <defaultgrade>1</defaultgrade>\n"
        "    <penalty>0</penalty>\n"
        "    <hidden>0</hidden>\n"
        "    <single>true</single>\n"
        "    <shuffleanswers>false</shuffleanswers>\n"
        "    <answernumbering>123</answernumbering>\n";
    // Column 0 is the number and column 1 the question; the answers start at 2. The right one
    // carries a leading "*", which becomes the fraction: "*Biceps" is written as Biceps with 100.
    // The test for an empty answer comes before its first character is read.
    for (std::size_t k = 2; k < row.size(); ++k) {
      const bool right = !row[k].empty() && row[k][0] == '*';
      out += right ? "    <answer fraction=\"100\" format=\"plain_text\"><text>"
                   : "    <answer fraction=\"0\" format=\"plain_text\"><text>";
      AppendXml(out, right ? std::string_view(row[k]).substr(1) : std::string_view(row[k]));
      out += "</text></answer>\n";
    }
    out += "  </question>\n";
  }
  out += "</quiz>\n";
  return out;
}

}  // namespace myolex
