// The window on a real X server (Xvfb): keys typed with xdotool, the
// picture read back from the server with XGetImage and compared with the
// headless PNG.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "console/machine.h"
#include "console/picture.h"
#include "console/snapshot.h"
#include "console/testing.h"
#include "probe_support.h"
#include "scenes.h"
#include "shared/picture.h"

namespace {

using namespace display_tests;
namespace fs = std::filesystem;

class XvfbTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have_tool("Xvfb") || !have_tool("xdotool")) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    // A window gone meanwhile (its terminal ended) is a failed look, not
    // Xlib's default of ending the whole test process.
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    server_ = std::make_unique<XServer>();
    display_ = server_->display();
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
  }
  void TearDown() override {
    end_probe();
    server_.reset();
  }
  // Ends what runs the probe, and the probe too where it runs in a
  // terminal: it may still be writing into the folder that goes next.
  void end_probe() {
    if (probe_ <= 0) return;
    // A terminal's hang-up ends the probe in it.
    const std::string named = read_file(dir_ / "pid");
    const pid_t inner = named.empty() ? -1 : std::atoi(named.c_str());
    kill(probe_, SIGTERM);
    waitpid(probe_, nullptr, 0);
    if (inner > 0 && inner != probe_) wait_until([&] { return process_gone(inner); });
    probe_ = -1;
  }
  bool start(const std::string& scene, const std::string& locale = "LC_ALL=C.UTF-8") {
    probe_ = spawn({TR5_DISPLAY_PROBE, "window", scene, dir_.string()},
                   {"DISPLAY=" + display_, "SDL_VIDEODRIVER=x11", "SDL_AUDIODRIVER=dummy", locale});
    return wait_for_file(dir_ / "ready", dir_ / "unavailable") && find_window("TR 5");
  }
  // The window whose name holds `name`, once it is there.
  bool find_window(const std::string& name) {
    wait_until([&] {
      window_ = xdotool("search --name '" + name + "'");
      window_.erase(std::min(window_.find('\n'), window_.size()));
      return !window_.empty();
    });
    return !window_.empty();
  }
  struct Shot {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
  };
  Shot screenshot() {
    Shot shot;
    Display* x = XOpenDisplay(display_.c_str());
    if (!x) return shot;
    const Window win = std::stoul(window_);
    XWindowAttributes attrs{};
    XImage* image = nullptr;
    // An unmapped window has no picture to give (and asking is an X error).
    if (XGetWindowAttributes(x, win, &attrs) && attrs.map_state == IsViewable)
      image = XGetImage(x, win, 0, 0, static_cast<unsigned>(attrs.width), static_cast<unsigned>(attrs.height),
                        AllPlanes, ZPixmap);
    if (image) {
      shot.width = attrs.width;
      shot.height = attrs.height;
      for (int y = 0; y < shot.height; ++y)
        for (int xx = 0; xx < shot.width; ++xx)
          shot.pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, xx, y) & 0xFFFFFF));
      XDestroyImage(image);
    }
    XCloseDisplay(x);
    return shot;
  }

  // Waits until the window on the server shows `scene` laid out for the
  // window's size; `why` says what differs when it does not.
  bool wait_for_picture(const std::string& scene, std::string& why) {
    return wait_until([&] { return picture_matches(scene, why); });
  }
  bool picture_matches(const std::string& scene, std::string& why) {
    const Shot shot = screenshot();
    if (shot.pixels.empty()) {
      why = "no picture of the window";
      return false;
    }
    console::Settings s;
    console::Machine m(s, "t");
    draw_scene(m, scene);
    int pw = 0, ph = 0;
    const auto png = console::render_rgb(m.state(), pw, ph);
    const auto l = console::shared::fit_layout(shot.width, shot.height);
    int bad = 0;
    std::ostringstream first;
    for (int y = 0; y < 200; ++y)
      for (int xx = 0; xx < 320; ++xx) {
        const int sx = l.picture.x + static_cast<int>((xx + 0.5) * l.picture.w / 320);
        const int sy = l.picture.y + static_cast<int>((y + 0.5) * l.picture.h / 200);
        const std::size_t i = (static_cast<std::size_t>(2 * y) * pw + 2 * xx) * 3;
        // Scaled by a fraction, a pixel's centre may take some of a neighbour's colour.
        auto same = [&](int nx, int ny) {
          if (nx < 0 || ny < 0 || nx >= 320 || ny >= 200) return true;
          const std::size_t j = (static_cast<std::size_t>(2 * ny) * pw + 2 * nx) * 3;
          return png[i] == png[j] && png[i + 1] == png[j + 1] && png[i + 2] == png[j + 2];
        };
        if ((l.picture.w % 320 != 0 || l.picture.h % 200 != 0) && !(same(xx - 1, y) && same(xx + 1, y) && same(xx, y - 1) && same(xx, y + 1)))
          continue;
        const std::uint32_t p = shot.at(sx, sy);
        const int dr = static_cast<int>((p >> 16) & 255) - png[i], dg = static_cast<int>((p >> 8) & 255) - png[i + 1],
                  db = static_cast<int>(p & 255) - png[i + 2];
        if ((std::abs(dr) > 2 || std::abs(dg) > 2 || std::abs(db) > 2) && ++bad == 1)
          first << "pixel " << xx << "," << y << " got " << std::hex << p;
      }
    why = std::to_string(shot.width) + " x " + std::to_string(shot.height) + " window, " + std::to_string(bad) +
          " pixels differ, first " + first.str();
    return bad == 0;
  }

  // The terminal display in a real xterm of `cols` x `rows` on the server
  // (`-ti vt340`: one that shows sixel images).
  bool start_xterm(const std::string& scene, int cols, int rows, bool vt340) {
    std::vector<std::string> args = {"xterm", "-geometry", std::to_string(cols) + "x" + std::to_string(rows), "-T",
                                     "TR 5 xterm", "-b", "0", "-bg", "black", "-fg", "white"};
    if (vt340) args.insert(args.end(), {"-ti", "vt340"});
    args.insert(args.end(), {"-e", TR5_DISPLAY_PROBE, "terminal", scene, dir_.string()});
    probe_ = spawn(args, {"DISPLAY=" + display_, "LC_ALL=C.UTF-8"});
    return wait_for_file(dir_ / "ready", dir_ / "unavailable") && find_window("TR 5 xterm");
  }

  // The terminal display in a real mlterm (it shows sixel images).
  // Its files (~/.mlterm) in a home of the test's own.
  bool start_mlterm(const std::string& scene, int cols, int rows) {
    fs::create_directories(dir_ / "home");
    probe_ = spawn({"mlterm", "-g", std::to_string(cols) + "x" + std::to_string(rows), "--title", "TR 5 mlterm", "-e",
                    TR5_DISPLAY_PROBE, "terminal", scene, dir_.string()},
                   {"DISPLAY=" + display_, "LC_ALL=C.UTF-8", "HOME=" + (dir_ / "home").string()});
    return wait_for_file(dir_ / "ready", dir_ / "unavailable") && find_window("TR 5 mlterm");
  }

  // The terminal display in a real kitty, on Mesa's software GL.
  bool start_kitty(const std::string& scene, int cols, int rows) {
    fs::create_directories(dir_ / "home");
    probe_ = spawn({"kitty", "--config", "NONE", "--title", "TR 5 kitty", "-o",
                    "initial_window_width=" + std::to_string(cols) + "c", "-o",
                    "initial_window_height=" + std::to_string(rows) + "c", "-o", "remember_window_size=no",
                    TR5_DISPLAY_PROBE, "terminal", scene, dir_.string()},
                   // Its files and Mesa's in a home of the test's own.
                   {"DISPLAY=" + display_, "LC_ALL=C.UTF-8", "LIBGL_ALWAYS_SOFTWARE=1", "MESA_SHADER_CACHE_DISABLE=true",
                    "HOME=" + (dir_ / "home").string(), "XDG_CACHE_HOME=" + (dir_ / "home/.cache").string(),
                    "XDG_CONFIG_HOME=" + (dir_ / "home/.config").string()});
    return wait_for_file(dir_ / "ready", dir_ / "unavailable") && find_window("TR 5 kitty");
  }

  // Whether the terminal's window shows the graphics screen of `state` as
  // an image, each of its pixels the colour of the screen's pixel it stands
  // for: the image lies where the window has the screen's blue background.
  // `own_scaling`: the terminal scales the image itself, its pixels' edges
  // where it likes: the middle of each of the screen's pixels is exact, any
  // other pixel may have a neighbour's colour (diagonals too).
  bool image_matches(const console::MachineState& state, std::string& why, bool own_scaling = false) {
    const Shot shot = screenshot();
    int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x)
        if (const std::uint32_t p = shot.at(x, y); p >> 8 == 0 && (p & 255) >= 168 && (p & 255) <= 172) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    if (w < 320 || h < 200) {
      why = "no picture: the window is " + std::to_string(shot.width) + " x " + std::to_string(shot.height) +
            (x1 < 0 ? ", none of it blue" : ", blue only " + std::to_string(w) + " x " + std::to_string(h));
      return false;
    }
    const auto colours = console::pixel_colours(state);
    // Sixel colours are percentages: 85 and 170 come within a step.
    auto is = [&](std::uint32_t got, int sx, int sy) {
      if (sx < 0 || sy < 0 || sx >= 320 || sy >= 200) return false;
      const console::Rgb want =
          console::cga_colour(colours[static_cast<std::size_t>(console::pixel_value(state.graphics, sx, sy))]);
      return std::abs(static_cast<int>(got >> 16 & 255) - want.r) <= 2 &&
             std::abs(static_cast<int>(got >> 8 & 255) - want.g) <= 2 && std::abs(static_cast<int>(got & 255) - want.b) <= 2;
    };
    int bad = 0, rare = 0;
    std::ostringstream first;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const int sx = x * 320 / w, sy = y * 200 / h;
        const std::uint32_t got = shot.at(x0 + x, y0 + y);
        bool same = is(got, sx, sy);
        for (int d = 0; own_scaling && !same && d < 9; ++d) same = is(got, sx + d % 3 - 1, sy + d / 3 - 1);
        if (!same && ++bad == 1) first << "pixel " << x << "," << y << " got " << std::hex << got;
      }
    for (int sy = 0; sy < 200; ++sy)
      for (int sx = 0; sx < 320; ++sx) {
        // The screen's pixel comes at the first of its pixels where we
        // scale, at the middle of them where the terminal does.
        const int tx = own_scaling ? (2 * sx + 1) * w / 640 : (sx * w + 319) / 320;
        const int ty = own_scaling ? (2 * sy + 1) * h / 400 : (sy * h + 199) / 200;
        const std::uint32_t got = shot.at(x0 + tx, y0 + ty);
        const bool same = is(got, sx, sy);
        rare += same && console::pixel_value(state.graphics, sx, sy) == 2;
        if (!same && ++bad == 1) first << "the middle of " << sx << "," << sy << " got " << std::hex << got;
      }
    why = "picture " + std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(bad) +
          " pixels differ, " + std::to_string(rare) + " of the rare colour right; " + first.str();
    return bad == 0 && rare > 0;
  }

  // xdotool's answer; its --sync waits are cut short if they never end.
  std::string xdotool(const std::string& args) {
    return run_output("DISPLAY=" + display_ + " timeout " + std::to_string(static_cast<int>(kPatience)) +
                      " xdotool " + args + " 2>/dev/null");
  }
  // The title the window manager would show in the bar.
  std::string wm_name() {
    Display* x = XOpenDisplay(display_.c_str());
    if (x == nullptr) return {};
    char* name = nullptr;
    XFetchName(x, std::stoul(window_), &name);
    const std::string title = name ? name : "";
    if (name) XFree(name);
    XCloseDisplay(x);
    return title;
  }

  // The window's _NET_WM_ICON: width, height, then 0xAARRGGBB pixels.
  std::vector<unsigned long> wm_icon() {
    std::vector<unsigned long> icon;
    Display* x = XOpenDisplay(display_.c_str());
    if (x == nullptr) return icon;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x, std::stoul(window_), XInternAtom(x, "_NET_WM_ICON", False), 0, 1 << 20, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
      // Xlib hands 32-bit items over as longs.
      const auto* items = reinterpret_cast<const unsigned long*>(data);
      icon.assign(items, items + count);
    }
    if (data) XFree(data);
    XCloseDisplay(x);
    return icon;
  }

  std::unique_ptr<XServer> server_;
  pid_t probe_ = -1;
  std::string display_, window_;
  const console::testing::TempDir scratch_;
  const fs::path dir_ = scratch_.path();
};

