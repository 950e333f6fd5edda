#pragma once
// The launcher's state and its pages. Each page returns the page that comes
// next; the main flow (menu.cpp) shows them and holds the failure policy.
#include <cstdint>
#include <optional>
#include <string>

#include "console/cp437.h"
#include "console/frame.h"
#include "console/machine.h"
#include "issue_data.h"

namespace menu {

struct MachineFacts {
  std::uint16_t available_kb = 640;
  std::int16_t startup_mono = 0;
};

struct MenuSettings {
  std::int16_t mono = 0;
  std::int16_t advert_start = 1;
};

struct ColourRoles {
  int background, clear, frame, text, issue, list, warning, page, farewell, field_foreground, field_background;
};

struct SubscriptionData {
  int payment = 0;  // 1 cheque, 2 postal receipt
  int wants_invoice = 0;
  std::string nome, cognome, indirizzo, localita, codice_fiscale;
};

// The launcher's pages, each named as the function that shows it.
enum class Page { MenuScreen, RequirementsCheck, HandOver, WriteProtectWarning, OfferScreen, VersionPopup, end };

// The page that comes next, and the program entry it is about.
struct Next {
  Page page = Page::MenuScreen;
  int entry = 0;
};

struct Launcher {
  explicit Launcher(console::Machine& machine) : m(machine) {}
  console::Machine& m;
  ProgramTable table = program_table();
  AdvertText adverts = advert_text();
  IssueInfo issue = issue_info();
  MachineFacts facts;
  MenuSettings settings;
  ColourRoles colours{};
  int selection = 0;
  double advert_shown_at = 0;
  SubscriptionData subscription;
};

// settings.cpp
bool settings_file_present(console::Machine& m);
MachineFacts read_machine_facts(console::Machine& m);
void load_settings(Launcher& l, bool file_present);
ColourRoles apply_palette(std::int16_t mono);
void save_settings(Launcher& l);

// menu_screen.cpp
struct MenuKey {
  int code;
  bool extended;
};
std::optional<MenuKey> read_menu_key(console::Machine& m);
void PopupBox(Launcher& l, int top, int left, int bottom, int right);
void draw_menu_screen(Launcher& l);
Next MenuScreen(Launcher& l);

// panels.cpp
void MagazineBanner(Launcher& l);
void AdvertPanel(Launcher& l);
Next VersionPopup(Launcher& l);

// hand_over.cpp
Next RequirementsCheck(Launcher& l, int entry);
Next RequirementWarning(Launcher& l, int entry, const std::string& e, const std::string& g);
Next HandOver(Launcher& l, int entry);
Next WriteProtectWarning(Launcher& l, int entry);

// subscription.cpp
Next OfferScreen(Launcher& l);
Next SubscriptionForm(Launcher& l);
Next SubscriptionLetter(Launcher& l);

// menu.cpp
// Where a failure leads: a refused write during the hand-over asks for the
// write protection to be removed; everything else brings the menu back.
Next after_failure(const Next& failed, int code);
// Start-up, as the launcher does it before its first page.
void start_up(Launcher& l);
// Runs pages from `first` until the launcher ends.
int run_pages(Launcher& l, Next first);
int run(console::Machine& m);

// Nearest whole number, halves to the even neighbour.
int round_even(double value);
using console::blanks;
using console::FrameLine;
using console::repeat;

}  // namespace menu
