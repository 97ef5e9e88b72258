// What the terminal sends, decoded into PC keys and mouse reports, and the pointer's state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/backend.h"
#include "console/keys/keymap.h"

namespace myolex {

// One mouse report as the terminal sends it (X10 "ESC [ M b x y", SGR "ESC [ < b ; x ; y M",
// or urxvt "ESC [ b ; x ; y M"): the cell in the terminal's own 1-based rows and columns.
struct MouseEvent {
  enum class Kind { kPress, kRelease, kMotion, kWheel };
  Kind kind = Kind::kMotion;
  int button = 3;  // 0 left, 1 middle, 2 right; 3 none (motion) or every button (release)
  int row = 1;
  int col = 1;
  bool operator==(const MouseEvent&) const = default;
};

// One item decoded from the input: a PC key string or a mouse report.
struct DecodedInput {
  std::string key;
  std::optional<MouseEvent> mouse;
  bool operator==(const DecodedInput&) const = default;
};

// Reads the terminal's bytes by the grammar of ECMA-48: a control sequence (CSI, SS3) is read
// to its final byte, a control string (OSC, DCS, SOS, PM, APC) to its terminator, and each
// goes whole: as the PC key it stands for, as a mouse report, or not at all. The sequences of
// the terminal's own description are looked up first. Characters are UTF-8 where the locale
// is, else the locale's single bytes. Invariant: after Flush nothing is half read.
class KeyDecoder {
 public:
  // terminalKeys: the terminal description's key sequences (each starting with ESC) and their
  // PC keys.
  KeyDecoder(bool utf8, std::map<std::string, std::string> terminalKeys);

  // Decodes bytes, appending what they complete to out; a sequence cut off at the end waits
  // for the next bytes.
  void Feed(std::string_view bytes, std::vector<DecodedInput>& out);
  // True while a sequence or a character is half read.
  bool Pending() const { return state_ != State::kGround; }
  // The input has gone quiet: what is half read ends. An Esc alone is the Esc key, Esc and the
  // first byte of a sequence is the Alt form of that byte (Alt+[), the rest is dropped.
  void Flush(std::vector<DecodedInput>& out);

 private:
  enum class State {
    kGround,
    kEsc,
    kEscSequence,
    kSequence,
    kLinuxFunction,
    kX10,
    kString,
    kStringEsc,
    kUtf8
  };
  // Maximal length of a sequence whose bytes are kept; a longer one is read on and dropped.
  static constexpr std::size_t kMaxSequence = 64;

  void Byte(unsigned char b, std::vector<DecodedInput>& out);
  void Ground(unsigned char b, std::vector<DecodedInput>& out);
  void Escape(unsigned char b, std::vector<DecodedInput>& out);
  void Sequence(unsigned char b, std::vector<DecodedInput>& out);
  void EndSequence(std::vector<DecodedInput>& out);
  void StartSequence(State state, char kind);
  void Key(std::string key, std::vector<DecodedInput>& out);
  void Mouse(int code, int col, int row, bool sgrRelease, std::vector<DecodedInput>& out);
  // The terminal description's key for the bytes read so far, if they are one of its keys.
  std::optional<std::string> TerminalKey() const;

  bool utf8_;
  std::map<std::string, std::string> terminalKeys_;
  State state_ = State::kGround;
  std::string raw_;         // the bytes of the sequence being read (up to kMaxSequence)
  std::size_t length_ = 0;  // bytes of the sequence after its introducer
  ControlSequence seq_;
  bool inParam_ = false;   // a parameter has begun
  bool subParam_ = false;  // the rest of this parameter is a sub-parameter
  bool bad_ = false;       // the sequence breaks the grammar or is too long: it is dropped
  char32_t code_ = 0;      // the UTF-8 character being read
  int utf8Left_ = 0;       // its continuation bytes still to come
  char32_t utf8Min_ = 0;   // the least code point of its length (shorter forms are refused)
  bool dropChar_ = false;  // the character being read came with Alt and has no PC key: drop it
};

// The keys decoded, queued for the program, and the pointer's state. Invariants: every queued
// key is a well-formed PC key string; the mouse state is the one the latest report left.
// The mouse keeps no history: reports collapse into the state, except that a press released
// again before the program looked is reported once (a press is never lost).
class InputQueue {
 public:
  void PushKey(std::string key);
  // A report already in grid cells.
  void PushMouse(const MouseEvent& event);

  // The next key, or "".
  std::string TakeKey();
  // The pointer's position and buttons now; a press since the last take that has been
  // released again shows as down, at its place, this once.
  MouseReport TakeMouse();
  // The state the latest take answered.
  const MouseReport& MouseState() const { return taken_; }
  // Forgets a press made and released again that was not yet taken; a button held now stays
  // down.
  void ForgetMouse();

  // True when a wait for input should return at once: input arrived since the last call, or
  // keys are still queued and the caller has taken one since the last call (so that a caller
  // draining the queue goes on without waiting). Keys the caller leaves untaken wake it only
  // once, so that a wait does not turn into a spin.
  bool WakeNow();
  bool Empty() const { return keys_.empty(); }
  // Drops the queued keys (the mouse state stays).
  void Clear() { keys_.clear(); }

 private:
  std::deque<std::string> keys_;
  MouseReport state_{};  // as the latest report left it
  MouseReport taken_{};
  bool pressedLeft_ = false;  // a press came since the last take
  bool pressedRight_ = false;
  MouseReport pressAt_{};  // where the latest such press was
  std::uint64_t arrivals_ = 0;
  std::uint64_t announced_ = 0;  // arrivals_ at the last WakeNow
  bool keyTaken_ = false;        // a key was taken since the last WakeNow
};

}  // namespace myolex
