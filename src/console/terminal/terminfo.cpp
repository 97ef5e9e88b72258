// The compiled terminfo entry read by the device itself: a header, the names, the flags, the
// numbers, the strings' offsets and their table, then ncurses' extended section, laid out the
// same way with the extended names after their values.
#include "terminfo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>

namespace myolex {
namespace {

// A larger file is no terminfo entry (the format's own limit is 32,768 bytes).
constexpr std::size_t kMaxEntry = 65536;
// The longest expansion of a parameterised string, and the widest number in it.
constexpr std::size_t kMaxExpansion = 4096;
// Caps both width and precision at each digit read, so "%999d" goes 9, 99, 256. The multiplication
// by ten cannot overflow and one conversion cannot pad without bound.
constexpr int kMaxWidth = 256;

// The standard capabilities the device asks for, with their places in the entry's tables (the
// order of the terminfo library's <term.h>). The function keys kf0-kf63 are placed by KeyIndex.
struct Standard {
  // Room for six characters and the NUL; "colors" fills it, and a longer name does not compile.
  char name[7];  // an array, not a pointer: the tables need no relocation in the program
  // A position in the entry's own flags, numbers or strings table, not a byte offset: 1 means "am"
  // among the flags only.
  std::uint16_t index;
};
constexpr Standard kFlags[] = {{"am", 1}, {"xenl", 4}, {"gn", 6}, {"hc", 7}, {"bce", 28}};
constexpr Standard kNumbers[] = {{"cols", 0}, {"lines", 2}, {"colors", 13}};
// String() searches these names first. One found neither here nor by KeyIndex is looked up among
// the extended names.
constexpr Standard kStrings[] = {
    {"csr", 3},     {"rmir", 42},   {"smam", 151},  {"clear", 5},   {"cup", 10},   {"civis", 13},
    {"cnorm", 16},  {"cuf1", 17},   {"smacs", 25},  {"blink", 26},  {"bold", 27},  {"smcup", 28},
    {"dim", 30},    {"rev", 34},    {"rmacs", 38},  {"sgr0", 39},   {"rmcup", 40}, {"kbs", 55},
    {"kdch1", 59},  {"kcud1", 61},  {"khome", 76},  {"kich1", 77},  {"kcub1", 79}, {"knp", 81},
    {"kpp", 82},    {"kcuf1", 83},  {"kind", 84},   {"kri", 85},    {"kcuu1", 87}, {"rmkx", 88},
    {"smkx", 89},   {"cuf", 112},   {"ka1", 139},   {"ka3", 140},   {"kb2", 141},  {"kc1", 142},
    {"kc3", 143},   {"acsc", 146},  {"kcbt", 148},  {"enacs", 155}, {"kend", 164}, {"kent", 165},
    {"kfnd", 167},  {"kDC", 191},   {"kslt", 193},  {"kEND", 194},  {"kHOM", 199}, {"kIC", 200},
    {"kLFT", 201},  {"kNXT", 204},  {"kPRV", 206},  {"kRIT", 210},  {"setf", 302}, {"setb", 303},
    {"kmous", 355}, {"setaf", 359}, {"setab", 360},
};

// The place of function key "kfN" (0-63) in the strings, or -1: kf0, kf1, kf10, then kf2-kf9,
// and kf11-kf63 much later.
int KeyIndex(std::string_view name) {
  // One or two characters may follow "kf", so n stays below 100 and cannot overflow.
  if (name.size() < 3 || name.size() > 4 || !name.starts_with("kf")) return -1;
  int n = 0;
  for (const char c : name.substr(2)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  // "kf05" is refused so that each key has a single spelling; "kf0" itself passes.
  if (name[2] == '0' && name.size() > 3) return -1;
  if (n == 0) return 65;
  if (n == 1) return 66;
  if (n == 10) return 67;
  // kf2 gives 68 and kf9 gives 75, right after the three places above.
  if (n <= 9) return 66 + n;
  // kf11 gives 216 and kf63 gives 268; kf64 to kf99 have no place.
  return n <= 63 ? 205 + n : -1;
}

// How a %d, %o, %x or %X conversion shows its number, as printf would.
struct NumberFormat {
  bool left = false;
  bool plus = false;
  // Plus wins when both are set.
  bool space = false;
  bool alternate = false;
  // Ignored when left is set or a precision is given.
  bool zeros = false;
  int width = 0;
  int precision = -1;  // -1: none given
  char conversion = 'd';
};

// Builds the sign or 0x prefix apart from the digits, because zero padding goes between them: -5
// with width 5 and zeros becomes "-", "000", "5", that is "-0005".
void AppendNumber(std::string& out, int value, const NumberFormat& f) {
  std::string prefix;
  std::string digits;
  if (f.conversion == 'd') {
    // Widened first, since negating the smallest int would overflow an int.
    long long v = value;
    if (v < 0) {
      prefix = "-";
      v = -v;
    } else if (f.plus) {
      prefix = "+";
    } else if (f.space) {
      prefix = " ";
    }
    digits = std::to_string(v);
  } else {
    const unsigned base = f.conversion == 'o' ? 8 : 16;
    const char* numerals = f.conversion == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    // Works on the unsigned bit pattern, so -1 in hexadecimal is ffffffff. Zero leaves the loop
    // without digits and gets its "0" below.
    for (auto v = static_cast<unsigned>(value); v != 0; v /= base)
      digits.insert(0, 1, numerals[v % base]);
    if (digits.empty()) digits = "0";
    if (f.alternate && f.conversion != 'o' && value != 0) {
      prefix = f.conversion == 'X' ? "0X" : "0x";
    }
  }
  // As in printf, an explicit precision of 0 shows a zero as nothing; the alternate octal form
  // below puts one "0" back.
  if (f.precision == 0 && value == 0) digits.clear();
  if (f.precision > 0 && digits.size() < static_cast<std::size_t>(f.precision)) {
    // Precision counts digits only, not the sign: -5 with precision 3 is "-005".
    digits.insert(0, static_cast<std::size_t>(f.precision) - digits.size(), '0');
  }
  // Must follow the precision step, which may already have supplied the leading zero: 8 with
  // "%#.3o" is "010", not "0010".
  if (f.alternate && f.conversion == 'o' && (digits.empty() || digits[0] != '0')) {
    digits.insert(0, 1, '0');
  }
  const std::size_t size = prefix.size() + digits.size();
  // The comparison comes first because the subtraction is unsigned and would wrap for a number
  // wider than its field.
  const std::size_t pad = static_cast<std::size_t>(f.width) > size ? f.width - size : 0;
  if (f.left) {
    out += prefix + digits;
    out.append(pad, ' ');
  } else if (f.zeros && f.precision < 0) {
    out += prefix;
    out.append(pad, '0');
    out += digits;
  } else {
    out.append(pad, ' ');
    out += prefix + digits;
  }
}

// Returns the place in the entry's table, or -1 for a name the table does not list.
int IndexOf(std::span<const Standard> table, std::string_view name) {
  for (const Standard& s : table) {
    if (s.name == name) return s.index;
  }
  return -1;
}

// Reads the entry's little-endian integers, never past its end.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  // Compares with what is left instead of adding to at_, so a huge n cannot wrap the sum. It
  // relies on at_ never passing the end.
  bool Has(std::size_t n) const { return n <= bytes_.size() - at_; }
  std::size_t At() const { return at_; }
  bool AtEnd() const { return at_ == bytes_.size(); }
  // The caller must have checked Has(2). The result is signed: bytes FF FF give -1, while 1A 01
  // give 282, which is octal 0432.
  int Short() {
    const auto lo = static_cast<unsigned char>(bytes_[at_]);
    const auto hi = static_cast<unsigned char>(bytes_[at_ + 1]);
    at_ += 2;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8));
  }
  // Needs Has(4) beforehand; goes from the highest byte down, whatever the byte order of the
  // machine.
  int Long() {
    std::uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(bytes_[at_ + k]);
    at_ += 4;
    return static_cast<std::int32_t>(v);
  }
  // Needs Has(n) beforehand: substr would shorten the view, but at_ would still move by n and
  // break the test in Has. The view points into the caller's bytes.
  std::string_view Take(std::size_t n) {
    const std::string_view s = bytes_.substr(at_, n);
    at_ += n;
    return s;
  }
  // Skips the pad byte that puts the next integers on an even offset.
  bool Align() {
    // Evenness is counted from the start of the entry, which the Reader must therefore be given
    // whole.
    if (at_ % 2 == 0) return true;
    if (!Has(1)) return false;
    ++at_;
    return true;
  }

