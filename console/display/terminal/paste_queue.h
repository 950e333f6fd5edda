#pragma once
// Text pasted into the terminal arrives all at once, faster than any
// typist: what the 15-key buffer cannot take yet waits here, in order, and
// follows as the program reads. Keys typed ahead one by one overflow as on
// the machine (the beep); keys typed while the screen is out of view wait
// until it is back.
#include <cstddef>
#include <deque>

#include "console/state.h"

namespace console::terminal {

class PasteQueue {
 public:
  static constexpr std::size_t kMostHeld = 4096;  // of one paste

  enum class Fate { buffered, held, dropped, refused };
  // `burst`: the key came at once after another (a paste). `out_of_view`:
  // the screen is not shown now. refused: the machine's overflow beep.
  Fate push(KeyRing& keys, Key key, bool burst, bool out_of_view);
  // Moves what is held into the buffer as far as it has room.
  void release(KeyRing& keys, bool out_of_view);
  bool empty() const { return held_.empty(); }
  std::size_t held() const { return held_.size(); }

 private:
  std::deque<Key> held_;
};

}  // namespace console::terminal
