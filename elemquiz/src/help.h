#pragma once
// The two help pages, typed on the screen as if by hand.
#include <span>
#include <string_view>

namespace console {
class Machine;
}

namespace elemquiz {

// Items of the help: "-1" ends a line, "-2" a page, "-3" the text.
using HelpText = std::span<const std::string_view>;
HelpText help_text();

// A pause after each typed character: about 80 characters a second.
inline constexpr double kTypingPause = 1.0 / 80;

// Types both pages, waiting for a key after each. The caller puts the title back.
void show_help(console::Machine& m);

}  // namespace elemquiz
