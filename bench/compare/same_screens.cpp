// Plays scripted sessions on one myolex binary in an 80 x 25 pseudo-terminal (the end-to-end
// harness, libvterm) and writes every screen it is told to keep, cell for cell, so that two
// builds can be compared with diff (bench/compare/same_screens.sh runs it on both and diffs).
//
// Usage: same_screens PROGRAM BANK SESSIONS OUTDIR [--env NAME=VALUE]... [--set NAME=VALUE]...
//                     [--only NAME]
// Every {NAME} of a --set is replaced in every line of SESSIONS ({bank} is BANK).
//
// SESSIONS is a text file of sessions, each started by "session NAME"; every line is one step
// (blank lines and lines starting with # are passed over):
//   env NAME=VALUE      an environment entry for the program ({dir}: the session's folder)
//   size ROWS COLS      the terminal's size at the start (80 x 25 unless told)
//   term NAME           TERM (xterm-256color unless told)
//   nobank              the session's folder holds no Anatomy.dat (else a copy of BANK, unless
//                       file or copy put one there)
//   file NAME TEXT      writes TEXT (C escapes) into the session's folder as NAME
//   copy NAME FROM      copies FROM into the session's folder as NAME ({bank}: BANK)
//   fifo NAME           makes a FIFO in the session's folder
//   save NAME TO        after the program has ended, copies NAME of the session's folder to TO
//   pipe out|err|both   the program's stdout / stderr go to pipes, kept with its exit
//   stdin null          the program's stdin is /dev/null
//   before TEXT         the terminal is sent TEXT (C escapes) just before the program starts, as
//                       a program run before it might leave it (by /bin/sh's printf)
//   start [ARG]...      starts the program in the session's folder ({dir}: that folder)
//   wait TEXT           waits (20 s at most) until TEXT is on the screen, then for quiet
//   type TEXT           types TEXT (C escapes: \r \t \e \xNN \\ \s for a blank), then waits for
//   quiet key NAME [MODS]     a named key (F1..F12, Up, Down, Left, Right, Home, End, PageUp,
//                       PageDown, Insert, Delete); MODS a sum of 1 Shift, 2 Alt, 4 Ctrl
//   click ROW COL       a left click; "click TEXT" clicks the first cell of TEXT
//   press ROW COL / release ROW COL   a left press or release alone
//   resize ROWS COLS    changes the terminal's size
//   signal NAME         sends TSTP, CONT, INT, TERM, HUP, QUIT or WINCH
//   quiet MS            waits until the program has written nothing for MS milliseconds
//   sleep MS            waits MS milliseconds, reading the output
//   snap NAME           keeps the screen as OUTDIR/SESSION/NN-NAME.txt
//   snapstill NAME      the same, leaving out the colours of the sparkling cells (▄) of the end
//                       screen, which change for as long as it waits, and the cursor's place
//   send TEXT           types TEXT without waiting for quiet (where the screen never rests)
//   hangup              closes the terminal (the program gets SIGHUP)
//   exit                waits (10 s at most) for the end: status, restored terminal, pipes
// A failed wait is written into the next screen kept ("! wait failed: ..."), and the session
// goes on, so that a difference shows where it begins. The session's folder is written {dir}. At a
// session's end the program's whole output to the terminal is kept as OUTDIR/SESSION/output.bin.
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/harness.h"

