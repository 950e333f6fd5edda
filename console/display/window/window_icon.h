#pragma once
// The window's icon (_NET_WM_ICON under X): the disk's desktop icon.
#include <SDL.h>

namespace console::window {

void set_window_icon(SDL_Window* window);

}  // namespace console::window
