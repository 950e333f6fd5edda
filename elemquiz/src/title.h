#pragma once
// The title: the picture of "elemquiz.img", or the text title page without it.
#include "console/picture.h"

namespace console {
class Machine;
}

namespace elemquiz {

inline constexpr const char* kPictureFile = "elemquiz.img";

// The whole graphics screen as it stood after the picture was loaded; the
// file is read once per run.
struct TitlePicture {
  console::GraphicsBuffer pixels{};
};

// Graphics mode, the picture file onto the screen, then the copy. Fails when
// the file is missing or cannot be used.
TitlePicture load_title_picture(console::Machine& m);

void show_title(console::Machine& m, bool no_picture, const TitlePicture& picture);
void text_title_page(console::Machine& m);

}  // namespace elemquiz
