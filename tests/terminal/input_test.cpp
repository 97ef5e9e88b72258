// The input queue: Esc and Alt, mouse reports, and when a wait returns at once.
#include "console/terminal/input.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace myolex {
namespace {

std::string Ext(int scan) {
  return std::string(1, '\0') + static_cast<char>(scan);
}

// One read of the input library: a character, or a key name.
using Read = std::variant<char32_t, std::string>;

struct BatchCase {
  const char* what;
  std::vector<Read> reads;
  std::vector<std::string> keys;
};

TEST(InputQueue, EscStartsAltOnlyForACharacterInTheSameBatch) {
  const BatchCase cases[] = {
      {"Esc and a letter", {U'\x1b', U'a'}, {Ext(30)}},
      {"a lone Esc", {U'\x1b'}, {"\x1b"}},
      {"two Escs", {U'\x1b', U'\x1b'}, {"\x1b", "\x1b"}},
      {"Esc and a key without an Alt form", {U'\x1b', U'\u00e9'}, {"\x1b", "\x82"}},
      {"Esc and a named key", {U'\x1b', std::string("KEY_UP")}, {"\x1b", Ext(72)}},
      {"letters around Alt", {U'a', U'\x1b', U'b', U'c'}, {"a", Ext(48), "c"}},
      {"a character CP437 lacks", {U'\u20ac', U'x'}, {"x"}},
      {"a name without a PC key", {std::string("KEY_MOUSE"), U'x'}, {"x"}},
  };
  for (const BatchCase& c : cases) {
    InputQueue q;
    for (const Read& r : c.reads) {
      if (const auto* ch = std::get_if<char32_t>(&r)) {
        q.PushChar(*ch);
      } else {
        q.PushNamedKey(std::get<std::string>(r));
      }
    }
    q.EndBatch();
    std::vector<std::string> keys;
    for (std::string k = q.TakeKey(); !k.empty(); k = q.TakeKey()) keys.push_back(k);
    EXPECT_EQ(keys, c.keys) << c.what;
  }
}

TEST(InputQueue, EscAtTheEndOfOneBatchIsNotAltWithTheNext) {
  InputQueue q;
  q.PushChar(U'\x1b');
  q.EndBatch();
  q.PushChar(U'a');
  EXPECT_EQ(q.TakeKey(), "\x1b");
  EXPECT_EQ(q.TakeKey(), "a");
}

TEST(InputQueue, MouseReportsComeOneATimeThenTheLastStateStays) {
  InputQueue q;
  const MouseReport press{5, 9, true, false};
  const MouseReport drag{6, 9, true, false};
  const MouseReport release{6, 9, false, false};
  q.PushMouse(press);
  q.PushMouse(press);  // the same again: nothing new
  q.PushMouse(drag);
  q.PushMouse(release);
  EXPECT_EQ(q.TakeMouse(), press);
  EXPECT_EQ(q.TakeMouse(), drag);
  EXPECT_EQ(q.TakeMouse(), release);
  EXPECT_EQ(q.TakeMouse(), release);
  q.PushMouse(release);  // equal to the state taken last
  EXPECT_TRUE(q.Empty());
}

TEST(InputQueue, AFloodOfReportsKeepsTheNewest) {
  InputQueue q;
  const int n = static_cast<int>(InputQueue::kMaxMouseReports) + 100;
  for (int i = 0; i < n; ++i) q.PushMouse({1 + i % 25, 1 + i % 80, i % 2 == 0, false});
  const int first = n - static_cast<int>(InputQueue::kMaxMouseReports);
  EXPECT_EQ(q.TakeMouse(), (MouseReport{1 + first % 25, 1 + first % 80, first % 2 == 0, false}));
}

TEST(InputQueue, UntakenInputWakesAWaitOnceAndATakerDrainsWithoutWaiting) {
  InputQueue q;
  EXPECT_FALSE(q.WakeNow());
  q.PushMouse({3, 4, true, false});
  q.PushMouse({3, 4, false, false});
  q.PushMouse({3, 5, true, false});
  EXPECT_TRUE(q.WakeNow());
  EXPECT_FALSE(q.WakeNow()) << "reports nobody takes would wake every wait at once";
  // A caller that takes reports goes on until the queue is empty.
  q.TakeMouse();
  EXPECT_TRUE(q.WakeNow());
  q.TakeMouse();
  EXPECT_TRUE(q.WakeNow());
  q.TakeMouse();
  EXPECT_FALSE(q.WakeNow());
  // The same for keys; taking the last state of the mouse is no taking.
  q.PushChar(U'x');
  q.PushChar(U'y');
  EXPECT_TRUE(q.WakeNow());
  q.TakeMouse();
  EXPECT_FALSE(q.WakeNow());
  EXPECT_EQ(q.TakeKey(), "x");
  EXPECT_TRUE(q.WakeNow());
  EXPECT_EQ(q.TakeKey(), "y");
  EXPECT_FALSE(q.WakeNow());
}

}  // namespace
}  // namespace myolex
