#pragma once
// The instruction page and the colour and sound questions on it.
#include "console/machine.h"
#include "game_colours.h"

namespace letfermo {

struct GameOptions {
  GameColours colours = kColourScheme;
  bool sound_on = false;
};

void show_instruction_page(console::Machine& m);
// Asks colour and sound on the instruction page, then erases the page.
GameOptions options_dialogue(console::Machine& m);

}  // namespace letfermo
