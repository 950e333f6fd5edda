#include "window_monitor.h"

#include <SDL.h>
#ifdef TR5_HAVE_X11
#include <SDL_syswm.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>

#include "console/snapshot.h"
#include "realtime/monitor_thread.h"
#include "realtime/quiet_stderr.h"
#include "realtime/realtime_display.h"
#include "shared/painter.h"
#include "shared/picture.h"
#include "shared/redraw.h"
#include "sdl_audio.h"
#include "window_icon.h"
#include "window_keys.h"

namespace console::window {

namespace {

constexpr int kFrameMs = 15;         // how often a changing screen is looked at
constexpr int kRestingFrameMs = 100; // and one that has rested for a second
constexpr double kNoticeSeconds = 3.0;

std::string program_title(const MachineState& s, const std::string& notice) {
  char name[sizeof s.program_name + 1] = {};
  std::memcpy(name, s.program_name, sizeof s.program_name);
  // Plain ASCII: the program runs in the C locale, where Xlib hands the
  // window manager the title's bytes as Latin-1 and a dash would come out
  // as mojibake.
  std::string title = "TR 5";
  if (name[0]) title += std::string(" - ") + name;
  if (!notice.empty()) title += std::string(" - ") + notice;
  return title;
}

// The first free name tr5-001.png, tr5-002.png, ... in the disk folder.
std::filesystem::path next_screenshot(const std::string& dir) {
  for (int n = 1; n < 10000; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "tr5-%03d.png", n);
    std::filesystem::path p = std::filesystem::path(dir) / name;
    std::error_code ec;
    if (!std::filesystem::exists(p, ec)) return p;
  }
  return std::filesystem::path(dir) / "tr5.png";
}

// The part of a window surface of `w` x `h` that is on the screen. Under an
// X server without a window manager a fullscreen request changes nothing
// but SDL's idea of the window's size, which stays when the request is
// taken back: the surface is then larger than the window, and a picture
// laid out for the surface would be cropped. The X server knows better.
void shown_size(SDL_Window* window, int& w, int& h) {
#ifdef TR5_HAVE_X11
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
    XWindowAttributes attrs{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attrs) && attrs.width > 0 &&
        attrs.height > 0) {
      w = std::min(w, attrs.width);
      h = std::min(h, attrs.height);
    }
  }
#else
  (void)window, (void)w, (void)h;
#endif
}

class WindowMonitor : public realtime::MonitorThread {
 public:
  WindowMonitor(MachineState& state, const MonitorOptions& options) : MonitorThread(state), options_(options) {
    start([this] { run(); });
  }

  ~WindowMonitor() override {
    request_stop();
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
    join();
  }

  bool last_frame(std::vector<std::uint32_t>& pixels, int& width, int& height) override {
    std::unique_lock lock(mutex_);
    const int wanted = ++capture_requests_;
    if (!cv_.wait_for(lock, std::chrono::seconds(5), [&] { return captured_ >= wanted || ended_; }))
      return false;
    if (captured_ < wanted) return false;
    pixels = capture_;
    width = capture_w_;
    height = capture_h_;
    return !pixels.empty();
  }

 private:
  void run() {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    // The window's own pixels, sent with shared memory: no GL context to feed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int failed;
    {
      realtime::QuietStderr quiet;
      failed = SDL_InitSubSystem(SDL_INIT_VIDEO);
    }
    if (failed != 0) {
      const char* x = std::getenv("DISPLAY");
      report_started(std::string("no window can be opened: ") + SDL_GetError() +
                     (x && *x ? std::string(" (is the X server of DISPLAY=") + x + " running?)" : std::string()));
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
      return;
    }
    if (!real_screen_or_asked_for()) {
      // Without a graphical session SDL falls back to drawing nowhere: the
      // disk would run unseen, waiting for keys nobody can type.
      report_started("no window can be opened: there is no graphical session (DISPLAY or WAYLAND_DISPLAY)");
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
      return;
    }
    bool opened;
    {
      realtime::QuietStderr quiet;
      opened = open_window();
    }
    if (!opened) {
      report_started(std::string("no window can be opened: ") + SDL_GetError());
      close_window();
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
      return;
    }
    std::unique_ptr<AudioOutput> audio;
    if (options_.sound) audio = std::make_unique<AudioOutput>(state_);
    audio_ = audio.get();
    report_started();
    loop();
    audio_ = nullptr;
    audio.reset();
    close_window();
    report_ended();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();  // frees SDL's hints and error texts
  }

