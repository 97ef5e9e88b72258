// The start-up banner: the maker's screen with its rising panel and sliding caption, then the
// product's title screen in block letters.
#include <array>
#include <string>
#include <string_view>

#include "quiz/quiz.h"

namespace myolex {

namespace {

// The maker's logo, nine lines of 78 characters: 'o' stands for the sun (CP437 15), '_' and
// blanks are themselves.
constexpr std::array<std::string_view, 9> kLogo = {
    "                                                                              ",
    "    ooooooo   ooooo   oooooo   oo   oo  oo   oo  oooooo   ooooo   oo   oo     ",
    "      ooo    oo   oo  oo   oo  ooo  oo  oo   oo    oo    oo   oo  oo  oo      ",
    "      ooo    oo   oo  oo   oo  oooo oo  oo   oo    oo    oo       oo oo       ",
    "      ooo    ooooooo  oooooo   oo oooo  oo o oo    oo    oo       oooo        ",
    "      ooo    oo   oo  oo oo    oo  ooo  ooooooo    oo    oo       oo oo       ",
    "      ooo    oo   oo  oo  oo   oo   oo  ooo ooo    oo    oo   oo  oo  oo      ",
    "      ooo    oo   oo  oo   oo  oo   oo  oo   oo  oooooo   ooooo   oo   oo     ",
    "  _________________________________________________________________________   ",
};

// "MYO" in block letters, seven lines of 74 characters: '#' stands for the full block (219).
constexpr std::array<std::string_view, 7> kNameTop = {
    "####                ####  ####              ####     ##################   ",
    "######            ######    ####          ####     ####              #### ",
    "########        ########      ####      ####      ####                ####",
    "####  ####    ####  ####        ##########        ####                ####",
    "####    ########    ####           ####           ####                ####",
    "####      ####      ####           ####            ####              #### ",
    "####                ####           ####              ##################   ",
};

// "LEX" in the same letters, seven lines of 66 characters (four blanks bring it under "MYO").
constexpr std::array<std::string_view, 7> kNameBottom = {
    "    ####                ##################  ####              ####",
    "    ####                ####                  ####          ####  ",
    "    ####                ####                    ####      ####    ",
    "    ####                ##############            ##########      ",
    "    ####                ####                    ####      ####    ",
    "    ####                ####                  ####          ####  ",
    "    ##################  ##################  ####              ####",
};

constexpr std::string_view kSeriesTitle = "The Tarnwick MedStudy Line";  // 26 characters
constexpr std::string_view kCaption = "S O F T W A R E";
constexpr std::string_view kCredit = "Author: L. Tarnwick";
constexpr std::string_view kMaker = "A Product of Tarnwick Software, Inc.";
constexpr std::string_view kVersion = "Version 1.0  -  Human Anatomy Multiple-Choice Review";

// True when every line has the given width.
template <std::size_t N>
constexpr bool AllOfWidth(const std::array<std::string_view, N>& lines, std::size_t width) {
  for (std::string_view line : lines) {
    if (line.size() != width) return false;
  }
  return true;
}

// The widths the screens leave room for.
static_assert(AllOfWidth(kLogo, 78), "logo lines fill the panel between its sides");
static_assert(AllOfWidth(kNameTop, 74), "lines of 72 to 76 from column 3");
static_assert(AllOfWidth(kNameBottom, 66), "lines of 55 to 66 from column 2");
static_assert(kSeriesTitle.size() == 26);
static_assert(kCredit.size() <= 49 && kMaker.size() <= 58, "inside the panel");
static_assert(kVersion.size() <= 66, "on row 25 from column 15");

// The CP437 form of an artwork line: 'o' becomes the sun (15), '#' the full block (219).
std::string Artwork(std::string_view line) {
  std::string out(line);
  for (char& c : out) {
    if (c == 'o') c = '\x0F';
    if (c == '#') c = '\xDB';
  }
  return out;
}

}  // namespace

void Quiz::ShowBanner() {
  const Palette& p = profile_.palette;

  // The maker's screen, in the colours in force at start-up (7 on 0).
  console_.ClearScreen();
  DrawBox({.top = 1, .left = 1, .bottom = 3, .right = 80}, BoxStyle::kDouble, p.brightWhite,
          p.brown);
  PrintAt(2, 28, kSeriesTitle);

  // The panel rises from row 22: every line of 80 characters ends with a line end on the
  // region's bottom row, which scrolls rows 4-22 up by one and fills row 22 with the panel
  // colours.
  console_.SetScrollRegion(4, 22);
  console_.SetColours(p.brightWhite, p.blue);
  console_.MoveCursor(22, 1, 0);
  const std::string edge = "\xBA" + std::string(78, ' ') + "\xBA";
  console_.PrintLine("\xC9" + std::string(78, '\xCD') + "\xBB");
  for (int i = 0; i < 2; ++i) console_.PrintLine(edge);
  for (std::string_view line : kLogo) console_.PrintLine("\xBA" + Artwork(line) + "\xBA");
  for (int i = 0; i < 6; ++i) console_.PrintLine(edge);
  // Now the top edge is on row 4, the logo on rows 7-15 and row 22 is blank.

  // Closing the panel: its sides on row 22, its bottom edge on row 23.
  console_.SetScrollRegion(1, 24);
  console_.MoveCursor(22, 1);
  console_.PrintLine("\xBA");
  console_.MoveCursor(22, 80);
  console_.PrintLine("\xBA");  // the line end takes the cursor to row 23, column 1
  console_.PrintLine(" " + std::string(78, '\xCD'));
  PrintAt(23, 1, "\xC8");
  PrintAt(23, 80, "\xBC");

  // The caption slides right over a trail of S, an E runs left to meet it, then both trails go.
  for (int col = 3; col <= 32; ++col) {
    console_.MoveCursor(18, col);
    console_.PrintLine(kCaption);
  }
  for (int col = 78; col >= 47; --col) {
    console_.MoveCursor(18, col);
    console_.PrintLine("E");
  }
  CalibratedDelay(240);
  for (int col = 3; col <= 31; ++col) {
    console_.MoveCursor(18, col);
    console_.PrintLine(" ");
  }
  for (int col = 78; col >= 47; --col) {
    console_.MoveCursor(18, col);
    console_.PrintLine(" ");
  }
  PrintAt(20, 31, kCredit);
  PrintAt(22, 22, kMaker);
  CalibratedDelay(1800);

  // The product's title screen: "MYO", its reflection in grey, "LEX".
  console_.ClearScreen();
  DrawBox({.top = 1, .left = 1, .bottom = 25, .right = 80}, BoxStyle::kBlank, p.brightWhite,
          p.black);
  console_.SetColours(15);
  for (int i = 0; i < 7; ++i) PrintAt(1 + i, 3, Artwork(kNameTop[i]));
  console_.SetColours(7);
  for (int i = 0; i < 7; ++i) PrintAt(9 + i, 3, Artwork(kNameTop[6 - i]));
  console_.SetColours(p.brightWhite, p.black);
  for (int i = 0; i < 7; ++i) PrintAt(17 + i, 2, Artwork(kNameBottom[i]));
  PrintAt(25, 15, kVersion);
  CalibratedDelay(1800);
}

}  // namespace myolex