namespace {

using namespace myolex::e2e;
namespace fs = std::filesystem;

// TEXT with C escapes made into bytes.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    const char c = s[++i];
    switch (c) {
      case 'r':
        out += '\r';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'e':
        out += '\x1b';
        break;
      case 's':
        out += ' ';
        break;
      case '0':
        out += '\0';
        break;
      case 'x':
        if (i + 2 < s.size()) {
          out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
          i += 2;
        }
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string Replace(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

std::optional<Key> KeyNamed(const std::string& name) {
  static const std::map<std::string, Key> keys{
      {"Up", Key::kUp},         {"Down", Key::kDown},
      {"Right", Key::kRight},   {"Left", Key::kLeft},
      {"Home", Key::kHome},     {"End", Key::kEnd},
      {"PageUp", Key::kPageUp}, {"PageDown", Key::kPageDown},
      {"Insert", Key::kInsert}, {"Delete", Key::kDelete},
      {"F1", Key::kF1},         {"F2", Key::kF2},
      {"F3", Key::kF3},         {"F4", Key::kF4},
      {"F5", Key::kF5},         {"F6", Key::kF6},
      {"F7", Key::kF7},         {"F8", Key::kF8},
      {"F9", Key::kF9},         {"F10", Key::kF10},
      {"F11", Key::kF11},       {"F12", Key::kF12}};
  const auto it = keys.find(name);
  if (it == keys.end()) return std::nullopt;
  return it->second;
}

int SignalNamed(const std::string& name) {
  static const std::map<std::string, int> signals{
      {"TSTP", SIGTSTP}, {"CONT", SIGCONT}, {"INT", SIGINT},    {"TERM", SIGTERM},
      {"HUP", SIGHUP},   {"QUIT", SIGQUIT}, {"WINCH", SIGWINCH}};
  const auto it = signals.find(name);
  return it == signals.end() ? 0 : it->second;
}

// A cell's exact look: foreground.background and its flags (b bold, k blink, r reverse,
// u underline); -1 is the terminal's default colour.
std::string RawCell(const CellInfo& c) {
  std::string out = std::to_string(c.fg) + "." + std::to_string(c.bg);
  if (c.bold) out += 'b';
  if (c.blink) out += 'k';
  if (c.reverse) out += 'r';
  if (c.underline) out += 'u';
  return out;
}

// The screen as text, PC attributes and exact cells; with still, the colours of the end
// screen's sparkling border (every cell showing its block, drawn in random colours for as long
// as it waits) and the cursor's place are left out, so that only what stands still is compared.
std::string Picture(const Terminal& t, bool still) {
  std::ostringstream out;
  out << "text\n";
  for (int row = 1; row <= t.rows(); ++row) out << '|' << t.Row(row) << "|\n";
  // The sparkle's block is the border's first cell (▄, or what stands for it in a locale
  // without it).
  const std::string block = t.Cell(1, 1).text;
  auto sparkle = [&](int row, int col) { return still && t.Cell(row, col).text == block; };
  out << "attributes (PC attribute bytes" << (still ? "; ** a sparkle" : "") << ")\n";
  for (int row = 1; row <= t.rows(); ++row) {
    for (int col = 1; col <= t.cols(); ++col) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", Terminal::PcAttribute(t.Cell(row, col)));
      out << (sparkle(row, col) ? "**" : hex);
    }
    out << '\n';
  }
  out << "cells (foreground.background, b bold, k blink, r reverse, u underline)\n";
  for (int row = 1; row <= t.rows(); ++row) {
    for (int col = 1; col <= t.cols(); ++col) {
      out << (col > 1 ? " " : "") << (sparkle(row, col) ? "*" : RawCell(t.Cell(row, col)));
    }
    out << '\n';
  }
  const auto [crow, ccol] = t.CursorPosition();
  const TerminalModes& m = t.Modes();
  // The sparkle moves a hidden cursor around the border as it draws: still leaves it out.
  out << "cursor " << (still ? "-" : std::to_string(crow) + "," + std::to_string(ccol))
      << (m.cursorVisible ? " shown" : " hidden") << "; alternate screen " << m.altScreen
      << "; cursor keys " << (m.cursorKeysApp ? "application" : "normal")
      << "; mouse 1000=" << m.mouseClick << " 1002=" << m.mouseDrag << " 1003=" << m.mouseMotion
      << " 1006=" << m.mouseSgr << '\n';
  return out.str();
}

struct Session {
  std::string name;
  std::vector<std::string> steps;
};

std::vector<Session> ReadSessions(const fs::path& file,
                                  const std::vector<std::pair<std::string, std::string>>& sets) {
  std::ifstream in(file);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::vector<Session> sessions;
  for (std::string line; std::getline(in, line);) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    line.erase(0, first);
    for (const auto& [name, value] : sets) line = Replace(line, "{" + name + "}", value);
    if (line.rfind("session ", 0) == 0) {
      sessions.push_back({line.substr(8), {}});
    } else if (!sessions.empty()) {
      sessions.back().steps.push_back(line);
    }
  }
  return sessions;
}

// The words of a line after its command (at most limit words; the last takes the rest).
std::vector<std::string> Words(const std::string& rest, std::size_t limit = 0) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at < rest.size()) {
    const std::size_t start = rest.find_first_not_of(' ', at);
    if (start == std::string::npos) break;
    if (limit != 0 && words.size() + 1 == limit) {
      words.push_back(rest.substr(start));
      break;
    }
    const std::size_t end = rest.find(' ', start);
    words.push_back(rest.substr(start, end == std::string::npos ? std::string::npos : end - start));
    at = end == std::string::npos ? rest.size() : end;
  }
  return words;
}

