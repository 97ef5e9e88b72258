// The device's terminfo reader and parameter expansion, against the system's terminfo library
// (loaded at run time, so the tests need no curses package to build) on the entries installed,
// and on damaged entries.
#include "terminfo.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace myolex {
namespace {

using namespace std::string_literals;

// The terminal types the device is used on, and some older and odder ones.
constexpr const char* kTerms[] = {
    "xterm-256color", "xterm", "xterm-mono", "xterm-direct", "screen", "screen-256color",
    "tmux-256color",  "linux", "vt100",      "vt220",        "vt52",   "dumb",
    "ansi",           "rxvt",  "putty",      "cygwin",       "sun",    "cons25"};

// Every name the device asks for.
std::vector<std::string> StringNames() {
  std::vector<std::string> names = {
      "csr",   "rmir",  "smam",  "clear", "cup",   "civis", "cnorm", "cuf1", "smacs", "blink",
      "bold",  "smcup", "dim",   "rev",   "rmacs", "sgr0",  "rmcup", "kbs",  "kdch1", "kcud1",
      "khome", "kich1", "kcub1", "knp",   "kpp",   "kcuf1", "kind",  "kri",  "kcuu1", "rmkx",
      "smkx",  "cuf",   "ka1",   "ka3",   "kb2",   "kc1",   "kc3",   "acsc", "kcbt",  "enacs",
      "kend",  "kent",  "kfnd",  "kDC",   "kslt",  "kEND",  "kHOM",  "kIC",  "kLFT",  "kNXT",
      "kPRV",  "kRIT",  "setf",  "setb",  "kmous", "setaf", "setab", "XM",   "kUP",   "kDN"};
  for (int n = 0; n <= 63; ++n) names.push_back("kf" + std::to_string(n));
  for (const char* base :
       {"kUP", "kDN", "kLFT", "kRIT", "kHOM", "kEND", "kPRV", "kNXT", "kIC", "kDC"}) {
    for (char digit = '2'; digit <= '7'; ++digit) names.push_back(std::string(base) + digit);
  }
  return names;
}

// The system's terminfo library, when there is one.
class SystemTerminfo {
 public:
  SystemTerminfo() {
    for (const char* name : {"libtinfo.so.6", "libncursesw.so.6", "libncurses.so.6"}) {
      handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (handle_ != nullptr) break;
    }
    if (handle_ == nullptr) return;
    setupterm_ = reinterpret_cast<SetupTerm>(dlsym(handle_, "setupterm"));
    useEnv_ = reinterpret_cast<void (*)(bool)>(dlsym(handle_, "use_env"));
    tigetstr_ = reinterpret_cast<char* (*)(const char*)>(dlsym(handle_, "tigetstr"));
    tigetnum_ = reinterpret_cast<int (*)(const char*)>(dlsym(handle_, "tigetnum"));
    tigetflag_ = reinterpret_cast<int (*)(const char*)>(dlsym(handle_, "tigetflag"));
    tiparm_ = reinterpret_cast<char* (*)(const char*, ...)>(dlsym(handle_, "tiparm"));
    setCurterm_ = reinterpret_cast<void* (*)(void*)>(dlsym(handle_, "set_curterm"));
    delCurterm_ = reinterpret_cast<int (*)(void*)>(dlsym(handle_, "del_curterm"));
    if (!setupterm_ || !useEnv_ || !tigetstr_ || !tigetnum_ || !tigetflag_ || !tiparm_ ||
        !setCurterm_ || !delCurterm_) {
      handle_ = nullptr;
      return;
    }
    useEnv_(false);  // the entry's own lines and columns, not the environment's
  }
  ~SystemTerminfo() { Release(); }
  SystemTerminfo(const SystemTerminfo&) = delete;
  SystemTerminfo& operator=(const SystemTerminfo&) = delete;
  bool Loaded() const { return handle_ != nullptr; }
  // Makes name the current terminal type; false when the library has no entry for it.
  bool Setup(const char* name) {
    const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    int error = 0;
    Release();
    const bool ok = setupterm_(name, devNull, &error) == 0;
    close(devNull);
    return ok;
  }
  std::string String(const std::string& name) const {
    const char* s = tigetstr_(name.c_str());
    return s == nullptr || s == reinterpret_cast<char*>(-1) ? "" : s;
  }
  int Number(const std::string& name) const { return tigetnum_(name.c_str()); }
  bool Flag(const std::string& name) const { return tigetflag_(name.c_str()) == 1; }
  std::string Expand(const std::string& cap, int a, int b) const {
    const char* s = tiparm_(cap.c_str(), a, b);
    return s == nullptr ? "" : s;
  }

