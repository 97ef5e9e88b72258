// The tool's output streams and the text they show.
#include "output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "text/visible.h"

namespace myolex::bank {

namespace {

// Collects what a stream is given and writes it to a descriptor in larger pieces, as it is or made
// visible. Characters gather in pending_, Drain decides how much may go, and WriteAll sends it;
// the first failure stays in written_ until Finish or sync reports it.
constexpr std::size_t kDrainSize = 1 << 16;

// The length of text without a UTF-8 sequence cut short at its end.
std::size_t WholeSequences(std::string_view text) {
  // Looks back at most three bytes for the last lead byte: after "ab" E2 80 it finds E2 at back 2,
  // needs 3, and returns 2.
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

Result<> WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return DataFault(std::strerror(errno));
    }
    // write may take only part of the bytes; the rest goes round again.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

FdOutput::FdOutput(int fd, bool shown, bool lineBuffered)
    : fd_(fd), shown_(shown), lineBuffered_(lineBuffered) {}

FdOutput::~FdOutput() {
  Drain(true);
}

Result<> FdOutput::Finish() {
  Drain(true);
  return written_;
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
  return written_ ? 0 : -1;
}

void FdOutput::Drain(bool all) {
  std::size_t cut = pending_.size();
  if (!all) {
    const std::size_t line = pending_.rfind('\n');
    // A full buffer skips the line cut, so one endless line cannot grow without limit.
    if (lineBuffered_ && line != std::string::npos && pending_.size() < kDrainSize) {
      cut = line + 1;
    } else if (shown_) {
      cut = WholeSequences(pending_);
    }
  }
  if (cut == 0) return;
  // After a failure nothing more is written, but the bytes are still dropped.
  if (written_) {
    const std::string_view part(pending_.data(), cut);
    written_ = shown_ ? WriteAll(fd_, VisibleText(part, LineEnds::kKept)) : WriteAll(fd_, part);
  }
  pending_.erase(0, cut);
}

}  // namespace myolex::bank
