// Question data that tries to drive the terminal (escape sequences, C1 controls, stray bytes)
// is shown as code page 437 glyphs only: the program's output holds no control sequence but
// its own, on a UTF-8 terminal and on one without UTF-8.
#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "support/e2e.h"

namespace myolex::e2e {
namespace {

// The hand-made bank: question #1, every text full of controls; AN2 is marked.
const std::string kQuest = std::string(
    "Q\x1b]0;pwned\x07 \x1b[2J\x1b[?1049l\x1bP1$q\x1b\\ tab\t cr\r lf\n del\x7f nul\0end", 57);
const std::string kAnswers[5] = {
    "\xc2\x9b"
    "31m C1 CSI, \xc2\x9d"
    "0;x\xc2\x9c OSC, \xc2\x85 NEL, \x1b[5m esc",
    "*Lone \x9b byte, \x1b[?25l hidden",
    "plain \xc3\xa9 answer",
    "\x1b[6n report",
    "\x1b"
    "c reset",
};

// Writes the bank as the question table with its index, through SQLite's C API.
void WriteHostileBank(const std::filesystem::path& path, const std::string& extraColumn = "") {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string schema =
      "CREATE TABLE AnatDat (QNUM CHAR(5), QUEST CHAR(255), AN1 CHAR(150), "
      "AN2 CHAR(150), AN3 CHAR(150), AN4 CHAR(150), AN5 CHAR(150)" +
      extraColumn + "); CREATE UNIQUE INDEX Q ON AnatDat (QNUM);";
  ASSERT_EQ(sqlite3_exec(db, schema.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT INTO AnatDat (QNUM, QUEST, AN1, AN2, AN3, AN4, AN5) "
                               "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                               -1, &insert, nullptr),
            SQLITE_OK);
  const std::string* texts[7] = {nullptr,      &kQuest,      &kAnswers[0], &kAnswers[1],
                                 &kAnswers[2], &kAnswers[3], &kAnswers[4]};
  sqlite3_bind_text(insert, 1, "#1", -1, SQLITE_STATIC);
  for (int i = 1; i < 7; ++i) {
    sqlite3_bind_text(insert, i + 1, texts[i]->data(), static_cast<int>(texts[i]->size()),
                      SQLITE_STATIC);
  }
  EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

// The first thing in bytes that is not the program's own kind of output: a control byte but
// ESC, CR, LF and BS; an escape sequence but CSI, a character set choice and ESC 7/8/=/>;
// a C1 control or malformed UTF-8 (when utf8), any byte above 127 (otherwise). "" if none.
std::string ForeignControl(const std::string& bytes, bool utf8) {
  auto at = [&](std::size_t i, const std::string& what) {
    return what + " at byte " + std::to_string(i) + ": \"" + bytes.substr(i > 8 ? i - 8 : 0, 24) +
           "\"";
  };
  for (std::size_t i = 0; i < bytes.size();) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1b) {
      if (i + 1 >= bytes.size()) return at(i, "a lone ESC");
      const char kind = bytes[i + 1];
      if (kind == '[') {
        std::size_t k = i + 2;
        while (k < bytes.size() && bytes[k] >= 0x30 && bytes[k] <= 0x3f) ++k;
        while (k < bytes.size() && bytes[k] >= 0x20 && bytes[k] <= 0x2f) ++k;
        if (k >= bytes.size() || bytes[k] < 0x40 || bytes[k] > 0x7e) {
          return at(i, "a broken CSI");
        }
        i = k + 1;
      } else if ((kind == '(' || kind == ')') && i + 2 < bytes.size()) {
        i += 3;
      } else if (kind == '7' || kind == '8' || kind == '=' || kind == '>') {
        i += 2;
      } else {
        return at(i, std::string("the escape sequence ESC ") + kind);
      }
      continue;
    }
    if (c < 0x20 && c != '\r' && c != '\n' && c != '\b')
      return at(i, "control byte " + std::to_string(c));
    if (c == 0x7f) return at(i, "DEL");
    if (c < 0x80) {
      ++i;
      continue;
    }
    if (!utf8) return at(i, "byte " + std::to_string(c) + " on a terminal without UTF-8");
    const std::size_t len = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 ? 2 : 0;
    if (len == 0 || i + len > bytes.size()) return at(i, "malformed UTF-8");
    char32_t cp = c & (0x7f >> len);
    for (std::size_t k = 1; k < len; ++k) {
      const auto d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xc0) != 0x80) return at(i, "malformed UTF-8");
      cp = (cp << 6) | (d & 0x3f);
    }
    if (cp >= 0x80 && cp <= 0x9f) return at(i, "a C1 control in UTF-8");
    i += len;
  }
  return "";
}

