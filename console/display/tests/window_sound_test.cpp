// The speaker through SDL's disk audio driver: the file holds the tone at
// its frequency and for its length.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

#include "console/machine.h"
#include "console/testing.h"
#include "probe_support.h"
#include "window/sdl_audio.h"
#include "realtime/realtime_display.h"
#include "shared/tone_ring.h"
#include "realtime/sound_output.h"

namespace {

using namespace console;

double secs(std::size_t samples) { return static_cast<double>(samples) / 48000.0; }

// SDL's disk audio driver for as long as it lives: what is played goes to
// a file, in real time.
struct DiskAudio {
  DiskAudio() : file((dir / "speaker.raw").string()) {
    if (const char* driver = std::getenv("SDL_AUDIODRIVER")) before = driver;
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "5", 1);  // one 240-frame buffer in real time
  }
  // back to the driver of the test run, never to a sound server
  ~DiskAudio() {
    if (before) setenv("SDL_AUDIODRIVER", before->c_str(), 1);
    else unsetenv("SDL_AUDIODRIVER");
  }
  DiskAudio(const DiskAudio&) = delete;
  DiskAudio& operator=(const DiskAudio&) = delete;

  // Waits until the driver has written `seconds` of sound (it runs in real
  // time, and late on a busy machine).
  bool wait_for(double seconds) const {
    const auto bytes = static_cast<std::uintmax_t>(seconds * 48000) * sizeof(float);
    return display_tests::wait_until([&] {
      std::error_code ec;
      const auto size = std::filesystem::file_size(file, ec);
      return !ec && size >= bytes;
    });
  }

  // The samples played so far.
  std::vector<float> samples() const {
    std::ifstream in(file, std::ios::binary);
    std::vector<float> s;
    float v;
    while (in.read(reinterpret_cast<char*>(&v), sizeof v)) s.push_back(v);
    return s;
  }

  const console::testing::TempDir dir;
  const std::string file;
  std::optional<std::string> before;
};

TEST(WindowSound, DiskDriverRecordsTheTone) {
  const DiskAudio disk;
  MachineState state;
  reset_state(state, 640, false);
  {
    window::AudioOutput audio(state);
    if (!audio.playing()) GTEST_SKIP() << "SDL has no disk audio driver";
    realtime::RealtimeDisplay display(state, nullptr);
    // Queued at once, the three follow each other on the machine's clock
    // however late this thread runs.
    display.sound(441, 0.5);
    display.sound(32767, 0.2);
    display.sound(882, 0.25);
    ASSERT_TRUE(disk.wait_for(0.5 + 0.2 + 0.25 + 0.3));
  }
  const std::vector<float> s = disk.samples();
  ASSERT_GT(s.size(), 48000u);
  // Sounding stretches: start, end and rising zero crossings of each.
  struct Run {
    std::size_t from, to;
    int crossings;
  };
  std::vector<Run> runs;
  std::size_t quiet = 1000;
  bool low = false;
  for (std::size_t i = 1; i < s.size(); ++i) {
    const bool loud = std::fabs(s[i]) > 0.05f;
    if (loud) {
      if (quiet >= 1000) runs.push_back({i, i, 0});
      runs.back().to = i;
      quiet = 0;
    } else {
      ++quiet;
    }
    // Rising crossings with hysteresis, so an edge's ringing is not counted.
    if (s[i] < -0.1f) low = true;
    if (low && s[i] > 0.1f && !runs.empty()) {
      ++runs.back().crossings;
      low = false;
    }
  }
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_NEAR(secs(runs[0].to - runs[0].from), 0.5, 0.002);
  EXPECT_NEAR(runs[0].crossings / 0.5, 441, 3);
  EXPECT_NEAR(secs(runs[1].from - runs[0].to), 0.2, 0.01);
  EXPECT_NEAR(secs(runs[1].to - runs[1].from), 0.25, 0.002);
  EXPECT_NEAR(runs[1].crossings / 0.25, 882, 5);

  if (display_tests::have_tool("sox")) {
    // An independent opinion on the first tone's pitch (sox estimates it
    // from the fundamental, so the square wave's harmonics are filtered off).
    const std::string out = display_tests::run_output("sox -t f32 -r 48000 -c 1 " + display_tests::shell_word(disk.file) + " -n trim " +
                                                      std::to_string(secs(runs[0].from)) + " 0.45 sinc -700 stat 2>&1");
    const auto at = out.find("Rough   frequency:");
    ASSERT_NE(at, std::string::npos) << out;
    EXPECT_NEAR(std::stod(out.substr(at + 18)), 441, 10) << out;
  }
}

TEST(WindowSound, DeviceIsLetGoInSilenceAndTakenAgainForATone) {
  const DiskAudio disk;
  MachineState state;
  reset_state(state, 640, false);
  {
    window::AudioOutput audio(state, 0.2);
    if (!audio.playing()) GTEST_SKIP() << "SDL has no disk audio driver";
    realtime::RealtimeDisplay display(state, nullptr);
    EXPECT_TRUE(display_tests::wait_until([&] { return !audio.holding_device(); }));
    display.sound(600, 0.3);
    EXPECT_TRUE(display_tests::wait_until([&] { return audio.holding_device(); }));
    ASSERT_TRUE(disk.wait_for(0.3 + 0.1));
  }
  // The file of the second opening holds the tone, whole.
  const std::vector<float> s = disk.samples();
  std::size_t first = s.size(), last = 0;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (std::fabs(s[i]) > 0.05f) {
      first = std::min(first, i);
      last = i;
    }
  ASSERT_LT(first, last);
  EXPECT_NEAR(secs(last - first), 0.3, 0.002);
}

// A monitor that is not the window (the terminal) gets the sound card from
// the module the window lives in, loaded beside the program.
TEST(WindowSound, TheSoundCardComesFromTheModule) {
  const DiskAudio disk;
  MachineState state;
  reset_state(state, 640, false);
  {
    std::unique_ptr<realtime::SoundOutput> sound = realtime::open_sound(state);
    ASSERT_TRUE(sound) << "the module is not beside the tests";
    if (!sound->playing()) GTEST_SKIP() << "SDL has no disk audio driver";
    realtime::RealtimeDisplay display(state, nullptr);
    display.sound(441, 0.3);
    ASSERT_TRUE(disk.wait_for(0.3 + 0.1));
  }
  std::size_t loud = 0;
  for (float v : disk.samples()) loud += std::fabs(v) > 0.05f;
  EXPECT_GT(secs(loud), 0.2);
}

}  // namespace
