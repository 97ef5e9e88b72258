// Texts the program shows where it waits for the user, which the end-to-end tests look for,
// and how long start-up may take before the main menu.
#pragma once

#include <chrono>

namespace myolex::testing {

inline constexpr const char* kMenuPrompt = "Choose one of the Above Selections Please";
inline constexpr const char* kAreaDialog = "Please Choose One of The Following Actions";
inline constexpr const char* kAnswerPrompt = "Which is the Correct Answer ?";
inline constexpr const char* kRepeatNotice = "This is a Repeat of a Previously Asked Question.";
inline constexpr const char* kEndPrompt = "Press Space Bar To Continue....";
// Start-up shows the banner and the title first; a loaded machine takes its time.
inline constexpr std::chrono::milliseconds kStartTimeout{20000};

}  // namespace myolex::testing