TEST_F(XvfbTest, KeysFromTheXServerArriveAsBiosCodes) {
  ASSERT_TRUE(start("text")) << read_file(dir_ / "unavailable");
  xdotool("windowfocus --sync " + window_);
  // Each key once the last has arrived.
  int sent = 0;
  for (const char* k : {"a", "shift+z", "Return", "Up", "Down", "Left", "Right", "Home", "End", "Prior", "Next",
                        "Insert", "Delete", "F1", "F10", "alt+F10", "BackSpace", "Tab", "space", "egrave", "agrave", "degree", "Escape"}) {
    xdotool(std::string("key ") + k);
    wait_for_keys(dir_, ++sent);
  }
  const std::string got = wait_for_keys(dir_, sent);
  EXPECT_EQ(got,
            "97 0\n90 0\n13 0\n0 72\n0 80\n0 75\n0 77\n0 71\n0 79\n0 73\n0 81\n0 82\n0 83\n0 59\n0 68\n0 113\n8 0\n"
            "9 0\n32 0\n138 0\n133 0\n248 0\n27 0\n");
}

TEST_F(XvfbTest, ScreenOnTheServerMatchesTheSnapshot) {
  ASSERT_TRUE(start("graphics")) << read_file(dir_ / "unavailable");
  std::string why;
  EXPECT_TRUE(wait_for_picture("graphics", why)) << why;
}

