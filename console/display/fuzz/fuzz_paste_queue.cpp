// The terminal display's hold-back queue for pasted text, driven the way
// the display drives it: frames that release what is held, reads of the
// terminal (a key alone, or a paste of many at once), the program taking
// keys, the screen going out of view and back. Every key the queue takes
// reaches the program once, in the order it came; a pasted key is refused
// only when the hold is full.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../terminal/paste_queue.h"

namespace {

using console::Key;
using console::terminal::PasteQueue;

// Each key of a run its own: its number in code and scan.
Key numbered(std::uint32_t n) {
  return Key{static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)};
}
std::uint32_t number_of(Key k) { return k.code | (static_cast<std::uint32_t>(k.scan) << 8); }

struct Run {
  console::KeyRing ring{};
  PasteQueue queue;
  bool out_of_view = false;
  std::uint32_t next = 0;
  std::vector<std::uint32_t> taken, read;

  void key(bool burst) {
    const std::uint32_t n = next++;
    const bool ring_full = ring.tail.load() - ring.head.load() >= console::kKeyBufferSize;
    const bool may_refuse = (queue.empty() && ring_full && !burst) || queue.held() == PasteQueue::kMostHeld;
    switch (queue.push(ring, numbered(n), burst, out_of_view)) {
      case PasteQueue::Fate::buffered:
      case PasteQueue::Fate::held: taken.push_back(n); break;
      case PasteQueue::Fate::dropped:
        if (!out_of_view) std::abort();  // only while out of view
        break;
      case PasteQueue::Fate::refused:
        if (out_of_view || !may_refuse) std::abort();  // a key typed ahead of a full buffer, or a full hold
        break;
    }
  }
  void program_reads(int count) {
    while (count-- > 0)
      if (auto k = ring.pop()) read.push_back(number_of(*k));
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1000) return -1;  // at most 65 keys a byte: each its own number below 65536
  Run run;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t op = data[i] >> 6, n = data[i] & 0x3F;
    switch (op) {
      case 0:  // a frame: what is held goes on, then a key typed alone
        run.queue.release(run.ring, run.out_of_view);
        run.key(false);
        break;
      case 1:  // a frame with a paste of n + 2 keys in one read
        run.queue.release(run.ring, run.out_of_view);
        for (int k = 0; k < n + 2; ++k) run.key(k > 0);
        break;
      case 2: run.program_reads(n); break;
      case 3: run.out_of_view = !run.out_of_view; break;
    }
  }
  // The screen back in view, the program reads everything.
  run.out_of_view = false;
  for (int frame = 0; frame < 1 + static_cast<int>(PasteQueue::kMostHeld) && !(run.queue.empty() && run.ring.empty()); ++frame) {
    run.queue.release(run.ring, false);
    run.program_reads(console::kKeyBufferSize);
  }
  if (!run.queue.empty() || !run.ring.empty()) std::abort();
  if (run.read != run.taken) std::abort();  // nothing lost, doubled or out of order
  return 0;
}
