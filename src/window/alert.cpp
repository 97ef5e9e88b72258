// The alert dialog: a modal framed window with a centred message and up to four push buttons.
#include <array>
#include <cctype>
#include <string>

#include "window/window.h"

namespace myolex {

namespace {

constexpr int kHighlight = 15;

bool IsCancel(std::string_view caption) {
  static constexpr std::string_view kCancel = "CANCEL";
  if (caption.size() != kCancel.size()) return false;
  for (std::size_t i = 0; i < caption.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(caption[i])) != kCancel[i]) return false;
  }
  return true;
}

}  // namespace

// Shows text ("|" separates lines) in a modal window with the given interior, and the buttons
// of options.captions on its last interior row; returns the number of the button chosen, or 0
// for Esc without a "CANCEL" caption or when the dialog cannot be shown. The screen under the
// dialog is given back before it returns.
int WindowSystem::ShowAlert(std::string_view text, CellRect interior, const AlertOptions& options) {
  const auto [top, left, bottom, right] = interior;
  if (top < 2 || bottom > 25 || left < 1 || right > 80) return 0;
  std::array<std::string_view, 4> captions = options.captions;
  if (captions[0].empty()) captions = {"OK"};
  for (std::size_t k = 1; k < captions.size(); ++k) {
    if (captions[k - 1].empty()) captions[k] = {};
  }

  const int handle = FreeWindowHandle();
  if (handle == 0) return 0;

  int needed = 3;
  int count = 0;
  int total = 0;
  for (const std::string_view c : captions) {
    if (c.empty()) continue;
    needed += static_cast<int>(c.size()) + 7;
    total += static_cast<int>(c.size()) + 4;
    ++count;
  }
  const int width = interior.Width();
  const int height = interior.Height();
  if (width < needed || height < 3) return 0;

  WindowOptions window;
  window.colours = {options.fore, options.back, options.fore, options.back, kHighlight};
  window.frame = FrameLine::kSingle;
  window.modal = true;
  OpenWindow(handle, interior, window);
  // A rectangle that the window system refuses (interior outside rows 3-24, columns 2-79)
  // shows nothing, rather than printing into whichever window is active.
  if (windows_[handle].handle != handle) return 0;
  DrawSeparator(height - 1);

  std::string_view rest = text;
  while (true) {
    const auto bar = rest.find('|');
    PrintInWindow(options.align, rest.substr(0, bar));
    if (bar == std::string_view::npos) break;
    rest.remove_prefix(bar + 1);
  }

  const int gap = (width - total) / (count + 1);
  int before = 0;  // caption lengths + 4 of the buttons already placed
  for (int k = 1; k <= count; ++k) {
    const std::string_view c = captions[k - 1];
    OpenButton(k, k == 1 ? ButtonLook::kDefault : ButtonLook::kNormal, c, height,
               k * gap + before + 1);
    before += static_cast<int>(c.size()) + 4;
  }

  int result = 0;
  int choice = 1;
  while (true) {
    WindowEventLoop(choice);
    const auto code = static_cast<EventCode>(QueryWindowEvent(EventQuery::kCode));
    if (code == EventCode::kButton) {
      result = QueryWindowEvent(EventQuery::kButton);
      break;
    }
    if (code == EventCode::kEnter || code == EventCode::kSpace) {
      result = choice;
      break;
    }
    if (code == EventCode::kTab) {
      SetButtonState(choice, ButtonLook::kNormal);
      choice = choice % count + 1;
      SetButtonState(choice, ButtonLook::kDefault);
    } else if (code == EventCode::kBackTab) {
      SetButtonState(choice, ButtonLook::kNormal);
      choice = (count + choice - 2) % count + 1;
      SetButtonState(choice, ButtonLook::kDefault);
    } else if (code == EventCode::kEscape) {
      for (int k = 1; k <= count; ++k) {
        if (IsCancel(captions[k - 1])) result = k;
      }
      break;
    }
  }
  CloseWindow(handle);
  return result;
}

}  // namespace myolex
