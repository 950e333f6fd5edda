#pragma once
// The colour roles of every page of the game, set by the colour question.

namespace letfermo {

struct GameColours {
  int base = 7;
  int contrast = 0;
  int accent = 4;
};

inline constexpr GameColours kColourScheme{7, 0, 4};
inline constexpr GameColours kMonochromeScheme{0, 7, 7};
inline constexpr int kBlink = 16;

}  // namespace letfermo