// Without a window manager a fullscreen request leaves the window as it
// is; the picture is laid out for the window's true size all the same,
// after F11, after F11 again and after a resize.
TEST_F(XvfbTest, PictureFollowsTheWindowsTrueSize) {
  ASSERT_TRUE(start("graphics")) << read_file(dir_ / "unavailable");
  xdotool("windowfocus --sync " + window_);
  std::string why;
  int keys = 0;
  for (const char* step : {"key F11", "key F11", "key alt+Return", "windowsize --sync ", "key alt+Return"}) {
    std::string command = step;
    if (command.rfind("windowsize", 0) == 0) command += window_ + " 700 500";
    xdotool(command);
    // A key after it: once that has come, so has the step, and a picture
    // asked for then is drawn after the step's.
    xdotool("key a");
    wait_for_keys(dir_, ++keys);
    fs::remove(dir_ / "frame.ppm");
    std::ofstream(dir_ / "dump") << "\n";
    ASSERT_TRUE(wait_for_file(dir_ / "frame.ppm")) << step;
    EXPECT_TRUE(wait_for_picture("graphics", why)) << step << ": " << why;
  }
}

// Lines 0 to 9 of an 8-line cell: a block, from the top of the cell down.
TEST_F(XvfbTest, TallCursorIsABlock) {
  ASSERT_TRUE(start("cursor")) << read_file(dir_ / "unavailable");
  const std::uint32_t yellow = console::shared::rgb_of(14);
  // The cursor blinks: look until it is seen lit.
  int lit_lines = 0;
  wait_until([&] {
    const Shot shot = screenshot();
    if (shot.pixels.empty()) return false;
    const auto l = console::shared::fit_layout(shot.width, shot.height);
    int lit = 0;
    for (int line = 0; line < 8; ++line) {
      // The middle of cell (3, 5), scan line `line`, in a 640 x 200 picture.
      const int sx = l.picture.x + static_cast<int>((4 * 8 + 4) * l.picture.w / 640.0);
      const int sy = l.picture.y + static_cast<int>((2 * 8 + line + 0.5) * l.picture.h / 200.0);
      lit += shot.at(sx, sy) == yellow;
    }
    lit_lines = std::max(lit_lines, lit);
    return lit_lines >= 8;
  });
  EXPECT_EQ(lit_lines, 8);
}

