#pragma once
// The reader: says in Italian what a sighted user would read after each
// key. A new page is said whole; otherwise only the rows that changed, the
// field being typed into or the highlighted entry first. The graphics screen
// says the characters printed on it (status line, prompts).
#include <memory>
#include <string>

#include "console/keyboard.h"
#include "console/settings.h"
#include "console/state.h"

namespace console {

class Machine;

// The screen as the reader sees it.
struct ReadableScreen {
  VideoMode mode = VideoMode::text80;
  int columns = 80;
  Cell cells[kTextRows][kMaxColumns] = {};
  int cursor_row = 1;  // the cell the cursor is on, when visible
  int cursor_col = 1;
  bool cursor_visible = false;
};

ReadableScreen readable_screen(const MachineState& state);

// What the reader says on going from `before` (null: nothing said yet) to
// `after`, one line a row, as UTF-8; empty when nothing changed.
std::string words_for(const ReadableScreen* before, const ReadableScreen& after);

// A voice: says a text, and stops saying it.
class SpeechEngine {
 public:
  virtual ~SpeechEngine() = default;
  virtual void say(const std::string& utf8) = 0;
  virtual void stop() = 0;
};

// The voice of a display: speech-dispatcher for the window and the terminal,
// none for the headless display (which only keeps the words) and the page
// (which speaks them itself). Throws std::runtime_error saying what is
// missing.
std::unique_ptr<SpeechEngine> open_speech_engine(DisplayKind display);

// Reads the screen each time a program has done what a key asked. What was
// said last is kept in the machine state, for the headless snapshots.
class ScreenReader : public KeyWatch {
 public:
  ScreenReader(Machine& machine, std::unique_ptr<SpeechEngine> engine);
  void key_taken(Key key) override;
  void settled() override;

 private:
  Machine& machine_;
  std::unique_ptr<SpeechEngine> engine_;
  bool speaking_ = false;
};

// What the reader said last (UTF-8), for a snapshot.
std::string last_words(const MachineState& state);

}  // namespace console
