/*
 * Passes keys to the key ring in order, holding back those it cannot take yet or that arrive out
 * of view.
 */
#include "paste_queue.h"

namespace console::terminal {

PasteQueue::Fate PasteQueue::push(KeyRing& keys, Key key, bool burst, bool out_of_view) {
  const bool room = held_.size() < kMostHeld;
  if (out_of_view) {
    if (!room) return Fate::dropped;
    held_.push_back(key);
    return Fate::held;
  }
  // Behind what is held, never before it.
  if (held_.empty() && keys.push(key)) return Fate::buffered;
  // With nothing held, a lone key that the ring rejects is refused, not queued.
  if ((burst || !held_.empty()) && room) {
    held_.push_back(key);
    return Fate::held;
  }
  return Fate::refused;
}

void PasteQueue::release(KeyRing& keys, bool out_of_view) {
  if (out_of_view) return;
  while (!held_.empty() && keys.push(held_.front())) held_.pop_front();
}

}  // namespace console::terminal