TEST_F(XvfbTest, ClosingTheWindowSwitchesTheMachineOff) {
  ASSERT_TRUE(start("text")) << read_file(dir_ / "unavailable");
  // What a window manager sends when the user clicks the close button.
  Display* x = XOpenDisplay(display_.c_str());
  ASSERT_NE(x, nullptr);
  XEvent ev{};
  ev.xclient.type = ClientMessage;
  ev.xclient.window = std::stoul(window_);
  ev.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  ev.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, ev.xclient.window, False, NoEventMask, &ev);
  XFlush(x);
  XCloseDisplay(x);
  ASSERT_TRUE(wait_for_file(dir_ / "ended"));
  EXPECT_EQ(read_file(dir_ / "ended"), "off\n");
}

TEST_F(XvfbTest, F12SavesTheScreenAsThePng) {
  ASSERT_TRUE(start("text")) << read_file(dir_ / "unavailable");
  xdotool("windowfocus --sync " + window_);
  xdotool("key F12");
  // The title says so for a moment, once the picture is written.
  std::string title;
  EXPECT_TRUE(wait_until([&] { return (title = wm_name()).find("tr5-001.png") != std::string::npos; })) << title;
  EXPECT_EQ(read_file(dir_ / "tr5-001.png"), read_file(dir_ / "scene.png"));
}

