// The quiz flow: start-up, the main menu loop, the test start and the ways back from a test.
#include <utility>

#include "console/exit.h"
#include "quiz/quiz.h"

namespace myolex {

Quiz::Quiz(Console& console, Mouse& mouse, WindowSystem& windows, QuestionStore& store,
           TestMode& mode, std::string databasePath, AnswerReport* report)
    : console_(console),
      mouse_(mouse),
      windows_(windows),
      store_(store),
      databasePath_(std::move(databasePath)),
      mode_(mode),
      report_(report) {}

void Quiz::Run() {
  try {
    StartUp();
    for (;;) {
      MainMenuEntry();
      MainMenuScreen();
      for (;;) {
        TestStart();
        const LoopExit exit = QuestionLoop();
        if (report_) report_->TestEnded();
        if (exit == LoopExit::kMainMenu) break;
        ChooseArea();  // the area held no question, or the test is done: choose another
      }
    }
  } catch (const StoreError& e) {
    throw FatalError(databasePath_ + ": " + e.what(), ExitStatus::kFault);
  }
}

void Quiz::StartUp() {
  mouse_.InitInputLayer();
  windows_.InitWindows();
  console_.SeedRandom(console_.SecondsSinceMidnight());
  DetectMachine();
  MakeTodayText();
  ShowBanner();
  ShowWaitBox(24, "Checking Database Integrity...");  // while the table is opened and checked
  store_.Open(databasePath_, "AnatDat");
  mode_.BankRead(store_, databasePath_);
}

void Quiz::MainMenuEntry() {
  // A bank changed or replaced since it was read is read again.
  if (store_.Refresh()) mode_.BankRead(store_, databasePath_);
  questionCount_ = store_.RecordCount();
  store_.SelectIndex("Q");
  store_.MoveFirst();
}

void Quiz::MainMenuScreen() {
  const Palette& p = profile_.palette;
  for (;;) {
    DrawMainMenu();
    std::string key;
    for (;;) {
      // An extended key comes as two reads: the zero is ignored, the scan code judged alone.
      key = UpperKey(console_.ReadKey());
      if (key == "\x1B") {
        windows_.CloseWindow(1);
        windows_.CloseWindow(2);
        console_.SetColours(p.brightWhite, p.black);
        ShowEndScreen();
      }
      if (key == "C" || key == "E" || key == "R") break;
    }
    console_.SetColours(p.brightWhite, p.black);
    windows_.CloseWindow(1);
    windows_.CloseWindow(2);
    if (key == "E") ShowEndScreen();
    if (key == "R") {
      if (ShowInstructions() == InstructionsExit::kMainMenu) {
        continue;  // the main menu again, the count not re-read
      }
    }
    ChooseArea();
    return;
  }
}

void Quiz::TestStart() {
  // The box shows before the screen is cleared for the first question.
  ShowWaitBox(27, "Loading Questions..");
  EmptyMissedMemory();
  // The range may have changed: forget which numbers were found missing.
  range_.ForgetMissing();
  mode_.StartTest(range_.Low(), range_.High());
  const Palette& p = profile_.palette;
  console_.SetColours(p.brightWhite, p.black);
  console_.ClearScreen();
  store_.MoveFirst();
}

void Quiz::ShowWaitBox(int col, std::string_view text) {
  const Palette& p = profile_.palette;
  DrawBox({.top = 10, .left = 18, .bottom = 16, .right = 58}, BoxStyle::kDouble, p.brightWhite,
          p.blue);
  console_.SetColours(p.flashWhite);
  PrintAt(12, col, text);
  console_.SetColours(p.brightWhite);
  console_.Present();
}

void Quiz::EmptyMissedMemory() {
  score_.StartTest();
}

std::string Quiz::UpperKey(std::string key) {
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace myolex
