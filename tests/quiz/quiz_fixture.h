// A quiz on the headless device over a small question database made for the test.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/exit.h"
#include "console/headless.h"
#include "mouse/mouse.h"
#include "quiz/bank/store.h"
#include "quiz/quiz.h"
#include "window/window.h"

namespace myolex::testing {

// One question as the database stores it: number, question, five answers (one with "*").
struct Question {
  std::string qnum;
  std::string quest;
  std::string an[5];
};

// A question numbered n whose answer `marked` (1-5, 0 for none) carries the "*".
inline Question MakeQuestion(int n, int marked) {
  Question q{"#" + std::to_string(n), "Question " + std::to_string(n) + "?", {}};
  for (int k = 1; k <= 5; ++k) {
    q.an[k - 1] = (k == marked ? "*  " : "") + std::string("Answer ") + std::to_string(k) + " of " +
                  std::to_string(n);
  }
  return q;
}

// Writes an SQLite question table "AnatDat" with its unique index "Q"; returns its path.
inline std::string WriteDatabase(const std::vector<Question>& questions) {
  static std::atomic<int> serial{0};
  const std::string path = ::testing::TempDir() + "quiz_test_" + std::to_string(::getpid()) + "_" +
                           std::to_string(serial++) + ".dat";
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, kBankSchemaSql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_stmt* insert = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, "INSERT INTO AnatDat VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)", -1,
                               &insert, nullptr),
            SQLITE_OK);
  for (const Question& q : questions) {
    const std::string* cols[7] = {&q.qnum,  &q.quest, &q.an[0], &q.an[1],
                                  &q.an[2], &q.an[3], &q.an[4]};
    for (int i = 0; i < 7; ++i) {
      sqlite3_bind_text(insert, i + 1, cols[i]->c_str(), -1, SQLITE_TRANSIENT);
    }
    EXPECT_EQ(sqlite3_step(insert), SQLITE_DONE);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  sqlite3_close(db);
  return path;
}

// The headless device with a hook called on every key the program takes.
class HookedBackend : public HeadlessBackend {
 public:
  std::string TakeKey() override {
    std::string key = HeadlessBackend::TakeKey();
    if (!key.empty() && onKey) onKey();
    return key;
  }
  std::function<void()> onKey;
};

// The quiz with everything under it, fresh for each test. The wall clock starts at
// 5 January 1994, 13:05:09.
struct QuizRig {
  explicit QuizRig(const std::vector<Question>& questions, bool colour = true)
      : path(WriteDatabase(questions)) {
    device.SetColour(colour);
    device.SetWallClock(LocalTime{1994, 1, 5, 13, 5, 9, 0});
  }
  ~QuizRig() { std::filesystem::remove(path); }

  // The start-up sequence, as the program runs it.
  void StartUp() { quiz.StartUp(); }

  // Start-up and the main menu entry, then a test of the range low..high begun.
  void StartTest(int low, int high) {
    quiz.StartUp();
    quiz.MainMenuEntry();
    quiz.Preset(TestRange(low, high));
    quiz.TestStart();
  }

  // Queues PC key strings.
  void Keys(const std::vector<std::string>& keys) { device.PushKeys(keys); }

  // Runs the quiz loop until the script runs out; false if it left the loop for another reason.
  bool LoopUntilScriptEnds() {
    try {
      quiz.QuestionLoop();
    } catch (const ScriptExhausted&) {
      return true;
    }
    return false;
  }

  std::string Rows(int row1, int row2) const { return ScreenRows(console.Cells(), row1, row2); }
  std::string Attrs(int row1, int row2) const { return AttributeRows(console.Cells(), row1, row2); }
  // The text of row, columns col1..col2, as UTF-8.
  std::string Text(int row, int col1, int col2) const {
    std::string line = ScreenRows(console.Cells(), row, row);
    line.pop_back();
    // Rows are UTF-8; count characters, not bytes.
    std::string out;
    int col = 1;
    for (std::size_t i = 0; i < line.size();) {
      std::size_t len = 1;
      const auto c = static_cast<unsigned char>(line[i]);
      if (c >= 0xF0) {
        len = 4;
      } else if (c >= 0xE0) {
        len = 3;
      } else if (c >= 0xC0) {
        len = 2;
      }
      if (col >= col1 && col <= col2) out += line.substr(i, len);
      i += len;
      ++col;
    }
    for (; col <= col2; ++col) {
      if (col >= col1) out += ' ';
    }
    return out;
  }
  // The attribute byte of a cell.
  int Attr(int row, int col) const { return console.Cells()[CellIndex(row, col)].attr; }

  std::string path;
  HookedBackend device;
  Console console{device};
  Mouse mouse{console};
  WindowSystem windows{console, mouse};
  QuestionStore store;
  Quiz quiz{console, mouse, windows, store, path};
};

}  // namespace myolex::testing