#ifdef TR5_DESKTOP_ICON_48
// The window manager's icon of the window is the desktop icon, pixel for pixel.
TEST_F(XvfbTest, TheWindowsIconIsTheDesktopIcon) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, TR5_DESKTOP_ICON_48)) << TR5_DESKTOP_ICON_48;
  png.format = PNG_FORMAT_RGB;
  std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr));
  ASSERT_TRUE(start("text")) << read_file(dir_ / "unavailable");
  std::vector<unsigned long> icon;
  ASSERT_TRUE(wait_until([&] { return !(icon = wm_icon()).empty(); })) << "no _NET_WM_ICON";
  ASSERT_EQ(icon.size(), 2 + static_cast<std::size_t>(png.width) * png.height);
  EXPECT_EQ(icon[0], static_cast<unsigned long>(png.width));
  EXPECT_EQ(icon[1], static_cast<unsigned long>(png.height));
  int differ = 0;
  for (std::size_t i = 0; i + 2 < icon.size(); ++i) {
    const unsigned long want = 0xff000000ul | static_cast<unsigned long>(rgb[3 * i]) << 16 |
                               static_cast<unsigned long>(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
    differ += (icon[i + 2] & 0xfffffffful) != want;
  }
  EXPECT_EQ(differ, 0);
}
#endif

// What a window manager shows in the bar: the title as the program runs,
// in the C locale, where Xlib passes it on as Latin-1.
TEST_F(XvfbTest, TitleReadsRightInTheBar) {
  ASSERT_TRUE(start("text", "LC_ALL=C")) << read_file(dir_ / "unavailable");
  std::string title;
  wait_until([&] { return (title = wm_name()) == "TR 5 - probe"; });
  EXPECT_EQ(title, "TR 5 - probe");
}

// A real xterm that shows sixel images: the graphics screen comes at the
// terminal's own pixels, each of the screen's pixels its colour (the
// letters printed too), not blocks.
TEST_F(XvfbTest, XtermWithSixelShowsThePictureAtFullResolution) {
  if (!have_tool("xterm")) GTEST_SKIP() << "xterm is not installed";
  ASSERT_TRUE(start_xterm("graphics", 100, 30, true)) << read_file(dir_ / "unavailable");
  console::Settings s;
  console::Machine m(s, "t");
  draw_scene(m, "graphics");
  int pw = 0, ph = 0;
  const auto png = console::render_rgb(m.state(), pw, ph);
  auto native = [&](int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(2 * y) * pw + 2 * x) * 3;
    return (static_cast<std::uint32_t>(png[i]) << 16) | (png[i + 1] << 8) | png[i + 2];
  };
  // The picture is where the window is not black; wait until it is all there.
  std::string why;
  const bool matched = wait_until([&] {
    const Shot shot = screenshot();
    int x0 = shot.width, y0 = shot.height, x1 = -1, y1 = -1;
    for (int y = 0; y < shot.height; ++y)
      for (int x = 0; x < shot.width; ++x)
        if (shot.at(x, y) != 0) {
          x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    const int w = x1 - x0 + 1;
    // The image fills its cells.
    const int h = y1 - y0 + 1;
    int bad = 0, seen = 0;
    std::ostringstream first;
    // At least the screen's own pixels, 4:3.
    if (w >= 320 && h >= 200 && std::abs(w * 3 - h * 4) < w / 10) {
      for (int y = 1; y < 199; ++y)
        for (int x = 1; x < 319; ++x) {
          const std::uint32_t want = native(x, y);
          if (native(x - 1, y) != want || native(x + 1, y) != want || native(x, y - 1) != want ||
              native(x, y + 1) != want)
            continue;  // a pixel's edge may fall between the terminal's pixels
          const std::uint32_t got = shot.at(x0 + static_cast<int>((x + 0.5) * w / 320), y0 + static_cast<int>((y + 0.5) * h / 200));
          ++seen;
          bool near = true;
          for (int sh = 0; sh < 24; sh += 8)
            near = near && std::abs(static_cast<int>((got >> sh) & 255) - static_cast<int>((want >> sh) & 255)) <= 12;
          if (!near && ++bad == 1) first << "pixel " << x << "," << y << " got " << std::hex << got << " want " << want;
        }
    }
    why = "picture " + std::to_string(w) + " x " + std::to_string(h) + ", " + std::to_string(bad) + " of " +
          std::to_string(seen) + " pixels differ; " + first.str();
    return seen > 10000 && bad == 0;
  });
  EXPECT_TRUE(matched) << why;
}

