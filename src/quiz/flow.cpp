// The quiz flow: start-up, the main menu loop, the test start and the ways back from a test.
#include <algorithm>
#include <utility>

#include "console/exit.h"
#include "quiz/quiz.h"

namespace myolex {

Quiz::Quiz(Console& console_, Mouse& mouse_, WindowSystem& windows_, QuestionStore& store_,
           std::string databasePath_)
    : console(console_),
      mouse(mouse_),
      windows(windows_),
      store(store_),
      databasePath(std::move(databasePath_)) {}

void Quiz::Run() {
  try {
    StartUp();
    for (;;) {
      MainMenuEntry();
      MainMenuScreen();
      for (;;) {
        TestStart();
        if (QuestionLoop() == LoopExit::MainMenu) break;
        ChooseArea();  // the area held no question: choose another
      }
    }
  } catch (const StoreError& e) {
    throw FatalError(std::string("Anatomy.dat: ") + e.what(), ExitStatus::Fault);
  }
}

void Quiz::StartUp() {
  mouse.InitInputLayer();
  windows.InitWindows();
  console.SeedRandom(console.SecondsSinceMidnight());
  DetectMachine();
  MakeTodayText();
  ShowBanner();
  const PaletteSlots& p = st.Palette;
  DrawBox(18, 10, 58, 16, 2, p.PaletteBrightWhite, p.PaletteBlue);
  console.SetColours(p.PaletteFlashWhite);
  PrintAt(12, 24, "Checking Database Integrity...");
  console.SetColours(p.PaletteBrightWhite);
  console.Present();  // the box shows while the table is opened and checked
  store.Open(databasePath, "AnatDat");
}

void Quiz::MainMenuEntry() {
  store.Refresh();  // a bank changed or replaced since it was read is read again
  st.QuestionCount = store.RecordCount();
  store.SelectIndex("Q");
  store.MoveFirst();
}

void Quiz::MainMenuScreen() {
  const PaletteSlots& p = st.Palette;
  for (;;) {
    DrawMainMenu();
    std::string key;
    for (;;) {
      // An extended key comes as two reads: the zero is ignored, the scan code judged alone.
      key = UpperKey(console.ReadKey());
      if (key == "\x1B") {
        windows.CloseWindow(1);
        windows.CloseWindow(2);
        console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
        ShowEndScreen();
      }
      if (key == "C" || key == "E" || key == "R") break;
    }
    console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
    windows.CloseWindow(1);
    windows.CloseWindow(2);
    if (key == "E") ShowEndScreen();
    if (key == "R") {
      ShowInstructions();
      if (st.BackToMenu) {
        st.BackToMenu = false;
        continue;  // the main menu again, the count not re-read
      }
    }
    ChooseArea();
    return;
  }
}

void Quiz::TestStart() {
  const PaletteSlots& p = st.Palette;
  DrawBox(18, 10, 58, 16, 2, p.PaletteBrightWhite, p.PaletteBlue);
  console.SetColours(p.PaletteFlashWhite);
  PrintAt(12, 27, "Loading Questions..");
  console.SetColours(p.PaletteBrightWhite);
  console.Present();  // the box shows before the screen is cleared for the first question
  EmptyMissedMemory();
  // The range may have changed: forget which numbers were found missing.
  const int size = st.RangeHigh - st.RangeLow + 1;
  st.MissingSeen.assign(static_cast<std::size_t>(size > 0 ? size : 0), false);
  st.MissingCount = 0;
  console.SetColours(p.PaletteBrightWhite, p.PaletteBlack);
  console.ClearScreen();
  store.MoveFirst();
}

void Quiz::EmptyMissedMemory() {
  // The next test's serials start after the current one, in a memory of the first size again.
  st.MissedBase = st.AskedSerial;
  for (auto* memory : {&st.MissedNumbers, &st.MissedAnswers}) {
    memory->assign(kMissedMemorySize + 1, std::string());
    memory->shrink_to_fit();
  }
}

void Quiz::ReserveSerial(std::int64_t serial) {
  const auto needed = st.Slot(serial) + 1;
  if (st.MissedNumbers.size() < needed) {
    // Grow by half again, so that a long run costs few reallocations.
    const std::size_t size = std::max(needed, st.MissedNumbers.size() * 3 / 2);
    st.MissedNumbers.resize(size);
    st.MissedAnswers.resize(size);
  }
}

std::string Quiz::UpperKey(std::string key) {
  for (char& c : key) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return key;
}

}  // namespace myolex
