#pragma once
// The title picture of elemquiz: its name, a little chemistry, and the four
// choices of the title menu with their key letters marked.
#include <string>

namespace console {
class Machine;
}

namespace elemquiz_picture {

// Draws the picture on the machine's graphics screen (the mode is switched).
void draw_title_picture(console::Machine& m);

// The bytes of "elemquiz.img": the picture drawn on a machine of its own.
std::string title_picture_file();

}  // namespace elemquiz_picture
