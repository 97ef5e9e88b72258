// The harness itself, driven with small shell programs: what the program tests rely on.
#include "e2e/harness.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

namespace myolex::e2e {
namespace {

// Runs a shell script in the emulated terminal.
Options Shell(const std::string& script) {
  Options o;
  o.program = "/bin/sh";
  o.args = {"-c", script};
  o.copyBank = false;
  return o;
}

TEST(Harness, ReadsGlyphColoursAndAttributesOfCells) {
  // Bold blinking red on blue "X", a 256-colour bright yellow box corner, then a plain "z".
  Terminal t(Shell(R"(printf '\033[3;5H\033[1;5;31;44mX\033[0m\033[38;5;11m\342\224\214\033[0mz')"
                   "; sleep 5"));
  ASSERT_TRUE(t.WaitForTextAt(3, 5, "X┌z"));
  CellInfo x = t.Cell(3, 5);
  EXPECT_EQ(x.fg, 1);
  EXPECT_EQ(x.bg, 4);
  EXPECT_TRUE(x.bold);
  EXPECT_TRUE(x.blink);
  CellInfo corner = t.Cell(3, 6);
  EXPECT_EQ(corner.fg, 11);
  EXPECT_EQ(corner.bg, -1);
  EXPECT_FALSE(corner.bold || corner.blink || corner.reverse);
  EXPECT_EQ(t.Row(3), "    X┌z" + std::string(73, ' '));
}

TEST(Harness, FailedWaitReportsTheWholeScreen) {
  Terminal t(Shell("echo hello there; sleep 5"));
  ASSERT_TRUE(t.WaitForText("hello there"));
  auto result = t.WaitForText("absent", Millis{100});
  EXPECT_FALSE(result);
  std::string report = result.message();
  EXPECT_NE(report.find("\"absent\""), std::string::npos) << report;
  EXPECT_NE(report.find("  1 |hello there"), std::string::npos) << report;
  EXPECT_NE(report.find(" 25 |"), std::string::npos) << report;
}

TEST(Harness, TracksModesAcrossSplitWritesAndReportsWhatIsNotRestored) {
  // The mode sequence is cut in two writes, so the tracker must carry its state across reads.
  Terminal t(Shell(R"(printf '\033[?1049h\033[?25l\033[?10'; sleep 0.2; printf '00;1006h'; )"
                   R"(stty raw -echo; sleep 5)"));
  ASSERT_TRUE(t.WaitUntil([&] { return t.Modes().mouseSgr; }, "mouse modes"));
  EXPECT_TRUE(t.Modes().altScreen);
  EXPECT_FALSE(t.Modes().cursorVisible);
  EXPECT_TRUE(t.Modes().mouseClick);
  ASSERT_TRUE(t.WaitUntil([&] { return (t.LineSettings().c_lflag & ICANON) == 0; }, "raw line"));
  auto restored = t.TerminalRestored();
  ASSERT_FALSE(restored);
  for (const char* fault : {"alternate screen", "cursor still hidden", "1000 still on",
                            "canonical mode", "echo still off"}) {
    EXPECT_NE(std::string(restored.message()).find(fault), std::string::npos) << fault;
  }
}

TEST(Harness, CollectsExitCodesAndSignals) {
  struct Case {
    const char* script;
    ExitStatus want;
  } cases[] = {
      {"exit 3", ExitStatus::Code(3)},
      {"kill -TERM $$", ExitStatus::Signal(SIGTERM)},
      {"sleep 30", ExitStatus::Signal(SIGHUP)},  // SIGHUP sent by the test below
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    Terminal t(Shell(c.script));
    if (c.want.signal == SIGHUP) t.SendSignal(SIGHUP);
    EXPECT_EQ(t.WaitForExit(), c.want);
  }
}

TEST(Harness, LeavesNoProcessBehind) {
  // A job in a process group of its own, as a job-control shell makes it.
  pid_t job = 0;
  {
    Terminal t(Shell("set -m; sleep 300 & echo \"job $!\"; wait"));
    ASSERT_TRUE(t.WaitUntil([&] { return t.Find("job ").has_value(); }, "the job's pid"));
    auto [row, col] = *t.Find("job ");
    job = std::stoi(t.Row(row).substr(static_cast<std::size_t>(col + 3)));
    ASSERT_EQ(::kill(job, 0), 0);
  }
  // Gone, or a zombie waiting for init to reap it: in either case it no longer runs.
  auto running = [job] {
    std::ifstream in("/proc/" + std::to_string(job) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = all.rfind(')');
    return close != std::string::npos && all.compare(close + 2, 1, "Z") != 0;
  };
  for (int i = 0; i < 100 && running(); ++i) ::usleep(10'000);
  EXPECT_FALSE(running()) << "process " << job << " survived its terminal";
}

TEST(Harness, MouseEventsFollowTheProgramsReportingModes) {
  // The script switches modes, then shows the bytes it receives in hex.
  struct Case {
    const char* modes;
    bool sent;
    const char* hex;  // a left press at row 3, column 7, then its release
  } cases[] = {
      {"", false, ""},
      {"\\033[?1000h", true, "1b 5b 4d 20 27 23 1b 5b 4d 23 27 23"},
      {"\\033[?1000;1006h", true, "1b 5b 3c 30 3b 37 3b 33 4d 1b 5b 3c 30 3b 37 3b 33 6d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.modes);
    int n = static_cast<int>(std::string(c.hex).size() + 1) / 3;
    Terminal t(Shell(std::string("stty raw -echo; printf '") + c.modes + "ready'; head -c " +
                     std::to_string(n) + " | od -An -tx1 -w64; sleep 5"));
    ASSERT_TRUE(t.WaitForText("ready"));
    EXPECT_EQ(t.Click(3, 7), c.sent);
    if (c.sent) {
      EXPECT_TRUE(t.WaitForText(c.hex));
    }
  }
}

TEST(Harness, ResizeReachesTheProgram) {
  Terminal t(Shell("trap 'stty size' WINCH; echo ready; while :; do sleep 0.05; done"));
  ASSERT_TRUE(t.WaitForText("ready"));
  t.Resize(30, 100);
  EXPECT_TRUE(t.WaitForText("30 100"));
  EXPECT_EQ(t.rows(), 30);
  EXPECT_EQ(t.Row(30).size(), 100u);
}

TEST(Harness, PipedStreamsAndWorkingDirectory) {
  TempDir dir;
  dir.Write("fixture.txt", "from the fixture\n");
  Options o = Shell("cat fixture.txt; echo oops >&2; [ -t 0 ] || exit 4");
  o.cwd = dir.path();
  o.stdinTo = Stream::kNull;
  o.stdoutTo = Stream::kPipe;
  o.stderrTo = Stream::kPipe;
  Terminal t(o);
  EXPECT_EQ(t.WaitForExit(), ExitStatus::Code(4));
  EXPECT_EQ(t.Stdout(), "from the fixture\n");
  EXPECT_EQ(t.Stderr(), "oops\n");
  EXPECT_EQ(t.BytesWritten(), 0u);
}

}  // namespace
}  // namespace myolex::e2e
