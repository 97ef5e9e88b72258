// Fuzzes the terminal's key mapping with what the input library can report: characters (any
// 32-bit value), characters after Esc, and key names. A PC key string is empty, one CP437
// character, or "\0" and a scan code.
// The same bytes then go to the terminal's decoder as input, in pieces the fuzzer chooses: every
// key queued is a well-formed PC key string, the decoder's memory stays bounded however long a
// sequence runs, and the pieces, the whole and single bytes (each ended by the flush of quiet
// input) give the same keys and mouse reports.
#include <fuzzer/FuzzedDataProvider.h>
#include <sanitizer/allocator_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/keys/input.h"
#include "console/keys/keymap.h"

namespace {

void Require(bool ok) {
  if (!ok) std::abort();
}

void CheckKey(const std::string& key) {
  Require(key.size() <= 2);
  if (key.size() == 2) Require(key[0] == '\0');
}

// A key the queue hands out: one CP437 character other than 0, or "\0" and a scan code.
void CheckQueuedKey(const std::string& key) {
  Require(key.size() == 1 || key.size() == 2);
  Require(key.size() == 1 ? key[0] != '\0' : key[0] == '\0' && key[1] != '\0');
}

// What the decoder may keep of a sequence while reading it (its bytes up to the longest kept,
// a few parameters): far less than this, whatever the input.
constexpr long kDecoderHeapBound = 1024;

// Sequences a terminal description might hold: one of xterm's own keys spelt otherwise (the
// Linux console's Shift+F1), and rxvt's Shift+Insert, which ends in what the grammar calls an
// intermediate byte.
std::map<std::string, std::string> TerminalKeys() {
  return {{"\x1b[25~", std::string("\0\x54", 2)}, {"\x1b[2$", std::string("\0\x52", 2)}};
}

// Everything the decoder yields, in order, mouse reports as such.
struct Decoded {
  std::vector<myolex::DecodedInput> items;
  bool operator==(const Decoded&) const = default;
};

// Feeds the pieces to a fresh decoder and flushes it at the end, as when the input goes quiet;
// the decoder's heap (what it holds beyond the items it hands out) is checked after each piece.
Decoded Decode(bool utf8, const std::vector<std::string>& pieces) {
  myolex::KeyDecoder decoder(utf8, TerminalKeys());
  Decoded decoded;
  std::vector<myolex::DecodedInput> out;
  std::size_t bytes = 0;
  long held = 0;
  for (const std::string& piece : pieces) {
    bytes += piece.size();
    const std::size_t capacity = out.capacity();
    const long before = static_cast<long>(__sanitizer_get_current_allocated_bytes());
    decoder.Feed(piece, out);
    // What out took on is the items' (each key short enough to need no heap of its own).
    held += static_cast<long>(__sanitizer_get_current_allocated_bytes()) - before -
            static_cast<long>((out.capacity() - capacity) * sizeof(myolex::DecodedInput));
    Require(held <= kDecoderHeapBound);
    decoded.items.insert(decoded.items.end(), out.begin(), out.end());
    out.clear();
  }
  decoder.Flush(out);
  Require(!decoder.Pending());
  decoded.items.insert(decoded.items.end(), out.begin(), out.end());
  // A byte makes at most one item, but for an Esc before a byte without an Alt form (two for
  // the two), so the items never outnumber the bytes.
  Require(decoded.items.size() <= bytes);
  return decoded;
}

void CheckDecoded(const Decoded& decoded) {
  myolex::InputQueue queue;
  std::vector<std::string> keys;
  for (const myolex::DecodedInput& item : decoded.items) {
    if (item.mouse) {
      const myolex::MouseEvent& event = *item.mouse;
      Require(item.key.empty());
      Require(event.row >= 1 && event.col >= 1 && event.button >= 0 && event.button <= 3);
      // As the terminal does: terminal cells to grid cells, held at the grid's edge.
      myolex::MouseEvent cell = event;
      cell.row = std::clamp(event.row, 1, myolex::kScreenRows);
      cell.col = std::clamp(event.col, 1, myolex::kScreenCols);
      queue.PushMouse(cell);
      const myolex::MouseReport report = queue.TakeMouse();
      Require(report.row >= 1 && report.row <= myolex::kScreenRows);
      Require(report.col >= 1 && report.col <= myolex::kScreenCols);
    } else {
      Require(!item.key.empty());
      keys.push_back(item.key);
      queue.PushKey(item.key);
    }
  }
  for (const std::string& expected : keys) {
    const std::string key = queue.TakeKey();
    CheckQueuedKey(key);
    Require(key == expected);
  }
  Require(queue.Empty() && queue.TakeKey().empty());
}

// The input as pieces: their lengths come from the end of the data, their bytes from the front.
void FuzzDecoder(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const bool utf8 = input.ConsumeBool();
  std::vector<std::string> pieces;
  while (input.remaining_bytes() > 0) {
    pieces.push_back(input.ConsumeBytesAsString(input.ConsumeIntegralInRange<std::size_t>(1, 64)));
  }
  std::string whole;
  for (const std::string& piece : pieces) whole += piece;
  std::vector<std::string> single;
  for (const char c : whole) single.emplace_back(1, c);

  const Decoded inPieces = Decode(utf8, pieces);
  CheckDecoded(inPieces);
  Require(Decode(utf8, {whole}) == inPieces);
  Require(Decode(utf8, single) == inPieces);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzDecoder(data, size);
  FuzzedDataProvider input(data, size);
  while (input.remaining_bytes() > 0) {
    switch (input.ConsumeIntegralInRange<int>(0, 2)) {
      case 0: {
        const auto c = input.ConsumeIntegral<std::uint32_t>();
        const std::string key = myolex::PcKeyForChar(c);
        CheckKey(key);
        // ASCII stands for itself, Delete for Backspace.
        if (c > 0 && c < 127) Require(key == std::string(1, static_cast<char>(c)));
        break;
      }
      case 1: {
        const std::string key = myolex::PcKeyForAltChar(input.ConsumeIntegral<std::uint32_t>());
        CheckKey(key);
        Require(key.empty() || key.size() == 2);
        break;
      }
      default: {
        const std::string name = input.ConsumeRandomLengthString(32);
        CheckKey(myolex::PcKeyForName(name));
        break;
      }
    }
  }
  return 0;
}
