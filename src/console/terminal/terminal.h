// The console device on a real terminal (its terminfo description read by the device; the
// input decoded and the screen written by the device itself).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "console/backend.h"

namespace myolex {

// Takes the character type of the environment's locale (LC_ALL, LC_CTYPE, LANG) for the
// program; true when it is UTF-8. Elsewhere the screen is drawn with ASCII look-alikes.
bool Utf8Locale();

// Takes over the terminal on standard input and output for its lifetime and always gives it
// back: on destruction, Restore(), and on the signals that end the program.
// Invariant: at most one TerminalBackend exists at a time (the signal handlers serve it).
//
// WaitForInput returns at once for input that arrived since the previous WaitForInput, and
// for queued input of a kind the caller took meanwhile (so a caller can drain the queue);
// input of a kind the caller leaves untaken wakes it once, and does not turn waits into a
// spin (a key prompt that never reads the mouse, for one).
class TerminalBackend : public Backend {
 public:
  // Throws FatalError when the terminal cannot be used.
  TerminalBackend();
  ~TerminalBackend() override;
  TerminalBackend(const TerminalBackend&) = delete;
  TerminalBackend& operator=(const TerminalBackend&) = delete;

  // Gives the terminal back now (the destructor does it too); later calls do nothing.
  void Restore();
  // Bytes written to the terminal so far by the painter and the mouse switches.
  std::uint64_t BytesWritten() const;

  void Present(const TextBuffer& grid, const CursorShape& cursor) override;
  void WaitForInput(Nanos deadline) override;
  std::string TakeKey() override;
  MouseReport TakeMouse() override;
  void ForgetMouse() override;
  bool HasMouse() const override;
  bool HasColour() const override;
  Nanos Monotonic() override;
  LocalTime WallClock() override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace myolex
