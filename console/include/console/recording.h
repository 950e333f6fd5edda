#pragma once
// A session written as a key script, to be played again: each key a program
// takes, after a "wait" as long as the user let pass since the program first
// found the keyboard empty after the key before (where a replay's wait
// starts), to the millisecond.
#include <memory>
#include <string>

#include "console/keyboard.h"

namespace console {

class Machine;

namespace detail {
class PendingFile;
}

// The file a recording goes to: written beside it line by line as the
// session goes, and put in place when the session ends, however it ends
// (a closed window and a signal end it the orderly way too).
class RecordingFile {
 public:
  // Throws std::runtime_error saying why the file cannot be made there.
  explicit RecordingFile(const std::string& path);
  ~RecordingFile();
  RecordingFile(const RecordingFile&) = delete;
  RecordingFile& operator=(const RecordingFile&) = delete;

  // Where the lines go, for this process and the programs it starts.
  int fd() const;
  // Puts the recording in place, or with `failed` (a line was lost) leaves
  // the old file as it was. Why it could not, or empty. Once only.
  std::string finish(bool failed);

 private:
  std::unique_ptr<detail::PendingFile> file_;
  std::string path_;
};

// Writes the keys a program takes to a recording (`fd`, not owned).
class KeyRecorder : public KeyWatch {
 public:
  KeyRecorder(Machine& machine, int fd);
  void key_taken(Key key) override;
  void settled() override;

 private:
  void write_line(const std::string& line);
  Machine& machine_;
  int fd_;
};

// The script lines that give `key` after `pause` seconds of waiting.
std::string recorded_lines(Key key, double pause);

}  // namespace console
