/*
 * Draws the words of the title page as large letters made of text characters. The glyphs are pixel
 * bitmaps, and block_rows joins a list of them into text rows, folding two pixel rows into each
 * character. The three title functions differ only in the glyphs and the gap they hand to it.
 */
#include "block_letters.h"

namespace prevo {

namespace {

// Ten pixel rows: five text rows.
const LetterBitmap kBigQ = {
    "...##########...",
    ".##############.",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####.....##.####",
    "####......######",
    ".##############.",
    "...##########.##",
};
const LetterBitmap kBigU = {
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "####........####",
    "#####......#####",
    ".##############.",
    "...##########...",
};
const LetterBitmap kBigI = {
    "################",
    "################",
    "......####......",
    "......####......",
    "......####......",
    "......####......",
    "......####......",
    "......####......",
    "################",
    "################",
};

// Eight pixel rows: four text rows.
const LetterBitmap kSmallE = {
    "####", "##..", "##..", "###.", "##..", "##..", "##..", "####",
};
// Glyph widths may differ, as between the four columns of the E and the five here; block_rows
// takes each width from the glyph's first row.
const LetterBitmap kSmallS = {
    ".####", "##...", "##...", ".###.", "...##", "...##", "...##", "####.",
};
const LetterBitmap kSmallC = {
    ".####", "##..#", "##...", "##...", "##...", "##...", "##..#", ".####",
};
const LetterBitmap kSmallO = {
    ".###.", "##.##", "##.##", "##.##", "##.##", "##.##", "##.##", ".###.",
};
const LetterBitmap kSmallR = {
    "####.", "##.##", "##.##", "####.", "##.#.", "##.##", "##.##", "##.##",
};

// Positions outside the bitmap count as blank, so block_rows can ask for rows that a shorter
// letter lacks.
bool ink(const LetterBitmap& letter, std::size_t row, std::size_t col) {
  return row < letter.size() && col < letter[row].size() && letter[row][col] == '#';
}

}  // namespace

std::vector<std::string> block_rows(const std::vector<LetterBitmap>& letters, int gap) {
  std::size_t height = 0;
  for (const LetterBitmap& letter : letters) height = std::max(height, letter.size());
  // Rounds up so that an odd last pixel row still gets a text row: 10 pixel rows give 5, and 9
  // would also give 5.
  std::vector<std::string> rows((height + 1) / 2);
  for (std::size_t r = 0; r < rows.size(); ++r) {
    for (std::size_t i = 0; i < letters.size(); ++i) {
      // The gap must not be negative, since the cast would turn it into an enormous count.
      if (i > 0) rows[r].append(static_cast<std::size_t>(gap), ' ');
      const LetterBitmap& letter = letters[i];
      const std::size_t width = letter.empty() ? 0 : letter[0].size();
      for (std::size_t c = 0; c < width; ++c) {
        const bool upper = ink(letter, 2 * r, c);
        const bool lower = ink(letter, 2 * r + 1, c);
        // Block characters take several bytes in UTF-8, so a row's size() is not its width in
        // columns.
        rows[r] += upper && lower ? "█" : upper ? "▀" : lower ? "▄" : " ";
      }
    }
  }
  return rows;
}

std::vector<std::string> title_top_rows() { return block_rows({kBigQ, kBigU, kBigI}, 4); }

std::vector<std::string> title_middle_rows() { return block_rows({kSmallE, kSmallS}, 1); }

// Three letters of 5 columns and two gaps of 2 make 19 columns, which fills 58 to 76.
std::vector<std::string> title_bottom_rows() { return block_rows({kSmallC, kSmallO, kSmallR}, 2); }

}  // namespace prevo