 private:
  // Not owned: the caller's buffer must outlive the Reader and the views it hands out.
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// True when offset starts a NUL-terminated string in table.
bool ValidOffset(int offset, std::string_view table) {
  // Negative offsets mark strings the entry does not have. The search for the NUL keeps StringAt
  // from running into the end of a cut table.
  return offset >= 0 && static_cast<std::size_t>(offset) < table.size() &&
         table.find('\0', static_cast<std::size_t>(offset)) != std::string_view::npos;
}

// Only for an offset that ValidOffset accepted; substr throws for one past the end.
std::string_view StringAt(std::string_view table, int offset) {
  const std::string_view rest = table.substr(static_cast<std::size_t>(offset));
  return rest.substr(0, rest.find('\0'));
}

std::optional<std::string> ReadFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> out;
  // The size is tested before the buffer is allocated, and only regular files are read, as st_size
  // tells the length of those.
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
      static_cast<std::size_t>(st.st_size) <= kMaxEntry) {
    std::string data(static_cast<std::size_t>(st.st_size), '\0');
    std::size_t done = 0;
    while (done < data.size()) {
      const ssize_t n = read(fd, data.data() + done, data.size() - done);
      // An error or an early end stops the loop. The bytes read so far are still returned, and
      // Parse's length checks decide whether they make an entry.
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    data.resize(done);
    out = std::move(data);
  }
  close(fd);
  return out;
}