class Player {
 public:
  Player(fs::path program, fs::path bank, std::vector<std::string> env, fs::path out)
      : program_(std::move(program)),
        bank_(std::move(bank)),
        env_(std::move(env)),
        out_(std::move(out)) {}

  void Play(const Session& session) {
    TempDir dir;
    const fs::path where = out_ / session.name;
    fs::create_directories(where);
    Options options;
    options.program = program_;
    options.cwd = dir.path();
    options.copyBank = false;
    const std::string dirText = dir.path().string();
    for (const auto& e : env_) options.env.push_back(Replace(e, "{dir}", dirText));
    bool bank = true;
    std::unique_ptr<Terminal> t;
    std::string notes;
    int snaps = 0;
    bool hungUp = false;
    std::string before;
    std::vector<std::pair<fs::path, fs::path>> saves;
    auto quiet = [&](int ms = 250) {
      if (t && !t->WaitForQuiet(Millis{ms}, Millis{8000})) notes += "! never quiet\n";
    };
    for (const std::string& line : session.steps) {
      const std::size_t space = line.find(' ');
      const std::string command = line.substr(0, space);
      const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
      if (command == "env") {
        options.env.push_back(Replace(rest, "{dir}", dirText));
      } else if (command == "size") {
        const auto w = Words(rest);
        options.rows = std::stoi(w.at(0));
        options.cols = std::stoi(w.at(1));
      } else if (command == "term") {
        options.term = rest;
      } else if (command == "nobank") {
        bank = false;
      } else if (command == "file") {
        const auto w = Words(rest, 2);
        std::ofstream(dir.path() / w.at(0), std::ios::binary) << Unescape(w.size() > 1 ? w[1] : "");
      } else if (command == "copy") {
        const auto w = Words(rest, 2);
        fs::copy_file(w.at(1), dir.path() / w.at(0), fs::copy_options::overwrite_existing);
      } else if (command == "save") {
        const auto w = Words(rest, 2);
        saves.emplace_back(dir.path() / w.at(0), w.at(1));
      } else if (command == "fifo") {
        ::mkfifo((dir.path() / rest).c_str(), 0600);
      } else if (command == "pipe") {
        if (rest == "out" || rest == "both") options.stdoutTo = Stream::kPipe;
        if (rest == "err" || rest == "both") options.stderrTo = Stream::kPipe;
      } else if (command == "stdin") {
        options.stdinTo = Stream::kNull;
      } else if (command == "before") {
        before = Unescape(rest);
      } else if (command == "start") {
        // The bank unless the session has put an Anatomy.dat of its own there.
        if (bank) fs::copy_file(bank_, dir.path() / "Anatomy.dat", fs::copy_options::skip_existing);
        for (const auto& a : Words(rest)) options.args.push_back(Replace(a, "{dir}", dirText));
        if (!before.empty()) {
          options.env.push_back("SAME_SCREENS_BEFORE=" + before);
          options.args.insert(options.args.begin(),
                              {"-c", "printf '%s' \"$SAME_SCREENS_BEFORE\"; exec \"$0\" \"$@\"",
                               options.program.string()});
          options.program = "/bin/sh";
        }
        t = std::make_unique<Terminal>(options);
      } else if (!t) {
        notes += "! not started: " + line + "\n";
      } else if (command == "wait") {
        const std::string text = Unescape(rest);
        if (!t->WaitForText(text, Millis{20000})) notes += "! wait failed: " + rest + "\n";
        quiet();
      } else if (command == "type") {
        t->Type(Unescape(rest));
        quiet();
      } else if (command == "send") {
        t->Type(Unescape(rest));
      } else if (command == "key") {
        const auto w = Words(rest);
        const auto key = KeyNamed(w.at(0));
        if (!key) throw std::runtime_error("no key named " + w.at(0));
        t->Press(*key, w.size() > 1 ? std::stoi(w[1]) : kNoMod);
        quiet();
      } else if (command == "click" || command == "press" || command == "release") {
        int row = 0, col = 0;
        const auto w = Words(rest);
        if (command == "click" &&
            !(w.size() == 2 && std::isdigit(static_cast<unsigned char>(w[0][0])))) {
          const auto at = t->Find(rest);
          if (!at) {
            notes += "! nothing to click: " + rest + "\n";
            continue;
          }
          row = at->first;
          col = at->second;
        } else {
          row = std::stoi(w.at(0));
          col = std::stoi(w.at(1));
        }
        const bool sent = command == "click"   ? t->Click(row, col)
                          : command == "press" ? t->MousePress(row, col)
                                               : t->MouseRelease(row, col);
        if (!sent) notes += "! mouse reporting off: " + line + "\n";
        quiet();
      } else if (command == "resize") {
        const auto w = Words(rest);
        t->Resize(std::stoi(w.at(0)), std::stoi(w.at(1)));
        quiet();
      } else if (command == "signal") {
        const int sig = SignalNamed(rest);
        if (sig == 0) throw std::runtime_error("no signal named " + rest);
        t->SendSignal(sig);
        quiet();
      } else if (command == "quiet") {
        quiet(std::stoi(rest));
      } else if (command == "sleep") {
        const auto end = std::chrono::steady_clock::now() + Millis{std::stoi(rest)};
        while (std::chrono::steady_clock::now() < end) t->Pump(Millis{20});
      } else if (command == "snap" || command == "snapstill") {
        char number[16];
        std::snprintf(number, sizeof number, "%02d-", ++snaps);
        std::ofstream(where / (number + rest + ".txt"))
            << "screen " << rest << '\n'
            << notes << Replace(Picture(*t, command == "snapstill"), dirText, "{dir}");
        notes.clear();
      } else if (command == "hangup") {
        t->Hangup();
        hungUp = true;
      } else if (command == "exit") {
        const auto status = t->WaitForExit(Millis{10000});
        std::ostringstream report;
        report << notes;
        notes.clear();
        if (status) {
          report << *status << '\n';
        } else {
          report << "still running after 10 s\n";
        }
        if (hungUp) {
          report << "terminal closed: its restoring is not seen\n";
        } else {
          // What is wrong, without the screen's dump that follows it.
          const auto restored = t->TerminalRestored();
          const std::string what = restored ? "yes" : restored.message();
          report << "terminal restored: " << what.substr(0, what.find("\nemulated screen")) << '\n';
        }
        report << "--- stdout\n" << t->Stdout() << "--- stderr\n" << t->Stderr() << "--- end\n";
        std::ofstream(where / "exit.txt") << Replace(report.str(), dirText, "{dir}");
      } else {
        throw std::runtime_error("unknown step: " + line);
      }
    }
    if (t) {
      std::ofstream(where / "output.bin", std::ios::binary) << t->Output();
      if (!notes.empty()) std::ofstream(where / "notes.txt") << notes;
    }
    t.reset();
    for (const auto& [from, to] : saves) {
      std::error_code ec;
      fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
      if (ec) std::cerr << "same_screens: cannot save " << from << ": " << ec.message() << '\n';
    }
  }

 private:
  fs::path program_;
  fs::path bank_;
  std::vector<std::string> env_;
  fs::path out_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::cerr << "usage: same_screens PROGRAM BANK SESSIONS OUTDIR [--env NAME=VALUE]... "
                 "[--set NAME=VALUE]... [--only NAME]\n";
    return 2;
  }
  std::vector<std::string> env;
  std::vector<std::pair<std::string, std::string>> sets{{"bank", fs::absolute(argv[2]).string()}};
  std::string only;
  for (int i = 5; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const std::string value = argv[i + 1];
    if (flag == "--env") {
      env.push_back(value);
    } else if (flag == "--set") {
      const std::size_t eq = value.find('=');
      sets.emplace_back(value.substr(0, eq), eq == std::string::npos ? "" : value.substr(eq + 1));
    } else if (flag == "--only") {
      only = argv[i + 1];
    }
  }
  try {
    Player player(fs::absolute(argv[1]), fs::absolute(argv[2]), env, argv[4]);
    for (const Session& session : ReadSessions(argv[3], sets)) {
      if (!only.empty() && session.name != only) continue;
      std::cerr << "same_screens: " << session.name << '\n';
      player.Play(session);
    }
  } catch (const std::exception& e) {
    std::cerr << "same_screens: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
