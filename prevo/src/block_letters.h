#pragma once
// Block letters drawn with half blocks: two pixel rows make one text row.
#include <string>
#include <string_view>
#include <vector>

namespace prevo {

// One glyph: rows of '#' (ink) and '.' (none), all of one width, an even
// number of rows.
using LetterBitmap = std::vector<std::string_view>;

// The text rows ("█", "▀", "▄", blank) of letters set side by side with
// `gap` blank columns between them.
std::vector<std::string> block_rows(const std::vector<LetterBitmap>& letters, int gap);

// The title, split over the three areas of the title page.
std::vector<std::string> title_top_rows();     // five rows from (3, 4)
std::vector<std::string> title_middle_rows();  // four rows, columns 67-76 of rows 11-14
std::vector<std::string> title_bottom_rows();  // four rows, columns 58-76 of rows 16-19

}  // namespace prevo