// Calls look(folder) on the folders the terminfo library searches, in its order, until it
// returns true.
template <typename Look>
void SearchFolders(Look look) {
  // A non-empty TERMINFO replaces the folder under HOME; an empty one counts as unset.
  if (const char* terminfo = std::getenv("TERMINFO"); terminfo != nullptr && terminfo[0] != '\0') {
    if (look(std::string(terminfo))) return;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') {
    if (look(std::string(home) + "/.terminfo")) return;
  }
  if (const char* dirs = std::getenv("TERMINFO_DIRS"); dirs != nullptr) {
    std::string_view rest = dirs;
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view one = rest.substr(0, colon);
      // An empty piece stands for /etc/terminfo: "/a::/b" looks in /a, /etc/terminfo and /b. A
      // variable set to nothing is one empty piece.
      if (look(std::string(one.empty() ? std::string_view("/etc/terminfo") : one))) return;
      // Must come before the removal below: npos + 1 wraps to 0, nothing would be removed and the
      // loop would never end.
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  for (const char* system : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo",
                             "/usr/lib/terminfo", "/usr/local/share/terminfo"}) {
    if (look(std::string(system))) return;
  }
}

}  // namespace

// Checks each block's length with Has before taking it. Damage in the main section refuses the
// entry, while damage in the extended section only loses the extended strings.
std::optional<TermInfo> TermInfo::Parse(std::string_view bytes) {
  Reader in(bytes);
  // Six 16-bit integers: the magic number and five sizes.
  if (!in.Has(12)) return std::nullopt;
  const int magic = in.Short();
  // The two magics differ in the width of the numbers: 16 bits for 0432, 32 bits for 01036. All
  // other integers stay 16 bits wide.
  if (magic != 0432 && magic != 01036) return std::nullopt;
  const bool longNumbers = magic == 01036;
  const std::size_t numberSize = longNumbers ? 4 : 2;
  auto number = [&] { return longNumbers ? in.Long() : in.Short(); };
  const int nameSize = in.Short();
  const int flagCount = in.Short();
  const int numberCount = in.Short();
  const int stringCount = in.Short();
  const int tableSize = in.Short();
  // Short() is signed, so a size above 32,767 turns up negative and is refused here. The
  // conversions to size_t and the sums below then cannot wrap.
  if (nameSize < 0 || flagCount < 0 || numberCount < 0 || stringCount < 0 || tableSize < 0) {
    return std::nullopt;
  }
  TermInfo info;
  if (!in.Has(static_cast<std::size_t>(nameSize) + static_cast<std::size_t>(flagCount))) {
    return std::nullopt;
  }
  // The names are not kept; taking them moves the reader on to the flags.
  in.Take(static_cast<std::size_t>(nameSize));
  info.flags_ = in.Take(static_cast<std::size_t>(flagCount));
  if (!in.Align() ||
      !in.Has(numberSize * static_cast<std::size_t>(numberCount) +
              2 * static_cast<std::size_t>(stringCount) + static_cast<std::size_t>(tableSize))) {
    return std::nullopt;
  }
  // Allocated only after the length check above, so a false count cannot ask for more than the
  // entry's bytes justify.
  info.numbers_.resize(static_cast<std::size_t>(numberCount));
  for (int& n : info.numbers_) n = number();
  info.offsets_.resize(static_cast<std::size_t>(stringCount));
  for (std::int16_t& offset : info.offsets_) offset = static_cast<std::int16_t>(in.Short());
  info.table_ = in.Take(static_cast<std::size_t>(tableSize));
  // Done once the table is known. Every unusable offset becomes -1, so String() has only the sign
  // to test.
  for (std::int16_t& offset : info.offsets_) {
    if (!ValidOffset(offset, info.table_)) offset = -1;
  }

  // The extended section, when the file goes on: a damaged one is left out, the rest kept.
  if (in.AtEnd() || !in.Align() || !in.Has(10)) return info;
  const int extFlags = in.Short();
  const int extNumbers = in.Short();
  const int extStrings = in.Short();
  in.Short();  // the count of the table's items
  const int extTableSize = in.Short();
  if (extFlags < 0 || extNumbers < 0 || extStrings < 0 || extTableSize < 0) return info;
  if (!in.Has(static_cast<std::size_t>(extFlags))) return info;
  // Extended flags and numbers are passed over; only extended strings are kept.
  in.Take(static_cast<std::size_t>(extFlags));
  // Each extended item has one name, and the names come in the order flags, numbers, strings.
  const std::size_t names = static_cast<std::size_t>(extFlags) +
                            static_cast<std::size_t>(extNumbers) +
                            static_cast<std::size_t>(extStrings);
  if (!in.Align() || !in.Has(numberSize * static_cast<std::size_t>(extNumbers) +
                             2 * static_cast<std::size_t>(extStrings) + 2 * names +
                             static_cast<std::size_t>(extTableSize))) {
    return info;
  }
  in.Take(numberSize * static_cast<std::size_t>(extNumbers));
  std::vector<int> valueOffsets(static_cast<std::size_t>(extStrings));
  for (int& offset : valueOffsets) offset = in.Short();
  std::vector<int> nameOffsets(names);
  for (int& offset : nameOffsets) offset = in.Short();
  const std::string_view table = in.Take(static_cast<std::size_t>(extTableSize));
  // The names follow the last value.
  std::size_t namesAt = 0;
  // Name offsets count from the end of the value strings, not from the table's start. With "ab" at
  // 0 and "c" at 3, the values end at 3 and 5, so the names start at 5.
  for (const int offset : valueOffsets) {
    if (ValidOffset(offset, table)) {
      namesAt = std::max(namesAt, table.find('\0', static_cast<std::size_t>(offset)) + 1);
    }
  }
  const std::string_view nameTable = table.substr(namesAt);
  for (std::size_t k = 0; k < valueOffsets.size(); ++k) {
    // The strings' names are the last ones: with 5 names and 2 strings, values 0 and 1 take names
    // 3 and 4.
    const int nameOffset = nameOffsets[names - valueOffsets.size() + k];
    // A bad pair is dropped alone; the others stay.
    if (!ValidOffset(valueOffsets[k], table) || !ValidOffset(nameOffset, nameTable)) continue;
    info.extended_.emplace_back(StringAt(nameTable, nameOffset), StringAt(table, valueOffsets[k]));
  }
  return info;
}