  static bool real_screen_or_asked_for() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    const std::string name = driver;
    if (name != "offscreen" && name != "dummy" && name != "evdev") return true;
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && name == asked;
  }

  bool open_window() {
    int w = options_.width, h = options_.height;
    if (w <= 0 || h <= 0) {
      // The largest whole multiple of 320 x 240 that leaves room on the desktop.
      SDL_DisplayMode mode{};
      int k = 3;
      if (SDL_GetDesktopDisplayMode(0, &mode) == 0)
        k = std::clamp(std::min((mode.w * 4 / 5) / 320, (mode.h * 4 / 5) / 240), 1, 4);
      w = 320 * k;
      h = 240 * k;
    }
    const double grow = 1 + 2 * shared::kBandFraction;
    const int win_w = static_cast<int>(w * grow + 0.5), win_h = static_cast<int>(h * grow + 0.5);
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_ = SDL_CreateWindow(program_title(state_, {}).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               win_w, win_h, flags);
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_, 320, 240);
#ifdef TR5_HAVE_WINDOW_ICON
    set_window_icon(window_);
#endif
    // The picture is painted by hand into the window's own pixels: only what
    // changed is scaled and sent, which keeps an idle machine idle.
    if (!SDL_GetWindowSurface(window_)) return false;
    SDL_StartTextInput();
    return true;
  }

  void close_window() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }

  void loop() {
    begin_ = std::chrono::steady_clock::now();
    while (!stop_requested()) {
      if (!take_events()) return;
      const double t = seconds();
      show_title(t);
      show_screen(t);
    }
  }

  double seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count(); }

  // Waits for the user until the next look; false when the window was closed.
  bool take_events() {
    // Quick looks while the screen is changing, slower ones when it rests.
    int timeout = kFrameMs;
    if (seconds() - changed_at_ >= 1.0) {
      timeout = kRestingFrameMs;
      if (drawn_blinks_) timeout = std::min(timeout, shared::ms_to_next_blink(seconds()));
    }
    SDL_Event ev;
    if (!SDL_WaitEventTimeout(&ev, timeout)) return true;
    do {
      if (!handle(ev)) return false;
      if (ev.type == SDL_WINDOWEVENT) dirty_ = true;  // resized, exposed, shown
    } while (SDL_PollEvent(&ev));
    changed_at_ = seconds();  // the user is at work: the answer shows at once
    return true;
  }

  // The program's name, and a notice for a few seconds.
  void show_title(double t) {
    if (notice_until_ > 0 && t > notice_until_) {
      notice_.clear();
      notice_until_ = 0;
    }
    if (notice_pending_) {
      notice_pending_ = false;
      notice_until_ = t + kNoticeSeconds;
    }
    const std::string title = program_title(state_, notice_);
    if (title != drawn_title_) {
      SDL_SetWindowTitle(window_, title.c_str());
      drawn_title_ = title;
    }
  }

  void show_screen(double t) {
    const std::uint32_t version = state_.screen_version.load(std::memory_order_acquire);
    const shared::BlinkPhase phase = shared::blink_phase(t);
    drawn_blinks_ = shared::frame_blinks(state_);
    bool capture;
    {
      std::lock_guard lock(mutex_);
      capture = capture_requests_ > captured_;
    }
    shared::Redraw redraw = shared::redraw_needed(state_, version, phase, drawn_);
    // A window shown anew or laid out anew, or a picture to read back: all of it.
    if (dirty_ || relayout_ || capture) redraw = shared::Redraw::whole;
    if (redraw == shared::Redraw::nothing) return;
    if (version != drawn_.version || dirty_) changed_at_ = t;
    draw(phase, capture, dirty_ || relayout_, redraw == shared::Redraw::cursor_cell);
    relayout_ = false;
    dirty_ = false;
    drawn_ = shared::DrawnScreen{true, version, phase};
    report_shown(version);
  }

  // False when the window was closed: the machine is switched off.
  bool handle(const SDL_Event& ev) {
    switch (ev.type) {
      case SDL_QUIT:
        switch_off();
        return false;
      case SDL_WINDOWEVENT:
        if (ev.window.event == SDL_WINDOWEVENT_CLOSE) {
          switch_off();
          return false;
        }
        return true;
      case SDL_KEYDOWN: {
        const SDL_Keysym& k = ev.key.keysym;
        switch (command_from_press(k.sym, k.mod)) {
          case WindowCommand::fullscreen:
            if (!ev.key.repeat) toggle_fullscreen();
            return true;
          case WindowCommand::screenshot:
            if (!ev.key.repeat) screenshot();
            return true;
          case WindowCommand::none: break;
        }
        if (auto key = key_from_press(k.sym, k.mod)) push(*key);
        return true;
      }
      case SDL_TEXTINPUT:
        for (const Key& key : keys_from_text(ev.text.text)) push(key);
        return true;
      default: return true;
    }
  }

  void push(Key key) {
    if (!user_key_passes(state_, key)) return;
    if (!state_.keys.push(key) && audio_) audio_->beep();
  }

  void toggle_fullscreen() {
    const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    // No event need follow (nothing changed on the screen): lay out anew.
    relayout_ = true;
  }

  void screenshot() {
    try {
      int w = 0, h = 0;
      const auto rgb = render_rgb(state_, w, h);
      const auto path = next_screenshot(options_.disk_dir);
      write_png(path.string(), rgb, w, h);
      notice_ = "schermata salvata: " + path.filename().string();
    } catch (const std::exception&) {
      notice_ = "schermata non salvata";
    }
    notice_pending_ = true;
  }

  void draw(shared::BlinkPhase phase, bool capture, bool whole, bool cursor_only) {
    if (cursor_only)
      shared::render_cursor_cell(state_, phase, frame_);
    else
      shared::render_frame(state_, phase, frame_);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return;
    if (whole || surface != surface_) {
      painter_.invalidate();
      shown_w_ = surface->w;
      shown_h_ = surface->h;
      shown_size(window_, shown_w_, shown_h_);
    }
    surface_ = surface;
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::vector<shared::Rect> rects;
    if (surface->format->BytesPerPixel == 4) {
      shared::Target t;
      t.pixels = static_cast<std::uint8_t*>(surface->pixels);
      t.width = std::min(shown_w_, surface->w);
      t.height = std::min(shown_h_, surface->h);
      t.pitch = surface->pitch;
      t.red_shift = surface->format->Rshift;
      t.green_shift = surface->format->Gshift;
      t.blue_shift = surface->format->Bshift;
      rects = painter_.paint(frame_, shared::border_colour(state_), t);
    }
    if (capture) read_back(surface, std::min(shown_w_, surface->w), std::min(shown_h_, surface->h));
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (rects.empty()) return;
    std::vector<SDL_Rect> update;
    for (const shared::Rect& r : rects) update.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
    SDL_UpdateWindowSurfaceRects(window_, update.data(), static_cast<int>(update.size()));
  }

  // The shown part, `w` x `h`, of the surface.
  void read_back(SDL_Surface* surface, int w, int h) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
    const SDL_PixelFormat* f = surface->format;
    if (f->BytesPerPixel == 4) {
      for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(surface->pixels) +
                                                                 static_cast<std::size_t>(y) * surface->pitch);
        for (int x = 0; x < w; ++x) {
          const std::uint32_t p = row[x];
          pixels[static_cast<std::size_t>(y) * w + x] =
              (((p >> f->Rshift) & 255) << 16) | (((p >> f->Gshift) & 255) << 8) | ((p >> f->Bshift) & 255);
        }
      }
    } else {
      pixels.clear();
    }
    std::lock_guard lock(mutex_);
    capture_ = std::move(pixels);
    capture_w_ = w;
    capture_h_ = h;
    captured_ = capture_requests_;
    cv_.notify_all();
  }

  MonitorOptions options_;

  // Under the lock.
  int capture_requests_ = 0;
  int captured_ = 0;
  std::vector<std::uint32_t> capture_;
  int capture_w_ = 0, capture_h_ = 0;

  // Monitor thread only.
  SDL_Window* window_ = nullptr;
  SDL_Surface* surface_ = nullptr;
  int shown_w_ = 0, shown_h_ = 0;  // of the surface, on the screen
  bool relayout_ = false;
  bool dirty_ = true;  // the window needs all of the picture
  std::chrono::steady_clock::time_point begin_;
  double changed_at_ = 0;  // when the screen or the user last did something
  shared::DrawnScreen drawn_;
  bool drawn_blinks_ = false;
  std::string drawn_title_;
  shared::Painter painter_;
  shared::Frame frame_;
  AudioOutput* audio_ = nullptr;
  std::string notice_;
  bool notice_pending_ = false;
  double notice_until_ = 0;
};

}  // namespace

std::unique_ptr<Monitor> open_window_monitor(MachineState& state, const MonitorOptions& options) {
  return std::make_unique<WindowMonitor>(state, options);
}

}  // namespace console::window