 private:
  using SetupTerm = int (*)(const char*, int, int*);
  // The library's description of the terminal set up last, given back before the next.
  void Release() {
    if (handle_ == nullptr) return;
    if (void* old = setCurterm_(nullptr)) delCurterm_(old);
  }
  void* handle_ = nullptr;
  SetupTerm setupterm_ = nullptr;
  void (*useEnv_)(bool) = nullptr;
  char* (*tigetstr_)(const char*) = nullptr;
  int (*tigetnum_)(const char*) = nullptr;
  int (*tigetflag_)(const char*) = nullptr;
  char* (*tiparm_)(const char*, ...) = nullptr;
  void* (*setCurterm_)(void*) = nullptr;
  int (*delCurterm_)(void*) = nullptr;
};

SystemTerminfo& System() {
  static SystemTerminfo system;
  return system;
}

// The bytes of an installed entry, or "" when none is found.
std::string EntryBytes(const std::string& name) {
  for (const char* folder : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    for (const std::string& sub : {name.substr(0, 1), std::string("78")}) {
      std::ifstream in(std::string(folder) + "/" + sub + "/" + name, std::ios::binary);
      if (in) return std::string(std::istreambuf_iterator<char>(in), {});
    }
  }
  return "";
}

// Parameters each parameterised string is tried with: first cells, colours, odd values.
constexpr std::pair<int, int> kParams[] = {{0, 0},   {1, 2},   {7, 0},   {8, 9},    {15, 16},
                                           {23, 79}, {24, 80}, {255, 3}, {-5, 300}, {1000, 1}};

TEST(TermInfo, ReadsEveryInstalledTerminalAsTheTerminfoLibraryDoes) {
  SystemTerminfo& system = System();
  if (!system.Loaded()) GTEST_SKIP() << "no terminfo library to compare with";
  int compared = 0;
  for (const char* term : kTerms) {
    SCOPED_TRACE(term);
    const std::optional<TermInfo> info = TermInfo::Load(term);
    if (!system.Setup(term)) {
      EXPECT_FALSE(info) << "read where the library finds nothing";
      continue;
    }
    ASSERT_TRUE(info) << "not found or refused";
    ++compared;
    for (const std::string& name : StringNames()) {
      EXPECT_EQ(info->String(name), system.String(name)) << name;
    }
    for (const char* name : {"am", "xenl", "gn", "hc", "bce"}) {
      EXPECT_EQ(info->Flag(name), system.Flag(name)) << name;
    }
    // The library fills in a size the entry lacks.
    EXPECT_EQ(info->Number("colors"), system.Number("colors"));
    for (const char* name : {"cols", "lines"}) {
      if (info->Number(name) > 0) {
        EXPECT_EQ(info->Number(name), system.Number(name)) << name;
      }
    }
    for (const char* name : {"cup", "cuf", "setaf", "setab", "setf", "setb", "XM"}) {
      const std::string cap = info->String(name);
      if (cap.empty()) continue;
      for (const auto& [a, b] : kParams) {
        EXPECT_EQ(ExpandParameters(cap, {a, b}), system.Expand(cap, a, b))
            << name << " " << a << "," << b;
      }
    }
  }
  EXPECT_GE(compared, 5) << "too few terminal types installed to compare";
}

TEST(TermInfo, ExpandsTheWholeParameterLanguageAsTheTerminfoLibraryDoes) {
  SystemTerminfo& system = System();
  if (!system.Loaded()) GTEST_SKIP() << "no terminfo library to compare with";
  const char* const caps[] = {
      "\x1b[%i%p1%d;%p2%dH",
      "\x1b=%p1%{32}%+%c%p2%{32}%+%c",
      "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m",
      "%p1%02d|%p1%-4d|%p1%x|%p1%X|%p1%o|%p1%#x|%p1%+d|%p1% d|%p1%.3d|%p1%:-3d|%p2%5.2d",
      "%p1%#o|%p1%#X|%p1%05d|%p1%:-05d|%p1%.0d|%p1%#.3x|%p1%8.3o|%p1% 4d|%p1%010.4d",
      "%p1%Pa%ga%ga%*%d %p2%PZ%gZ%d",
      "%'A'%c%p1%!%d %p1%~%d %{-12}%d %%",
      "%p1%p2%+%d %p1%p2%-%d %p1%p2%*%d %p1%p2%/%d %p1%p2%m%d",
      "%p1%p2%&%d %p1%p2%|%d %p1%p2%^%d %p1%p2%=%d %p1%p2%>%d %p1%p2%<%d %p1%p2%A%d %p1%p2%O%d",
      "%?%p1%t%?%p2%tA%eB%;%eC%;|%?%p1%{7}%=%tseven%e%p1%{8}%=%teight%eother%;",
      "\x1b[?1006;1000%?%p1%{1}%=%th%el%;",
      "%p1%c%p2%c",
      "%p1%s$<5>%p2%d",
  };
  for (const char* cap : caps) {
    for (const auto& [a, b] : kParams) {
      if (std::string_view(cap).find("%p1%c") != std::string_view::npos && (a < 1 || a > 255)) {
        continue;  // a character out of a byte's range: the library's own business
      }
      if (std::string_view(cap).find("%s") != std::string_view::npos) continue;
      EXPECT_EQ(ExpandParameters(cap, {a, b}), system.Expand(cap, a, b))
          << cap << " " << a << "," << b;
    }
  }
}

TEST(TermInfo, ExpansionStaysBoundedOnHostileStrings) {
  // Unbalanced conditionals, stack underflow, division by zero, huge widths and a long loop of
  // output: each gives a short string, never a crash.
  struct Case {
    const char* cap;
    std::string want;
  } cases[] = {
      {"%?%p1%tyes", "yes"},  // a conditional never ended runs to the end
      {"%e%;%;%tx", ""},
      {"%+%-%*%/%m%d", "0"},  // an empty stack gives zeros
      {"%p1%{0}%/%d|%p1%{0}%m%d", "0|0"},
      {"%{99999999999}%d", "2147483647"},
      {"%p9%d%p0%d", "00"},
      {"%", ""},
      {"%{12", ""},
      {"%'", ""},
      {"%z%q%s", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandParameters(c.cap, {5}), c.want) << c.cap;
  EXPECT_EQ(ExpandParameters("%p1%p2%/%d%p1%p2%m%d", {INT32_MIN, -1}), "00");
  EXPECT_EQ(ExpandParameters("%p1%999999999d", {1}).size(), 256u);
  std::string many;
  for (int k = 0; k < 200; ++k) many += "%p1%200d";
  EXPECT_LE(ExpandParameters(many, {1}).size(), 4096u);
}

// A compiled entry made by hand: names, flags, numbers, string offsets and table.
std::string Entry(int magic, const std::string& flags, const std::vector<int>& numbers,
                  const std::vector<int>& offsets, const std::string& table) {
  std::string out;
  auto put = [&](int v) {
    out += static_cast<char>(v & 0xff);
    out += static_cast<char>((v >> 8) & 0xff);
  };
  const std::string names = "test|a test entry";
  put(magic);
  put(static_cast<int>(names.size() + 1));
  put(static_cast<int>(flags.size()));
  put(static_cast<int>(numbers.size()));
  put(static_cast<int>(offsets.size()));
  put(static_cast<int>(table.size()));
  out += names;
  out += '\0';
  out += flags;
  if (out.size() % 2) out += '\0';
  for (int n : numbers) put(n);
  for (int o : offsets) put(o);
  out += table;
  return out;
}

TEST(TermInfo, ReadsAHandMadeEntryAndRefusesWhatIsNone) {
  // clear is string 5, cup 10; colors is number 13; am flag 1, bce 28.
  std::vector<int> offsets(11, -1);
  offsets[5] = 0;
  offsets[10] = 7;
  std::vector<int> numbers(14, -1);
  numbers[13] = 8;
  const std::string table = "\x1b[H\x1b[J\0\x1b[%i%p1%d;%p2%dH\0"s;
  const std::string good = Entry(0432, std::string("\0\1", 2), numbers, offsets, table);
  const std::optional<TermInfo> info = TermInfo::Parse(good);
  ASSERT_TRUE(info);
  EXPECT_EQ(info->String("clear"), "\x1b[H\x1b[J");
  EXPECT_EQ(info->String("cup"), "\x1b[%i%p1%d;%p2%dH");
  EXPECT_EQ(info->String("smcup"), "");  // past the strings the entry has
  EXPECT_EQ(info->String("XM"), "");     // no extended section
  EXPECT_EQ(info->Number("colors"), 8);
  EXPECT_EQ(info->Number("lines"), -1);
  EXPECT_TRUE(info->Flag("am"));
  EXPECT_FALSE(info->Flag("bce"));

  EXPECT_FALSE(TermInfo::Parse(Entry(0433, "", numbers, offsets, table))) << "wrong magic";
  EXPECT_FALSE(TermInfo::Parse("")) << "empty";
  EXPECT_FALSE(TermInfo::Parse(good.substr(0, good.size() - 1))) << "string table cut short";
  std::string negative = good;
  negative[4] = '\xff';  // a flag count of -1 (with the next byte)
  negative[5] = '\xff';
  EXPECT_FALSE(TermInfo::Parse(negative));

  // Offsets out of the table, and a string without its NUL, read as absent.
  offsets[5] = 400;
  offsets[10] = 6;
  const std::string unterminated = "\x1b[H\0\0\0\x1b[%i%p1"s;
  const std::optional<TermInfo> bad =
      TermInfo::Parse(Entry(0432, "", numbers, offsets, unterminated));
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->String("clear"), "");
  EXPECT_EQ(bad->String("cup"), "");
}

TEST(TermInfo, ACutOrDamagedEntryReadsOnlyWhatItHolds) {
  const std::string bytes = EntryBytes("xterm-256color");
  if (bytes.empty()) GTEST_SKIP() << "xterm-256color is not installed";
  const std::optional<TermInfo> whole = TermInfo::Parse(bytes);
  ASSERT_TRUE(whole);
  ASSERT_NE(whole->String("XM"), "") << "the extended section is read";
  const std::vector<std::string> names = StringNames();
  // Cut anywhere, an entry is refused or reads each string whole or not at all.
  for (std::size_t size = 0; size < bytes.size(); ++size) {
    const std::optional<TermInfo> cut = TermInfo::Parse(bytes.substr(0, size));
    if (!cut) continue;
    for (const std::string& name : names) {
      const std::string s = cut->String(name);
      if (!s.empty()) {
        ASSERT_EQ(s, whole->String(name)) << name << " cut at " << size;
      }
    }
  }
  // Any byte damaged: read without a fault (the sanitizers' builds check the reads).
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    for (const char value : {'\0', '\x7f', '\xff'}) {
      std::string damaged = bytes;
      damaged[at] = value;
      if (const std::optional<TermInfo> info = TermInfo::Parse(damaged)) {
        for (const std::string& name : names) ExpandParameters(info->String(name), {1, 2});
      }
    }
  }
}