TEST(HostileData, ControlCharactersOfTheBankReachTheScreenAsGlyphsOnly) {
  struct Case {
    const char* name;
    const char* lang;
    bool utf8;
  };
  const Case cases[] = {{"UTF-8 terminal", "C.UTF-8", true},
                        {"terminal without UTF-8", "C", false}};
  // Both run at once: the start-up banner takes seconds.
  std::vector<std::unique_ptr<TempDir>> dirs;
  std::vector<std::unique_ptr<Terminal>> runs;
  for (const Case& c : cases) {
    auto& dir = dirs.emplace_back(std::make_unique<TempDir>());
    WriteHostileBank(dir->path() / "Anatomy.dat");
    Options o;
    o.cwd = dir->path();
    o.env = {std::string("LANG=") + c.lang, std::string("LC_ALL=") + c.lang};
    runs.push_back(std::make_unique<Terminal>(o));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    Terminal& t = *runs[i];
    ASSERT_TRUE(WaitForMainMenu(t)) << t.Dump();
    t.Type("c");
    ASSERT_TRUE(t.WaitForText(kAreaDialog)) << t.Dump();
    t.Type("\r");
    ASSERT_TRUE(t.WaitForTextAt(23, 25, kAnswerPrompt)) << t.Dump();
    ASSERT_TRUE(t.WaitForQuiet());

    if (cases[i].utf8) {
      // Each stored byte in its own cell, as its glyph: ESC ←, BEL •, Tab ○, CR ♪, LF ◙,
      // DEL ⌂, NUL a blank; C1 controls and stray bytes, which code page 437 lacks, as "?".
      EXPECT_EQ(t.Rect(3, 1, 3, 57),
                "Q\u2190]0;pwned\u2022 \u2190[2J\u2190[?1049l\u2190P1$q\u2190\\ tab\u25cb "
                "cr\u266a lf\u25d9 del\u2302 nul end\n");
      EXPECT_EQ(t.Rect(7, 1, 7, 39), "?31m C1 CSI, ?0;x? OSC, ? NEL, \u2190[5m esc\n");
      EXPECT_EQ(t.Rect(10, 1, 10, 26), "Lone ? byte, \u2190[?25l hidden\n");
      EXPECT_EQ(t.Rect(16, 1, 19, 8), "\u2190[6n rep\n        \n        \n\u2190c reset\n");
    } else {
      // Without UTF-8 the glyphs are look-alikes; the texts around them stay readable.
      EXPECT_TRUE(t.Find("]0;pwned").has_value()) << t.Dump();
      EXPECT_TRUE(t.Find("[?25l hidden").has_value()) << t.Dump();
    }
    EXPECT_TRUE(t.Modes().altScreen) << "the data left the alternate screen";
    EXPECT_EQ(ForeignControl(t.Output(), cases[i].utf8), "");

    // The marked answer shown again with its "*", then the way out.
    t.Type("2");
    ASSERT_TRUE(t.WaitForText("SCORE:  100% OF  1 QUESTIONS.")) << t.Dump();
    t.Type("\x1b");
    ASSERT_TRUE(t.WaitForText(kEndPrompt)) << t.Dump();
    t.Type(" ");
    EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(0));
    EXPECT_TRUE(t.TerminalRestored());
  }
}

TEST(HostileData, AControlCharacterInTheTableLayoutIsNamedAsItsCode) {
  TempDir dir;
  WriteHostileBank(dir.path() / "Anatomy.dat", ", \"NOTE\x1b]0;x\x07\xc2\x9b\"");
  Options o;
  o.cwd = dir.path();
  o.stderrTo = Stream::kPipe;
  Terminal t(o);
  EXPECT_EQ(t.WaitForExit(kStartTimeout), ExitStatus::Code(1)) << t.Dump();
  EXPECT_EQ(t.Stderr(),
            "myolex: Anatomy.dat: the table \"AnatDat\" has an extra column "
            "\"NOTE<U+001B>]0;x<U+0007><U+009B>\"\n");
}

}  // namespace
}  // namespace myolex::e2e
