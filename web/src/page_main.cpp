// tr5 in the page: the disk's cycle, menu then the lines of program.bat,
// with every program of the disk run in this one module. The page's script
// lays out the disk folder and the settings (TR5_* variables) first.
#include <emscripten.h>
#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "console/machine.h"
#include "cycle.h"
#include "disk_program_entries.h"
#include "figure_computer.h"
#include "web/page_displays.h"

namespace {

constexpr const char* kDiskFolder = "/disk";
constexpr const char* kSessionFile = "/session.txt";
// Where every machine of the page's cycle records the session (-1: none).
int session_fd = -1;

// Each program opens its own machine on tr5's state, as a program that tr5
// starts attaches to its region.
tr5::ChildResult run_in_page(console::Machine& tr5_machine, const std::string& name) {
  for (const tr5::ProgramEntry& program : tr5::kProgramEntries) {
    if (program.name != name) continue;
    console::Attachment attachment;
    attachment.running_state = &tr5_machine.state();
    attachment.record_fd = session_fd;
    return {tr5::ChildResult::exited, console::run_program(name, tr5_machine.settings(), attachment, program.run)};
  }
  return {tr5::ChildResult::not_started, 0};
}

EM_JS(void, page_ended, (int status), { Module.tr5Host.ended(status); });

// `first_program`: the page's ?run=, as tr5's --run.
int run_page(const std::string& first_program) {
  console::Settings settings;
  try {
    settings = console::settings_from_environment();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tr5: %s\n", e.what());
    return 2;
  }
  // The page is the display unless a test asks for the headless one.
  if (!std::getenv("TR5_DISPLAY")) settings.display = console::DisplayKind::web;
  settings.disk_dir = kDiskFolder;
  // One thread: the figures are computed on the plotting thread.
  plotfrac::set_compute_workers(0);
  if (settings.display == console::DisplayKind::web) {
    // The session is recorded from its start, for the page's Registra
    // button, and the reader's words go to the page, which speaks them when
    // its Voce button is on.
    session_fd = ::open(kSessionFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    settings.speak = true;
  }
  try {
    console::Attachment attachment;
    attachment.record_fd = session_fd;
    console::Machine machine(settings, "tr5", attachment);
    const console::web::ShownOnPage shown(machine);
    return tr5::run_disk(
        machine, [&](const std::string& name) { return run_in_page(machine, name); }, first_program);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tr5: %s\n", e.what());
    return 2;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first_program = argc == 3 && std::string_view(argv[1]) == "--run" ? argv[2] : "";
  const int status = run_page(first_program);
  page_ended(status);
  return status;
}