TEST(TermInfo, LoadsFromTerminfoInEitherFolderLayoutAndTakesNoPaths) {
  const std::string bytes = EntryBytes("xterm-256color");
  if (bytes.empty()) GTEST_SKIP() << "xterm-256color is not installed";
  testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "6d");  // 'm' as hexadecimal, as on macOS
  std::ofstream(dir / "6d/mine", std::ios::binary) << bytes;
  std::filesystem::create_directories(dir.path() / "y");
  std::ofstream(dir / "y/yours", std::ios::binary) << "not an entry";
  const char* old = std::getenv("TERMINFO");
  const std::string saved = old != nullptr ? old : "";
  setenv("TERMINFO", dir.path().c_str(), 1);
  const std::optional<TermInfo> mine = TermInfo::Load("mine");
  const bool yours = TermInfo::Load("yours").has_value();
  const bool path = TermInfo::Load("../x/xterm-256color").has_value();
  const bool dot = TermInfo::Load("..").has_value();
  const bool system = TermInfo::Load("xterm-256color").has_value();
  if (old != nullptr) {
    setenv("TERMINFO", saved.c_str(), 1);
  } else {
    unsetenv("TERMINFO");
  }
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->String("smcup"), "\x1b[?1049h\x1b[22;0;0t");
  EXPECT_FALSE(yours) << "a file that is no entry";
  EXPECT_FALSE(path) << "a name with a slash";
  EXPECT_FALSE(dot);
  EXPECT_TRUE(system) << "the system's folders are searched after $TERMINFO";
}

}  // namespace
}  // namespace myolex
