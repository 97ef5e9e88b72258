// The tool's output streams and the text they show.
#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "text/cp437.h"

namespace myolex::bank {

namespace {

constexpr std::size_t kDrainSize = 1 << 16;

// Characters that reorder, hide or break text on a terminal without being control characters.
bool IsLayoutControl(char32_t cp) {
  return cp == 0x061C || (cp >= 0x200E && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

bool IsControl(char32_t cp) {
  return cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
}

// The length of text without a UTF-8 sequence cut short at its end.
std::size_t WholeSequences(std::string_view text) {
  const std::size_t size = text.size();
  for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
    const auto byte = static_cast<unsigned char>(text[size - back]);
    if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
    const std::size_t need = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return need > back ? size - back : size;
  }
  return size;
}

}  // namespace

std::string ShownText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char buf[16];
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Step step = DecodeUtf8(text, i);
    if (!step.code) {
      for (std::size_t k = 0; k < step.length; ++k) {
        std::snprintf(buf, sizeof buf, "<%02X>", static_cast<unsigned char>(text[i + k]));
        out += buf;
      }
    } else if (*step.code != '\n' && (IsControl(*step.code) || IsLayoutControl(*step.code))) {
      std::snprintf(buf, sizeof buf, "<U+%04X>", static_cast<unsigned>(*step.code));
      out += buf;
    } else {
      out.append(text.substr(i, step.length));
    }
    i += step.length;
  }
  return out;
}

int WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

FdOutput::FdOutput(int fd, bool shown, bool lineBuffered)
    : fd_(fd), shown_(shown), lineBuffered_(lineBuffered) {}

FdOutput::~FdOutput() {
  Drain(true);
}

int FdOutput::Finish() {
  Drain(true);
  return error_;
}

FdOutput::int_type FdOutput::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char ch = traits_type::to_char_type(c);
  xsputn(&ch, 1);
  return c;
}

std::streamsize FdOutput::xsputn(const char* s, std::streamsize n) {
  pending_.append(s, static_cast<std::size_t>(n));
  if (pending_.size() >= kDrainSize ||
      (lineBuffered_ &&
       std::string_view(s, static_cast<std::size_t>(n)).find('\n') != std::string_view::npos)) {
    Drain(false);
  }
  return n;
}

int FdOutput::sync() {
  Drain(true);
  return error_ == 0 ? 0 : -1;
}

void FdOutput::Drain(bool all) {
  std::size_t cut = pending_.size();
  if (!all) {
    const std::size_t line = pending_.rfind('\n');
    if (lineBuffered_ && line != std::string::npos && pending_.size() < kDrainSize) {
      cut = line + 1;
    } else if (shown_) {
      cut = WholeSequences(pending_);
    }
  }
  if (cut == 0) return;
  if (error_ == 0) {
    const std::string_view part(pending_.data(), cut);
    error_ = shown_ ? WriteAll(fd_, ShownText(part)) : WriteAll(fd_, part);
  }
  pending_.erase(0, cut);
}

}  // namespace myolex::bank
