#pragma once
// What changes with every issue of the disk: the programs, the issue, the
// adverts and the publisher. Built into the launcher, never read from a file.
#include <array>
#include <string_view>

namespace menu {

struct ProgramEntry {
  std::string_view title;           // exactly 23 characters
  std::string_view needs_graphics;  // see field_is_set
  std::string_view command;         // the name written into program.bat
  std::string_view reserved1;
  std::string_view reserved2;
  std::string_view reserved3;
  std::string_view ram_kb;          // kilobytes, as text
  std::string_view uses_printer;    // see field_is_set
};

inline constexpr int kEntries = 7;
inline constexpr int kLast = kEntries - 1;  // the farewell entry
inline constexpr int kSubscriptionEntry = kLast - 1;

using ProgramTable = std::array<ProgramEntry, kEntries>;

struct IssueInfo {
  int number;
  std::string_view date;
};

inline constexpr int kAdvertSlots = 34;
inline constexpr int kLastAdvertSlot = kAdvertSlots - 1;
using AdvertText = std::array<std::string_view, kAdvertSlots>;

struct PublisherAddress {
  std::string_view street_screen;
  std::string_view town_screen;
  std::string_view street_letter;
  std::string_view town_letter;
  std::string_view postal_account;
};

const ProgramTable& program_table();
IssueInfo issue_info();
const AdvertText& advert_text();
const PublisherAddress& publisher_address();
std::string_view version_author();

// A flag field holds unless it is empty or lies within "0 " ("0", " ", "0 ").
bool field_is_set(std::string_view field);

}  // namespace menu