std::optional<TermInfo> TermInfo::Load(const std::string& name) {
  // A name is a file's name, never a path.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.size() > 255) {
    return std::nullopt;
  }
  // Under the name's first character, or its code in hexadecimal (where file names ignore case).
  char first[2] = {name[0], '\0'};
  // Two digits and the NUL: an entry named "xterm" is sought under "x", then under "78".
  char hex[3];
  std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(name[0]));
  std::optional<TermInfo> found;
  SearchFolders([&](const std::string& folder) {
    for (const char* sub : {first, hex}) {
      if (std::optional<std::string> data = ReadFile(folder + "/" + sub + "/" + name)) {
        found = Parse(*data);
        // An entry that does not parse does not end the search, so a damaged file in one folder
        // does not hide a good one in a later folder.
        if (found) return true;
      }
    }
    return false;
  });
  return found;
}

// Returns the raw capability, its parameters not yet expanded. An absent string and an unknown
// name both give "".
std::string TermInfo::String(std::string_view name) const {
  int index = IndexOf(kStrings, name);
  if (index < 0) index = KeyIndex(name);
  if (index >= 0) {
    // An entry's table may end before this place, which means the string is absent. A standard
    // name is not looked up among the extended ones.
    if (static_cast<std::size_t>(index) >= offsets_.size() || offsets_[index] < 0) return "";
    return std::string(StringAt(table_, offsets_[index]));
  }
  for (const auto& [extName, value] : extended_) {
    if (extName == name) return value;
  }
  return "";
}