// Every pixel of a sixel or kitty picture in a real terminal is the colour
// of the screen's pixel it stands for, rare colours too (the registers are
// the machine's four colours, not a palette sampled from the picture), and
// so after each of two changes, of which only the changed part is sent.
TEST_F(XvfbTest, ImageTerminalsShowEveryPixelInItsOwnColourAfterEachChange) {
  for (const std::string terminal : {"xterm", "mlterm", "kitty"}) {
    if (!have_tool(terminal)) {
      std::printf("%s is not installed: not tried\n", terminal.c_str());
      continue;
    }
    end_probe();
    for (const char* f : {"ready", "unavailable", "pid", "ended"}) fs::remove(dir_ / f);
    const bool started = terminal == "xterm"    ? start_xterm("rare", 100, 30, true)
                         : terminal == "mlterm" ? start_mlterm("rare", 100, 30)
                                                : start_kitty("rare", 100, 30);
    ASSERT_TRUE(started) << terminal << " " << read_file(dir_ / "unavailable");
    console::Settings s;
    console::Machine m(s, "t");
    draw_scene(m, "rare");
    for (const std::string step : {"rare", "rare-moved", "rare-moved-on"}) {
      if (step != "rare") {
        draw_scene(m, step);
        console::testing::put_whole(dir_ / "next", step + "\n");
      }
      std::string why;
      EXPECT_TRUE(wait_until([&] { return image_matches(m.state(), why, terminal == "kitty"); }))
          << terminal << " " << step << ": " << why;
    }
  }
}

// A real xterm keeps its colour registers shared while the display shows
// sixel images there, and has its own setting back however the display
// ends: its answer about the mode is the same after as before.
TEST_F(XvfbTest, XtermHasItsOwnColourRegistersBackAfterTheDisplay) {
  if (!have_tool("xterm")) GTEST_SKIP() << "xterm is not installed";
  for (const std::string end : {"stop", "emergency"}) {
    end_probe();
    for (const char* f : {"ready", "unavailable", "pid", "stop", "before", "after", "ended"}) fs::remove(dir_ / f);
    // DECRQM: "ESC [ ? 1070 ; 1 $ y" while each image has registers of its own.
    const std::string ask = "stty raw -echo; printf '\\033[?1070$p'; timeout --foreground 10 head -c 11 >\"$2/$3.tmp\"; "
                            "stty sane; mv \"$2/$3.tmp\" \"$2/$3\"";
    probe_ = spawn({"xterm", "-geometry", "100x30", "-T", "TR 5 xterm", "-ti", "vt340", "-e", "sh", "-c",
                    "ask() { set -- \"$1\" \"$2\" \"$3\"; " + ask + "; }; ask \"$1\" \"$2\" before; \"$1\" terminal "
                    "rare \"$2\"; ask \"$1\" \"$2\" after",
                    "sh", TR5_DISPLAY_PROBE, dir_.string()},
                   {"DISPLAY=" + display_, "LC_ALL=C.UTF-8"});
    ASSERT_TRUE(wait_for_file(dir_ / "ready", dir_ / "unavailable")) << read_file(dir_ / "unavailable");
    ASSERT_TRUE(find_window("TR 5 xterm"));
    std::string why;
    console::Settings s;
    console::Machine m(s, "t");
    draw_scene(m, "rare");
    ASSERT_TRUE(wait_until([&] { return image_matches(m.state(), why); })) << why;
    if (end == "stop")
      console::testing::put_whole(dir_ / "stop", "\n");
    else
      kill(std::stoi(read_file(dir_ / "pid")), SIGUSR1);
    ASSERT_TRUE(wait_for_file(dir_ / "after")) << end;
    EXPECT_EQ(read_file(dir_ / "before"), "\033[?1070;1$y");
    EXPECT_EQ(read_file(dir_ / "after"), read_file(dir_ / "before")) << end;
  }
}

}  // namespace
