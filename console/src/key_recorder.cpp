#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "shared/key_script.h"
#include "console/machine.h"
#include "console/recording.h"
#include "private/whole_file.h"

namespace console {

RecordingFile::RecordingFile(const std::string& path) : file_(std::make_unique<detail::PendingFile>()), path_(path) {
  // Written beside the name asked for and renamed over it: a link there is
  // replaced, never followed.
  if (const int err = file_->open(path))
    throw std::runtime_error("cannot record the session to " + path + ": " + std::strerror(err));
  if (const int err = file_->write("# a session recorded by tr5: play it with TR5_KEYS or tr5 --keys\n", false))
    throw std::runtime_error("cannot record the session to " + path + ": " + std::strerror(err));
}

RecordingFile::~RecordingFile() { finish(false); }

int RecordingFile::fd() const { return file_->fd(); }

std::string RecordingFile::finish(bool failed) {
  if (!file_->is_open()) return {};
  if (failed) {
    file_->abandon();
    return "the recording " + path_ + " lost a line and was not kept";
  }
  if (const int err = file_->put_in_place(true)) return "cannot put the recording " + path_ + " in place: " + std::strerror(err);
  return {};
}

KeyRecorder::KeyRecorder(Machine& machine, int fd) : machine_(machine), fd_(fd) {}

std::string recorded_lines(Key key, double pause) {
  std::string lines;
  // To the millisecond, the step of a headless poll: finer than the clock's
  // ticks, so that a replay sees each key at the tick it came.
  const long ms = std::lround(pause * 1000);
  if (ms > 0) {
    char wait[48];
    std::snprintf(wait, sizeof wait, "wait %ld.%03ld\n", ms / 1000, ms % 1000);
    lines += wait;
  }
  return lines + key_step(Key{key.code, key.scan}) + "\n";
}

void KeyRecorder::key_taken(Key key) {
  auto& session = machine_.state().session;
  const double pause = session.idle_seen ? machine_.display().now() - session.idle_since : 0;
  session.idle_seen = 0;
  write_line(recorded_lines(key, pause));
}

void KeyRecorder::settled() {
  auto& session = machine_.state().session;
  if (session.idle_seen) return;
  session.idle_seen = 1;
  session.idle_since = machine_.display().now();
}

void KeyRecorder::write_line(const std::string& line) {
  auto& session = machine_.state().session;
  if (session.record_failed) return;
  // One write a step, straight to the file: what a killed session typed is there.
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd_, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      session.record_failed = 1;
      return;
    }
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace console
