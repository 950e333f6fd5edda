#pragma once
// Screens the display tests show on every display and compare.
#include <string>

#include "console/machine.h"

namespace display_tests {

// "text": glyphs, all colours, blinking, boxes, accented letters;
// "text40": a 40-column screen; "graphics": the four colours in bands.
void draw_scene(console::Machine& m, const std::string& name);

}  // namespace display_tests
