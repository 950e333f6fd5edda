/*
 * Puts the title on the screen in one of two ways: from the pixels of a picture kept in memory, or
 * as a page of text with large letters built from block characters. load_title_picture reads the
 * picture file by way of the screen and returns the resulting page; show_title later puts those
 * pixels back without going to the disk. With no_picture set the pixels are not looked at, and
 * text_title_page draws the page instead.
 */
#include "title.h"

#include <algorithm>
#include <span>
#include <string_view>

#include "console/machine.h"
#include "console/screen.h"

namespace elemquiz {
namespace {

struct Segment {
  std::string_view text;
  int foreground;
  int background;
};

// The top strokes of T, E, S, T in reversed colours, each with its shadow.
constexpr Segment kTopRow9[] = {
    {"══════════════", 0, 7},
    {"░     ", 7, 0},
    {"══════════════", 0, 7},
    {"░       ", 7, 0},
    {"═════════════", 0, 7},
    {"░     ", 7, 0},
    {"══════════════", 0, 7},
    {"░", 7, 0},
};
constexpr Segment kTopRow10[] = {
    {"──────────────", 0, 7},
    {"░     ", 7, 0},
    {"──────────────", 0, 7},
    {"░      ", 7, 0},
    {"──────────────", 0, 7},
    {"░     ", 7, 0},
    {"──────────────", 0, 7},
    {"░", 7, 0},
};
constexpr std::string_view kLetterRows[] = {
    "     ███░           ███░                ███░                      ███░",
    "     ███░           ███░                 ███░                     ███░",
    "     ███░           ███░                  ███░                    ███░",
    "     ███░           █████████░             ██████████░            ███░",
    "     ███░           ███░                           ███░           ███░",
    "     ███░           ███░                            ███░          ███░",
    "     ███░           ██████████████░     ██████████████░           ███░",
};

// Only the first piece is placed, at column 3; the others follow at the cursor, so the blanks
// inside the pieces set the gaps between the letters. The colour of the last piece stays in force,
// which is how the letter rows get theirs.
void print_segments(console::Screen& s, int row, std::span<const Segment> segments) {
  s.locate(row, 3);
  for (const Segment& segment : segments) {
    s.color(segment.foreground, segment.background);
    s.print(segment.text);
  }
  s.line_end();
}

// A menu word with its key letter bright.
void print_choice(console::Screen& s, int row, int col, std::string_view key, std::string_view rest) {
  s.color(15, 0);
  s.print_at(row, col, key);
  s.color(7, 0);
  s.print_line(rest);
}

}  // namespace

TitlePicture load_title_picture(console::Machine& m) {
  console::Screen& s = m.screen();
  // The mode must be set first: the picture is drawn on the screen, and the page taken below holds
  // what was drawn.
  s.set_mode(console::VideoMode::graphics);
  console::load_picture(m, kPictureFile);
  return TitlePicture{s.graphics_page()};
}

void show_title(console::Machine& m, bool no_picture, const TitlePicture& picture) {
  if (no_picture) {
    text_title_page(m);
    return;
  }
  console::Screen& s = m.screen();
  // When graphics mode is already on, a clear is enough; coming from text mode, as after the help,
  // the mode is switched first.
  if (s.mode() == console::VideoMode::graphics) {
    s.clear();
  } else {
    s.set_mode(console::VideoMode::graphics);
  }
  s.set_graphics_page(picture.pixels);
}

void text_title_page(console::Machine& m) {
  console::Screen& s = m.screen();
  s.set_mode(console::VideoMode::text80);
  s.color(7, 0);
  s.clear();
  s.print_line_at(3, 35, "Elemquiz");
  s.print_line_at(5, 30, "Principi e Proprieta'");
  print_segments(s, 9, kTopRow9);
  print_segments(s, 10, kTopRow10);
  // The seven letter rows fill rows 11 to 17, directly under the strokes in rows 9 and 10.
  int row = 11;
  for (std::string_view line : kLetterRows) s.print_line_at(row++, 3, line);
  print_choice(s, 20, 30, "H", "elp");
  print_choice(s, 20, 45, "S", "egnalibro");
  print_choice(s, 22, 30, "I", "nizio");
  print_choice(s, 22, 45, "F", "ine");
}

}  // namespace elemquiz
