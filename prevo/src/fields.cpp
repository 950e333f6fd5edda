/*
 * Reads the user's answers key by key and echoes them at fixed places on a page that the caller
 * has already drawn. Each reading loop is left only through Enter. Extended keys, such as the
 * arrows, are told apart by their scan code and handled separately from characters. FieldEditor
 * limits only the length of a text; whether it is a number is decided afterwards by DigitCheck,
 * which the caller applies to the result.
 */
#include "fields.h"

#include <array>

namespace prevo {

namespace {

// An extended key with a scan code of 15 or less stands for that character.
constexpr int kHighestTakenScan = 15;

void put_code_at(console::Screen& screen, int row, int col, std::uint8_t code) {
  screen.locate(row, col);
  screen.put_code(code);
}

}  // namespace

// Works in two stages: one key is taken and shown, then Enter confirms it. Whether the character
// is accepted is tested only after that Enter, so a wrong one is visible until then and can still
// be taken back.
char ChoiceField::ask(console::Machine& machine) const {
  console::Screen& screen = machine.screen();
  console::Keyboard& keyboard = machine.keyboard();
  if (block_cursor) {
    screen.cursor_shape(0, 9);
    screen.show_cursor(true);
  }
  const auto refuse = [&] {
    screen.print_line_at(message_row, message_col, message);
    screen.print_at(row, col, "_");
  };

  for (;;) {
    // First key: the choice itself.
    screen.locate(row, col);
    const console::Key first = keyboard.wait();
    std::uint8_t choice = first.code;
    // A scan code up to 15 is used as the character itself. Higher ones are refused with the
    // message, or passed over silently if ignore_extended_first is set.
    if (first.extended()) {
      if (first.scan > kHighestTakenScan) {
        if (!ignore_extended_first) refuse();
        continue;
      }
      choice = first.scan;
    }
    // Enter before any choice counts as a refusal, not as a default answer.
    if (choice == console::keys::enter) {
      refuse();
      continue;
    }
    put_code_at(screen, row, col, choice);

    // Then Enter confirms it, the left arrow takes it back.
    bool taken_back = false;
    // Other keys are ignored here, so a shown choice can be replaced only by taking it back first.
    for (;;) {
      screen.locate(row, col + 1);
      const console::Key key = keyboard.wait();
      if (key.is_extended(console::keys::left)) {
        screen.print_at(row, col, "_");
        taken_back = true;
        break;
      }
      if (key.code == console::keys::enter) break;
    }
    if (taken_back) continue;

    // Clearing must come before refuse(), which by default prints on this same row; the other way
    // round the new message would be wiped.
    if (blanks_after_enter > 0) screen.print_line_at(kMessageRow, 5, blanks(blanks_after_enter));
    // The comparison is case-sensitive, so a field that takes both cases must list both.
    if (accepted.find(static_cast<char>(choice)) != std::string_view::npos) return static_cast<char>(choice);
    refuse();
  }
}

const CategoryEntry& CategoryMenu::entry(int number) {
  static const std::array<CategoryEntry, 5> entries = {{
      {"Sei libero professionista", "medico, avvocato, veterinario           "},
      {"Sei lavoratore autonomo", " commerciante, artigiano, coltivatore "},
      {"Sei dipendente privato", " con fondo sostitutivo "},
      {"Sei dipendente privato", " iscritto all'Inps "},
      {"Sei dipendente pubblico", "Stato, Enti locali "},
  }};
  // Numbers run from 1 to 5; at() throws for anything else, including 0, which wraps to a huge
  // index.
  return entries.at(static_cast<std::size_t>(number - 1));
}

void CategoryMenu::show_description(console::Screen& screen, const ColourScheme& colours, int number) {
  colours.apply(screen, Role::normal);
  screen.print_line_at(16, 5, frame_top(FrameLine::doubled, 44));
  for (int row = 17; row <= 18; ++row) {
    screen.print_at(row, 5, vertical_line(FrameLine::doubled));
    screen.print_line_at(row, 50, vertical_line(FrameLine::doubled));
  }
  screen.print_line_at(19, 5, frame_bottom(FrameLine::doubled, 44));
  // Descriptions differ in length, so the old one is blanked first. The 42 blanks cover columns 7
  // to 48, within the frame sides at 5 and 50.
  screen.print_line_at(17, 7, blanks(42));
  screen.print_line_at(17, 7, entry(number).description);
}

// Rows and entry numbers are tied together: row 7 is entry 1 and row 11 is entry 5. The
// description box appears only after the first move, not when the menu opens.
int CategoryMenu::choose(console::Machine& machine, const ColourScheme& colours) const {
  console::Screen& screen = machine.screen();
  const auto show_entry = [&](int row, Role role) {
    colours.apply(screen, role);
    screen.print_line_at(row, 35, entry(row - kFirstRow + 1).menu_text);
  };

  show_entry(kFirstRow, Role::highlight);
  for (int row = kFirstRow + 1; row <= kLastRow; ++row) show_entry(row, Role::normal);
  screen.show_cursor(false);

  int current = kFirstRow;
  for (;;) {
    const console::Key key = machine.keyboard().wait();
    int next = current;
    if (key.is_extended(console::keys::down) && current < kLastRow) next = current + 1;
    if (key.is_extended(console::keys::up) && current > kFirstRow) next = current - 1;
    if (!key.extended() && key.code == console::keys::enter) return current - kFirstRow + 1;
    // At either end of the list an arrow leaves next unchanged, so the selection stops there
    // instead of wrapping round.
    if (next == current) continue;
    show_entry(current, Role::normal);
    current = next;
    show_entry(current, Role::highlight);
    show_description(screen, colours, current - kFirstRow + 1);
  }
}

std::string FieldEditor::edit(console::Machine& machine) const {
  console::Screen& screen = machine.screen();
  console::Keyboard& keyboard = machine.keyboard();
  std::string typed;
  // p is the column of the last character typed, and the cursor waits at p + 1. For
  // FieldEditor(10, 54, 2), typing 89 moves p from 54 to 56; the left arrow then blanks column 56
  // and sets p to 55.
  int p = col_before_;

  // Needs at least one typed character, since pop_back on an empty string is undefined; the
  // caller's checks ensure it.
  const auto erase_last = [&] {
    screen.print_at(row_, p, " ");
    typed.pop_back();
    --p;
  };

  for (;;) {
    screen.locate(row_, p + 1);
    screen.show_cursor(true);
    const console::Key key = keyboard.wait();
    if (key.extended()) {
      if (!typed.empty() && key.scan == console::keys::left) erase_last();
      continue;
    }
    if (key.code == console::keys::enter) return typed;
    // Any character code other than Enter is stored, letters included.
    typed.push_back(static_cast<char>(key.code));
    ++p;
    put_code_at(screen, row_, p, key.code);
    if (static_cast<int>(typed.size()) < width_) continue;

    // Full: only Enter or the left arrow count now.
    for (;;) {
      screen.locate(row_, p + 1);
      const console::Key next = keyboard.wait();
      if (next.is_extended(console::keys::left)) {
        erase_last();
        break;
      }
      if (!next.extended() && next.code == console::keys::enter) return typed;
    }
  }
}

bool DigitCheck::passes(console::Screen& screen, std::string_view text) {
  screen.print_line_at(kMessageRow, 5, blanks(64));
  for (char c : text) {
    if (c != ' ' && (c < '0' || c > '9')) return false;
  }
  // The two literals are fully blank fields of width 2 and 6, the widths used on the entry pages.
  // Blanks next to digits pass, and so does an empty text, which callers must test for themselves.
  return !(text == "  " || text == "      ");
}

}  // namespace prevo
