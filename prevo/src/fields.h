#pragma once
// The input elements of the dialogue: the one-character choice, the category
// menu, the fixed-width field editor and its digit check.
#include <string>
#include <string_view>

#include "console/machine.h"
#include "furniture.h"

namespace prevo {

// One character confirmed with Enter, at (row, col) where the page shows "_".
struct ChoiceField {
  int row;
  int col;
  std::string_view accepted;  // the characters that end the field
  std::string_view message;   // printed for every refusal
  int message_row = kMessageRow;
  int message_col = 15;
  bool block_cursor = false;          // the title and colour fields show it
  bool ignore_extended_first = false;  // the s/n question
  int blanks_after_enter = 0;          // message row cleared before evaluation

  // The accepted character, as typed.
  char ask(console::Machine& machine) const;
};

struct CategoryEntry {
  std::string_view menu_text;
  std::string_view description;
};

// Five categories on rows 7-11, moved through with the arrows.
class CategoryMenu {
 public:
  static constexpr int kFirstRow = 7;
  static constexpr int kLastRow = 11;
  // The entry for private employees enrolled with INPS.
  static constexpr int kInpsEntry = 4;

  static const CategoryEntry& entry(int number);

  // Draws the entries and returns the number (1-5) of the one chosen.
  int choose(console::Machine& machine, const ColourScheme& colours) const;

 private:
  static void show_description(console::Screen& screen, const ColourScheme& colours, int number);
};

// A field of `width` characters after column `col_before` on `row`, typed
// with the left arrow as its only editing key.
class FieldEditor {
 public:
  FieldEditor(int row, int col_before, int width) : row_(row), col_before_(col_before), width_(width) {}

  // The text typed (CP437 codes), possibly empty, never longer than the width.
  std::string edit(console::Machine& machine) const;

 private:
  int row_;
  int col_before_;
  int width_;
};

// Digits and blanks only; clears the message row first.
struct DigitCheck {
  static bool passes(console::Screen& screen, std::string_view text);
};

}  // namespace prevo
