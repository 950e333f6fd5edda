#pragma once
// The core of the headless harness, without GoogleTest, for the tests and
// the fuzz targets alike: scratch folders, a program run on a headless
// machine with a key script, and what the run leaves to look at (snapshots,
// tones, files, the printer's output). testing.h adds the test checks.
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/machine.h"
#include "console/snapshot.h"

namespace console::testing {

// Who must be able to enter a scratch folder: its owner, or also a test's
// child that has given up root (see run_unprivileged).
enum class Reach { owner, unprivileged };

// A fresh folder in the temporary folder, removed with everything in it.
// One an unprivileged child must reach is made there only when every folder
// above it lets others pass; else in /tmp (removed as well).
class TempDir {
 public:
  explicit TempDir(Reach reach = Reach::owner);
  ~TempDir();
  TempDir(TempDir&& other) noexcept : path_(std::move(other.path_)) { other.path_.clear(); }
  TempDir& operator=(TempDir&&) = delete;
  const std::filesystem::path& path() const { return path_; }
  std::string str() const { return path_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

// A file's bytes; "" when it is not there.
std::string read_file(const std::filesystem::path& p);
void write_file(const std::filesystem::path& p, const std::string& bytes);
// For a file another process waits for and then reads: it appears whole
// (written beside it, then renamed into place).
void put_whole(const std::filesystem::path& p, const std::string& bytes);
// `text` as one word of a shell command, whatever it holds (a path with a
// blank or a quote): in single quotes.
std::string shell_word(std::string_view text);
// A text file's lines (CR LF or LF), as they stand.
std::vector<std::string> lines_of(const std::string& bytes);
// Runs `work` as a user whom folder permissions bind: as root (whom nothing
// is refused), in a child process that has given up root. Returns what
// `work` returned, with a note when the child could not run it.
std::string run_unprivileged(const std::function<std::string()>& work);
// Why no scratch folder can be had that a child which has given up root can
// enter; nothing when one can (or when the tests do not run as root). A
// test skips on it.
std::optional<std::string> no_scratch_for_unprivileged();

// The failure `action` raises: its number and the location it carries;
// both 0 when it raises none.
struct RaisedFailure {
  int code = 0;
  int location = 0;
};
RaisedFailure failure_of(const std::function<void()>& action);

// How long a test waits for a state before it gives up: long, since a
// busy machine may take its time, and only a failing test waits it out.
inline constexpr double kPatience = 30;
// Polls `done` until it holds or `seconds` have passed; says whether it
// held. For states another thread or process brings about.
bool wait_until(const std::function<bool()>& done, double seconds = kPatience);
// The process has ended (a zombie nobody reaps counts as ended).
bool process_gone(int pid);

// The folder of the data files as shipped.
std::filesystem::path shipped_disk();

// The disk folder of one test and, beside it, the file the printer port
// writes to; both go when the test ends.
class ScratchDisk {
 public:
  explicit ScratchDisk(Reach reach = Reach::owner);
  // The disk folder: the current directory of the programs.
  const std::filesystem::path& path() const { return disk_; }
  std::string str() const { return disk_.string(); }
  std::filesystem::path operator/(const std::string& name) const { return disk_ / name; }
  // The folder that holds the disk folder and the printer's file.
  const std::filesystem::path& root() const { return root_.path(); }
  std::filesystem::path printer() const { return root_ / "printer.txt"; }

  void write(const std::string& name, const std::string& bytes) const;
  // The disk folder holds exactly these files, nothing else (a fuzz target
  // before each input).
  void reset(std::initializer_list<std::pair<std::string_view, std::string_view>> files) const;
  std::string read(const std::string& name) const;  // "" when absent
  bool has(const std::string& name) const;
  // Puts the shipped file `name` on this disk.
  void install_shipped(const std::string& name) const;
  // Puts every shipped file on this disk, as tr5 fills a new disk folder.
  void install_shipped_disk() const;

 private:
  TempDir root_;
  std::filesystem::path disk_;
};

// The machine of a run, besides its disk and key script.
struct RunOptions {
  int memory_kb = 640;
  bool mono_adapter = false;
  std::string printer;  // a file or "off"; empty: the scratch disk's printer file
};

using Program = std::function<int(Machine&)>;

// The settings of a headless machine on `disk` that plays `script`; its
// snapshots stay in memory.
Settings headless_settings(const ScratchDisk& disk, const std::string& script, const RunOptions& options = {});

// A program on a headless machine, in a scratch disk of its own. The files
// of the disk stay from one run to the next; the machine of the last run
// stays for the test to read its screen, snapshots and tones.
class HeadlessProgram {
 public:
  HeadlessProgram(std::string name, Program program, Reach reach = Reach::owner);

  const ScratchDisk& disk() const { return disk_; }
  // Opens a machine with the script and runs the program on it, as main()
  // would; returns its status (3: the script was used up).
  int run(const std::string& script, const RunOptions& options = {});
  // The same with one page of the program (or any part of it) in its place.
  int run_page(const std::string& script, const Program& page, const RunOptions& options = {});
  // A fresh machine with the script, for a test that prepares it or calls
  // one page; nothing runs yet.
  Machine& open(const std::string& script, const RunOptions& options = {});
  // Runs the program, or one page of it, on the machine opened last.
  int run_opened();
  int run_opened(const Program& page);

  int status() const { return status_; }
  Machine& machine();
  const Machine& machine() const;
  // The snapshot taken under `name`; throws when the run took none.
  const Snapshot& snap(std::string_view name) const;
  bool has_snap(std::string_view name) const;
  // The tones sounded, "frequency ticks" each.
  const std::vector<std::string>& sound_log() const;

 private:
  std::string name_;
  Program program_;
  ScratchDisk disk_;
  std::unique_ptr<Machine> machine_;
  int status_ = -1;
};

// What differs between two snapshot files (NAME.json), line by line, each
// line named by its field and row; empty when they are the same.
std::string snapshot_difference(const std::string& golden, const std::string& actual);

}  // namespace console::testing