int TermInfo::Number(std::string_view name) const {
  const int index = IndexOf(kNumbers, name);
  if (index < 0 || static_cast<std::size_t>(index) >= numbers_.size()) return -1;
  // Every negative value becomes -1, so callers have one mark for "absent".
  return std::max(numbers_[index], -1);
}

bool TermInfo::Flag(std::string_view name) const {
  const int index = IndexOf(kFlags, name);
  // Only a stored 1 is true; flags past the end of a short table are false.
  return index >= 0 && static_cast<std::size_t>(index) < flags_.size() && flags_[index] == 1;
}

// Runs the string as a small stack program: %p pushes a parameter, operators replace their
// operands by a result, and conversions pop what they print. For {4, 9}, "%i%p1%d;%p2%d" gives
// "5;10".
std::string ExpandParameters(std::string_view cap, std::initializer_list<int> params) {
  // Parameters not given read as 0; those after the ninth are ignored.
  int p[9] = {};
  std::size_t count = 0;
  for (const int v : params) {
    if (count < 9) p[count++] = v;
  }
  int stack[20];
  std::size_t depth = 0;
  // A push on a full stack is dropped and a pop from an empty one gives 0, so a malformed string
  // cannot reach outside the array.
  auto push = [&](int v) {
    if (depth < std::size(stack)) stack[depth++] = v;
  };
  auto pop = [&] { return depth > 0 ? stack[--depth] : 0; };
  // Variables start at 0 on each call and do not outlive it.
  int vars[26] = {};
  std::string out;
  // Skips to the %e (when elseToo) or %; that ends the current branch, past nested %? ... %;.
  std::size_t i = 0;
  auto skip = [&](bool elseToo) {
    int nesting = 0;
    while (i < cap.size()) {
      // Takes the '%' and its following character together, so the second '%' of "%%e" does not
      // start a false "%e".
      if (cap[i++] != '%' || i >= cap.size()) continue;
      const char c = cap[i++];
      if (c == '?') {
        ++nesting;
      } else if (c == ';') {
        // Only the %; of the conditional being skipped finds nesting at 0; an inner one closes its
        // own %? and the scan goes on.
        if (nesting-- == 0) return;
      } else if (c == 'e' && elseToo && nesting == 0) {
        return;
      }
    }
  };
  // Tested between steps, so the last one may overshoot by a padded number; the resize at the end
  // trims that.
  while (i < cap.size() && out.size() < kMaxExpansion) {
    const char c = cap[i++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (i >= cap.size()) break;
    const char op = cap[i++];
    switch (op) {
      case '%':
        out += '%';
        break;
      case 'c': {
        // A NUL would end the string for a C reader: the terminfo library sends 0200.
        const int v = pop();
        out += v == 0 ? '\x80' : static_cast<char>(v);
        break;
      }
      case 's':
        pop();  // the parameters are numbers: no string to show
        break;
      case 'p':
        if (i < cap.size() && cap[i] >= '1' && cap[i] <= '9') push(p[cap[i] - '1']);
        // Steps over the character even when it is no digit from 1 to 9, so that it is not copied
        // out as text.
        if (i < cap.size()) ++i;
        break;
      case 'P':
      case 'g':
        if (i < cap.size()) {
          const char v = cap[i++];
          const int slot = v >= 'a' && v <= 'z' ? v - 'a' : v >= 'A' && v <= 'Z' ? v - 'A' : -1;
          if (slot >= 0 && op == 'P') vars[slot] = pop();
          if (op == 'g') push(slot >= 0 ? vars[slot] : 0);
        }
        break;
      case '\'':
        // Unsigned, so that a byte above 127 is pushed as a positive number.
        if (i < cap.size()) push(static_cast<unsigned char>(cap[i++]));
        if (i < cap.size() && cap[i] == '\'') ++i;
        break;
      case '{': {
        // Digits, then the closing brace (whatever stands there is taken for it).
        long v = 0;
        while (i < cap.size() && cap[i] >= '0' && cap[i] <= '9') {
          // Held at the largest int so that the cast below keeps the value: "%{99999999999}"
          // pushes 2147483647.
          v = std::min(v * 10 + (cap[i++] - '0'), 0x7fffffffL);
        }
        if (i < cap.size()) ++i;
        push(static_cast<int>(v));
        break;
      }
      case 'l':
        // Asks for a string's length, and there are no strings here. The operand is still replaced
        // by a 0 to keep the stack's depth right.
        pop();
        push(0);
        break;
      case '+':
      case '-':
      case '*':
      case '/':
      case 'm':
      case '&':
      case '|':
      case '^':
      case '=':
      case '>':
      case '<':
      case 'A':
      case 'O': {
        // Unsigned arithmetic wraps where signed would overflow.
        const int b = pop();
        const int a = pop();
        const auto ua = static_cast<unsigned>(a);
        const auto ub = static_cast<unsigned>(b);
        int r = 0;
        switch (op) {
          case '+':
            r = static_cast<int>(ua + ub);
            break;
          case '-':
            r = static_cast<int>(ua - ub);
            break;
          case '*':
            r = static_cast<int>(ua * ub);
            break;
          case '/':
            // Both excluded cases are undefined in C++, and the second overflows because the
            // smallest int has no positive counterpart. The remainder below needs the same guard.
            r = b == 0 || (a == INT32_MIN && b == -1) ? 0 : a / b;
            break;
          case 'm':
            r = b == 0 || (a == INT32_MIN && b == -1) ? 0 : a % b;
            break;
          case '&':
            r = a & b;
            break;
          case '|':
            r = a | b;
            break;
          case '^':
            r = a ^ b;
            break;
          case '=':
            r = a == b;
            break;
          case '>':
            r = a > b;
            break;
          case '<':
            r = a < b;
            break;
          case 'A':
            r = a && b;
            break;
          case 'O':
            r = a || b;
            break;
        }
        push(r);
        break;
      }
      case '!':
        push(!pop());
        break;
      case '~':
        push(~pop());
        break;
      case 'i':
        // Changes the parameters themselves, so only a %p that comes later sees the value counted
        // from 1.
        p[0] = static_cast<int>(static_cast<unsigned>(p[0]) + 1);
        p[1] = static_cast<int>(static_cast<unsigned>(p[1]) + 1);
        break;
      case '?':
      case ';':
        // Only marks for skip; when execution runs through them there is nothing to do.
        break;
      case 't':
        // A false condition resumes after the matching %e, or after %; when there is none. An
        // else-if chain needs nothing more: the text after %e holds the next condition and its own
        // %t.
        if (pop() == 0) skip(true);
        break;
      case 'e':  // the end of a branch taken: the rest of the conditional is passed over
        // Later %e marks are ignored here, so one taken branch rules out all the others of its
        // conditional.
        skip(false);
        break;
      default: {
        // %[[:]flags][width[.precision]][doxX], as printf spells it.
        std::size_t j = i - 1;
        // The colon lets '-' and '+' be flags, as "%-" and "%+" are arithmetic: "%:-5d" pads on
        // the right.
        if (cap[j] == ':') ++j;
        NumberFormat f;
        for (; j < cap.size() && std::strchr("-+# 0", cap[j]) != nullptr; ++j) {
          f.left |= cap[j] == '-';
          f.plus |= cap[j] == '+';
          f.space |= cap[j] == ' ';
          f.alternate |= cap[j] == '#';
          f.zeros |= cap[j] == '0';
        }
        // A leading 0 has already gone to the flags, so "%03d" gets width 3 with zeros set, and 7
        // prints as "007".
        while (j < cap.size() && cap[j] >= '0' && cap[j] <= '9') {
          f.width = std::min(f.width * 10 + (cap[j++] - '0'), kMaxWidth);
        }
        if (j < cap.size() && cap[j] == '.') {
          // A point without digits means precision 0, which differs from the -1 of no precision.
          f.precision = 0;
          ++j;
          while (j < cap.size() && cap[j] >= '0' && cap[j] <= '9') {
            f.precision = std::min(f.precision * 10 + (cap[j++] - '0'), kMaxWidth);
          }
        }
        if (j >= cap.size() || std::strchr("doxX", cap[j]) == nullptr) {
          // Not a number's conversion: passed over (a string's takes its parameter).
          if (j < cap.size() && cap[j] == 's') pop();
          // Moves past the conversion character too, but not past the end of a string that stops
          // in the middle of a conversion.
          i = std::min(j + 1, cap.size());
          break;
        }
        f.conversion = cap[j];
        i = j + 1;
        AppendNumber(out, pop(), f);
        break;
      }
    }
  }
  if (out.size() > kMaxExpansion) out.resize(kMaxExpansion);
  return out;
}

}  // namespace myolex
