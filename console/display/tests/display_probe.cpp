// Shows one test scene on a real display and records what the display does:
//   display_probe window|terminal SCENE OUT_DIR
// writes OUT_DIR/scene.json and .png (the headless snapshot), then
// OUT_DIR/ready once the display shows the scene, appends every key the
// display delivers to OUT_DIR/keys.txt ("code scan" lines), and with
// OUT_DIR/dump present writes the window's picture to OUT_DIR/frame.ppm;
// a scene named in OUT_DIR/next is drawn then.
// Ends when OUT_DIR/stop appears, the display is switched off, or after 60 s;
// SIGUSR1 ends it at once the way a process's own signal handler would, with
// console::restore_terminal_now().
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <signal.h>
#include <unistd.h>

#include "console/harness.h"
#include "console/machine.h"
#include "console/monitor.h"
#include "console/settings.h"
#include "console/snapshot.h"
#include "scenes.h"

namespace fs = std::filesystem;

namespace {

using console::testing::put_whole;

void end_at_once(int) {
  console::restore_terminal_now();
  _exit(5);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: display_probe window|terminal SCENE OUT_DIR\n");
    return 2;
  }
  const std::string kind = argv[1], scene = argv[2];
  const fs::path out = argv[3];
  console::Settings settings;
  settings.disk_dir = out.string();
  console::Machine m(settings, "probe");
  display_tests::draw_scene(m, scene);
  console::write_snapshot_files(m.state(), console::take_snapshot(m.state(), "scene", 0), out.string());

  console::MonitorOptions options;
  options.disk_dir = out.string();
  options.width = 1280;
  options.height = 960;
  // The cells the tests ask for with the machine setting, on the display
  // this probe opens.
  setenv("TR5_DISPLAY", kind == "window" ? "window" : "terminal", 1);
  try {
    options.terminal_cells = console::settings_from_environment().terminal_cells;
  } catch (const std::invalid_argument& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  std::unique_ptr<console::Monitor> monitor;
  try {
    monitor = console::open_monitor(kind == "window" ? console::DisplayKind::window : console::DisplayKind::terminal,
                                    m.state(), options);
  } catch (const console::MonitorUnavailable& e) {
    put_whole(out / "unavailable", std::string(e.what()) + "\n");
    std::fprintf(stderr, "%s\n", e.what());
    return 4;
  }
  monitor->sync();
  signal(SIGUSR1, end_at_once);
  put_whole(out / "pid", std::to_string(getpid()) + "\n");
  put_whole(out / "ready", "ready\n");
  auto& ring = m.state().keys;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < until && !monitor->switched_off() && !fs::exists(out / "stop")) {
    // Read the ring directly: the headless display would play its script.
    while (ring.head.load() != ring.tail.load()) {
      const auto k = ring.slots[ring.head.load() % (console::kKeyBufferSize + 1)];
      ring.head.fetch_add(1);
      std::ofstream(out / "keys.txt", std::ios::app) << int(k.code) << " " << int(k.scan) << "\n";
    }
    // A scene written into OUT_DIR/next is drawn next, as a program would.
    if (fs::exists(out / "next")) {
      std::string next;
      std::ifstream(out / "next") >> next;
      fs::remove(out / "next");
      display_tests::draw_scene(m, next);
    }
    if (fs::exists(out / "dump")) {
      std::vector<std::uint32_t> px;
      int w = 0, h = 0;
      if (monitor->last_frame(px, w, h)) {
        std::ofstream f(out / "frame.ppm.tmp", std::ios::binary);
        f << "P6\n" << w << " " << h << "\n255\n";
        for (auto p : px) {
          const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8), static_cast<char>(p)};
          f.write(rgb, 3);
        }
        f.close();
        fs::rename(out / "frame.ppm.tmp", out / "frame.ppm");
      }
      fs::remove(out / "dump");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  const bool off = monitor->switched_off();
  monitor.reset();
  put_whole(out / "ended", off ? "off\n" : "stop\n");
  return 0;
}
