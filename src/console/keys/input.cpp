// The terminal's input: bytes decoded by the grammar of control sequences, and the queue of
// keys with the pointer's state.
#include "input.h"

#include <algorithm>
#include <cwchar>
#include <utility>

namespace myolex {

namespace {

constexpr unsigned char kEsc = 0x1B;
constexpr unsigned char kBel = 0x07;
constexpr unsigned char kCan = 0x18;
constexpr unsigned char kSub = 0x1A;
constexpr int kMaxParams = 16;
constexpr int kMaxParamValue = 65535;

bool IsFinal(unsigned char b) {
  return b >= 0x40 && b <= 0x7E;
}

}  // namespace

KeyDecoder::KeyDecoder(bool utf8, std::map<std::string, std::string> terminalKeys)
    : utf8_(utf8), terminalKeys_(std::move(terminalKeys)) {}

void KeyDecoder::Feed(std::string_view bytes, std::vector<DecodedInput>& out) {
  for (const char c : bytes) Byte(static_cast<unsigned char>(c), out);
}

void KeyDecoder::Flush(std::vector<DecodedInput>& out) {
  const State state = state_;
  const bool introducerOnly = length_ == 0;
  const char introducer = raw_.size() >= 2 ? raw_[1] : 0;
  state_ = State::kGround;
  if (state == State::kEsc) {
    Key(std::string(1, '\x1b'), out);
  } else if ((state == State::kSequence || state == State::kString) && introducerOnly) {
    Key(PcKeyForAltChar(static_cast<unsigned char>(introducer)), out);
  }
}

void KeyDecoder::Key(std::string key, std::vector<DecodedInput>& out) {
  if (!key.empty()) out.push_back(DecodedInput{std::move(key), std::nullopt});
}

void KeyDecoder::StartSequence(State state, char kind) {
  state_ = state;
  length_ = 0;
  seq_ = ControlSequence{};
  seq_.kind = kind;
  inParam_ = false;
  subParam_ = false;
  bad_ = false;
}

std::optional<std::string> KeyDecoder::TerminalKey() const {
  const auto found = terminalKeys_.find(raw_);
  if (found == terminalKeys_.end()) return std::nullopt;
  return found->second;
}

void KeyDecoder::Byte(unsigned char b, std::vector<DecodedInput>& out) {
  if (state_ != State::kGround && state_ != State::kUtf8 && raw_.size() < kMaxSequence) {
    raw_ += static_cast<char>(b);
  }
  switch (state_) {
    case State::kGround:
      Ground(b, out);
      break;
    case State::kEsc:
      Escape(b, out);
      break;
    case State::kEscSequence:
      if (b >= 0x30 && b <= 0x7E) {
        state_ = State::kGround;  // the final byte: the whole sequence is dropped
      } else if (b < 0x20 || b > 0x2F) {
        state_ = State::kGround;  // cut short: what follows is read afresh
        Ground(b, out);
      }
      break;
    case State::kSequence:
      ++length_;
      Sequence(b, out);
      break;
    case State::kLinuxFunction:
      // The Linux console's F1-F5: "ESC [ [" and a letter A-E.
      state_ = State::kGround;
      if (!IsFinal(b)) {
        Ground(b, out);
      } else if (const auto key = TerminalKey()) {
        Key(*key, out);
      } else if (b >= 'A' && b <= 'E') {
        Key(PcKeyForSequence(ControlSequence{'[', 0, {1 + b - 'A' + 10}, "", '~'}), out);
      }
      break;
    case State::kX10:
      ++length_;
      if (length_ == 3) {
        state_ = State::kGround;
        const auto at = [&](std::size_t i) { return static_cast<unsigned char>(raw_[i]) - 32; };
        Mouse(at(3), at(4), at(5), false, out);
      }
      break;
    case State::kString:
      ++length_;
      if (b == kBel) {
        state_ = State::kGround;
      } else if (b == kEsc) {
        state_ = State::kStringEsc;
      } else if (b == kCan || b == kSub) {
        state_ = State::kGround;
      }
      break;
    case State::kStringEsc:
      if (b == '\\') {
        state_ = State::kGround;
      } else {
        // An Esc that is no string terminator begins a new sequence.
        raw_ = "\x1b";
        state_ = State::kEsc;
        Byte(b, out);
      }
      break;
    case State::kUtf8:
      if ((b & 0xC0) != 0x80) {
        state_ = State::kGround;
        dropChar_ = false;
        Ground(b, out);
        break;
      }
      code_ = (code_ << 6) | (b & 0x3F);
      if (--utf8Left_ == 0) {
        state_ = State::kGround;
        const bool valid =
            code_ >= utf8Min_ && code_ <= 0x10FFFF && !(code_ >= 0xD800 && code_ <= 0xDFFF);
        if (valid && !dropChar_) Key(PcKeyForChar(code_), out);
        dropChar_ = false;
      }
      break;
  }
}

void KeyDecoder::Ground(unsigned char b, std::vector<DecodedInput>& out) {
  if (b == kEsc) {
    state_ = State::kEsc;
    raw_ = "\x1b";
    length_ = 0;
    return;
  }
  if (b < 0x80) {
    Key(PcKeyForChar(b), out);
    return;
  }
  if (!utf8_) {
    const std::wint_t wc = std::btowc(b);
    if (wc != WEOF) Key(PcKeyForChar(static_cast<char32_t>(wc)), out);
    return;
  }
  if (b >= 0xC2 && b <= 0xDF) {
    code_ = b & 0x1F, utf8Left_ = 1, utf8Min_ = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    code_ = b & 0x0F, utf8Left_ = 2, utf8Min_ = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    code_ = b & 0x07, utf8Left_ = 3, utf8Min_ = 0x10000;
  } else {
    return;  // a stray continuation byte or no lead byte at all
  }
  state_ = State::kUtf8;
}

void KeyDecoder::Escape(unsigned char b, std::vector<DecodedInput>& out) {
  switch (b) {
    case '[':
    case 'O':
      StartSequence(State::kSequence, static_cast<char>(b));
      return;
    case ']':  // OSC
    case 'P':  // DCS
    case 'X':  // SOS
    case '^':  // PM
    case '_':  // APC
      StartSequence(State::kString, static_cast<char>(b));
      return;
    case kEsc:
      Key(std::string(1, '\x1b'), out);
      raw_ = "\x1b";
      return;
    default:
      break;
  }
  // Esc and a character together: the terminal's form of Alt and that key.
  state_ = State::kGround;
  std::string alt = PcKeyForAltChar(b);
  if (!alt.empty()) {
    Key(std::move(alt), out);
    return;
  }
  if (b >= 0x20 && b <= 0x2F) {
    // An intermediate byte: an escape sequence (ESC I... F), read to its final byte and dropped.
    state_ = State::kEscSequence;
    return;
  }
  // Alt with a key that has no PC Alt code (Alt+Space, Alt+!, Alt+e-acute, Ctrl+Alt+C ...) is
  // dropped whole, a character of several bytes included: it was never an Esc and a key.
  if (b >= 0x80 && utf8_) {
    Ground(b, out);
    dropChar_ = state_ == State::kUtf8;
  }
}

void KeyDecoder::Sequence(unsigned char b, std::vector<DecodedInput>& out) {
  if (b >= 0x30 && b <= 0x3F) {
    // A sequence already doomed keeps no more of itself, however long it runs.
    if (bad_) return;
    const bool first = length_ == 1;
    if (b >= '<' && first) {
      seq_.marker = static_cast<char>(b);
    } else if (b >= '<' || !seq_.intermediates.empty()) {
      bad_ = true;
    } else if (b == ';') {
      if (!inParam_) seq_.params.push_back(0);
      inParam_ = false;
      subParam_ = false;
    } else if (b == ':') {
      if (!inParam_) seq_.params.push_back(0), inParam_ = true;
      subParam_ = true;
    } else if (!subParam_) {
      if (!inParam_) seq_.params.push_back(0), inParam_ = true;
      int& p = seq_.params.back();
      p = std::min(p * 10 + (b - '0'), kMaxParamValue);
    }
    if (seq_.params.size() > kMaxParams) bad_ = true;
    if (length_ > kMaxSequence) bad_ = true;
    return;
  }
  if (b >= 0x20 && b <= 0x2F) {
    if (seq_.intermediates.size() < 4) {
      seq_.intermediates += static_cast<char>(b);
    } else {
      bad_ = true;
    }
    // Some terminals end a key with what the grammar calls an intermediate (rxvt's "$").
    if (const auto key = TerminalKey(); key && !bad_) {
      state_ = State::kGround;
      Key(*key, out);
    }
    return;
  }
  if (IsFinal(b)) {
    seq_.final = static_cast<char>(b);
    if (seq_.kind == '[' && length_ == 1 && b == '[') {
      state_ = State::kLinuxFunction;
      return;
    }
    if (seq_.kind == '[' && length_ == 1 && b == 'M') {
      state_ = State::kX10;
      length_ = 0;
      return;
    }
    EndSequence(out);
    return;
  }
  // A byte the grammar has no place for (a control, Delete, a non-ASCII byte) cuts the
  // sequence off: it is dropped, and the byte is read anew.
  state_ = State::kGround;
  Ground(b, out);
}

void KeyDecoder::EndSequence(std::vector<DecodedInput>& out) {
  state_ = State::kGround;
  if (bad_) return;
  if (const auto key = TerminalKey()) {
    Key(*key, out);
    return;
  }
  const std::vector<int>& p = seq_.params;
  const bool mouseFinal = seq_.final == 'M' || seq_.final == 'm';
  if (seq_.kind == '[' && seq_.marker == '<' && mouseFinal && p.size() == 3 &&
      seq_.intermediates.empty()) {
    Mouse(p[0], p[1], p[2], seq_.final == 'm', out);
    return;
  }
  if (seq_.kind == '[' && seq_.marker == 0 && seq_.final == 'M' && p.size() == 3 &&
      seq_.intermediates.empty()) {
    Mouse(p[0] - 32, p[1], p[2], false, out);  // urxvt's form: X10's code in decimal
    return;
  }
  Key(PcKeyForSequence(seq_), out);
}

void KeyDecoder::Mouse(int code, int col, int row, bool sgrRelease,
                       std::vector<DecodedInput>& out) {
  if (code < 0 || col < 1 || row < 1) return;
  MouseEvent event;
  event.row = row;
  event.col = col;
  event.button = code & 3;
  if (code & (64 | 128)) {
    event.kind = MouseEvent::Kind::kWheel;  // the wheel and the extra buttons
  } else if (code & 32) {
    event.kind = MouseEvent::Kind::kMotion;
  } else if (sgrRelease || event.button == 3) {
    event.kind = MouseEvent::Kind::kRelease;
  } else {
    event.kind = MouseEvent::Kind::kPress;
  }
  out.push_back(DecodedInput{"", event});
}

void InputQueue::PushKey(std::string key) {
  if (key.empty()) return;
  keys_.push_back(std::move(key));
  ++arrivals_;
}

void InputQueue::PushMouse(const MouseEvent& event) {
  MouseReport next = state_;
  next.row = event.row;
  next.col = event.col;
  const bool left = event.button == 0;
  const bool right = event.button == 2;
  switch (event.kind) {
    case MouseEvent::Kind::kPress:
      next.left = next.left || left;
      next.right = next.right || right;
      break;
    case MouseEvent::Kind::kRelease:
      next.left = next.left && !(left || event.button == 3);
      next.right = next.right && !(right || event.button == 3);
      break;
    case MouseEvent::Kind::kMotion:
      // Under button-motion reporting a motion report names the button held: it is down,
      // whether or not its press was seen. A motion with none held means none is.
      next.left = event.button == 3 ? false : next.left || left;
      next.right = event.button == 3 ? false : next.right || right;
      break;
    case MouseEvent::Kind::kWheel:
      break;
  }
  if (next.left && !state_.left) pressedLeft_ = true, pressAt_ = next;
  if (next.right && !state_.right) pressedRight_ = true, pressAt_ = next;
  if (next != state_) ++arrivals_;
  state_ = next;
}

std::string InputQueue::TakeKey() {
  if (keys_.empty()) return "";
  std::string key = std::move(keys_.front());
  keys_.pop_front();
  keyTaken_ = true;
  return key;
}

MouseReport InputQueue::TakeMouse() {
  MouseReport report = state_;
  if ((pressedLeft_ && !report.left) || (pressedRight_ && !report.right)) {
    // Pressed and released again between two looks: the press shows this once.
    report.row = pressAt_.row;
    report.col = pressAt_.col;
    report.left = report.left || pressedLeft_;
    report.right = report.right || pressedRight_;
  }
  pressedLeft_ = false;
  pressedRight_ = false;
  taken_ = report;
  return report;
}

void InputQueue::ForgetMouse() {
  pressedLeft_ = false;
  pressedRight_ = false;
}

bool InputQueue::WakeNow() {
  const bool wake = arrivals_ != announced_ || (keyTaken_ && !keys_.empty());
  announced_ = arrivals_;
  keyTaken_ = false;
  return wake;
}

}  // namespace myolex
