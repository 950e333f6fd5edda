/*
 * Runs a program on a headless machine over a scratch disk folder and lets a test look at what it
 * left: files, snapshots, sounds. A HeadlessProgram keeps one ScratchDisk for its whole life,
 * while each open() builds a new machine on it, so files carry over from run to run unless reset.
 * A run is open() followed by run_opened(); snapshots and sounds come from the machine opened
 * last, and asking before any open() throws. The free functions around them handle files, a child
 * without root, waiting, and the comparison of snapshot texts.
 */
#include "console/harness.h"

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "console/headless.h"


namespace console::testing {

namespace fs = std::filesystem;

namespace {

// Every folder from the root down to `folder` lets others pass.
bool others_can_enter(const fs::path& folder) {
  std::error_code ec;
  fs::path walked;
  for (const fs::path& part : fs::weakly_canonical(folder, ec)) {
    // Each parent counts: under a /home/x of mode 700, /home/x/tmp is out of reach even when its
    // own mode is 777.
    walked /= part;
    const fs::perms perms = fs::status(walked, ec).permissions();
    if (ec || (perms & fs::perms::others_exec) == fs::perms::none) return false;
  }
  // A path that cannot be resolved comes back empty and skips the loop; ec still holds the error,
  // so the answer is no.
  return !ec;
}

// The temporary folder, or for a scratch an unprivileged child must reach
// and a temporary folder under a private one (a checkout in a home of mode
// 700), the system's.
fs::path scratch_parent(Reach reach) {
  const fs::path tmp = fs::temp_directory_path();
  // Only root needs the check: run_unprivileged changes user for root alone, and otherwise runs
  // the work as the same user.
  if (reach == Reach::owner || ::geteuid() != 0 || others_can_enter(tmp)) return tmp;
  return "/tmp";
}

}  // namespace

TempDir::TempDir(Reach reach) {
  std::string pattern = (scratch_parent(reach) / "tr5-test-XXXXXX").string();
  // mkdtemp puts the name it made into pattern itself, which is why pattern becomes path_.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder in " + pattern);
  path_ = pattern;
}

TempDir::~TempDir() {
  if (path_.empty()) return;
  // A test may have taken the write permission away to see a refusal.
  std::error_code ec;
  // A folder is visited before the iterator goes down into it, so the rights added here already
  // count for that step.
  for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
  // Errors go to ec, since a destructor must not throw; what cannot be removed stays.
  fs::remove_all(path_, ec);
}

// A file that cannot be opened reads as an empty string, not an error; process_gone relies on
// that.
std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

void write_file(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + p.string());
}

void put_whole(const fs::path& p, const std::string& bytes) {
  const fs::path part = p.string() + ".part";
  write_file(part, bytes);
  // The part file lies in the same folder, so the rename replaces p in one step and a reader sees
  // the old bytes or the new, never half.
  fs::rename(part, p);
}

std::string shell_word(std::string_view text) {
  std::string word = "'";
  // Within single quotes only the quote itself is special: it closes the word, adds an escaped
  // quote and opens it again, so it's becomes 'it'\''s'.
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  std::string line;
  for (char c : bytes) {
    if (c == '\n') {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
      line.clear();
    } else {
      line += c;
    }
  }
  // Text after the last line feed counts as a line, but "a\n" gives one line, not a second empty
  // one.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::string run_unprivileged(const std::function<std::string()>& work) {
  // Without root the work runs in this process; with root it runs in a forked child, and only its
  // returned text comes back, not what it changed in memory.
  if (::geteuid() != 0) return work();
  int fds[2];
  if (::pipe(fds) != 0) return "pipe failed";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The group goes first: once the user is no longer root, setgid would be refused.
    const std::string report = ::setgid(65534) != 0 || ::setuid(65534) != 0 ? "cannot drop root" : work();
    const bool sent = ::write(fds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
    ::_exit(sent ? 0 : 2);
  }
  ::close(fds[1]);
  std::string report;
  char buffer[512];
  ssize_t n;
  while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) report.append(buffer, static_cast<std::size_t>(n));
  ::close(fds[0]);
  // Waiting comes after reading to the end: a child with a report larger than the pipe holds would
  // otherwise block in write while the parent waits for it.
  int status = 0;
  ::waitpid(pid, &status, 0);
  // Marks a crash or a short write, so that a child that died is not taken for one with an empty
  // report.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) report += " (child failed)";
  return report;
}

std::optional<std::string> no_scratch_for_unprivileged() {
  const fs::path parent = scratch_parent(Reach::unprivileged);
  if (::geteuid() != 0 || others_can_enter(parent)) return std::nullopt;
  return "a user without root can enter neither the temporary folder nor " + parent.string();
}

RaisedFailure failure_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Failure& f) {
    return {f.code(), f.location()};
  }
  // No Failure gives a default RaisedFailure; exceptions of other types pass through to the
  // caller.
  return {};
}

bool wait_until(const std::function<bool()>& done, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    // Asked before the time is checked, so done() runs at least once even for 0 seconds, and once
    // more after the last sleep.
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool process_gone(int pid) {
  // Signal 0 sends nothing and only asks whether the process is there; a refusal for lack of
  // permission means it is.
  if (::kill(pid, 0) != 0) return errno == ESRCH;
  const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
  // A zombie still answers kill, so its state is read from the stat line. The name in brackets may
  // hold brackets itself, as in "12 (a) b) Z", hence the last one. A process that vanished
  // meanwhile reads as empty and counts as gone.
  const auto end_of_name = stat.rfind(')');
  return end_of_name == std::string::npos || stat.compare(end_of_name, 3, ") Z") == 0;
}

fs::path shipped_disk() { return TR5_SHIPPED_DISK; }

ScratchDisk::ScratchDisk(Reach reach) : root_(reach), disk_(root_ / "disk") {
  // Open to the user run_unprivileged becomes, as the disk folder is.
  fs::permissions(root_.path(), fs::perms(0755));
  fs::create_directory(disk_);
}

void ScratchDisk::write(const std::string& name, const std::string& bytes) const { write_file(disk_ / name, bytes); }

std::string ScratchDisk::read(const std::string& name) const { return read_file(disk_ / name); }

void ScratchDisk::reset(std::initializer_list<std::pair<std::string_view, std::string_view>> files) const {
  for (const auto& entry : fs::directory_iterator(disk_)) fs::remove_all(entry.path());
  for (const auto& [name, bytes] : files) write_file(disk_ / std::string(name), std::string(bytes));
}

bool ScratchDisk::has(const std::string& name) const { return fs::is_regular_file(disk_ / name); }

void ScratchDisk::install_shipped(const std::string& name) const {
  fs::copy_file(shipped_disk() / name, disk_ / name, fs::copy_options::overwrite_existing);
}

void ScratchDisk::install_shipped_disk() const {
  // Takes only the files at the top of the shipped folder; same names are overwritten, other files
  // on the scratch disk stay.
  for (const auto& entry : fs::directory_iterator(shipped_disk()))
    if (entry.is_regular_file()) install_shipped(entry.path().filename().string());
}

HeadlessProgram::HeadlessProgram(std::string name, Program program, Reach reach)
    : name_(std::move(name)), program_(std::move(program)), disk_(reach) {}

int HeadlessProgram::run(const std::string& script, const RunOptions& options) {
  open(script, options);
  return run_opened();
}

int HeadlessProgram::run_page(const std::string& script, const Program& page, const RunOptions& options) {
  open(script, options);
  return run_opened(page);
}

Settings headless_settings(const ScratchDisk& disk, const std::string& script, const RunOptions& options) {
  Settings settings;
  settings.display = DisplayKind::headless;
  settings.disk_dir = disk.str();
  settings.keys_script = script;
  settings.memory_kb = options.memory_kb;
  settings.mono_adapter = options.mono_adapter;
  // An empty printer option means the scratch disk's own printer path; any other value, such as
  // "off", is passed on unchanged.
  settings.printer = options.printer.empty() ? disk.printer().string() : options.printer;
  return settings;
}

Machine& HeadlessProgram::open(const std::string& script, const RunOptions& options) {
  // The old machine ends before the new one starts, so two never share the folder; references that
  // machine() gave earlier are dead from here.
  machine_.reset();
  machine_ = std::make_unique<Machine>(headless_settings(disk_, script, options), name_);
  // Stays -1 until a run returns, also when run_on throws.
  status_ = -1;
  return *machine_;
}

int HeadlessProgram::run_opened() { return run_opened(program_); }

int HeadlessProgram::run_opened(const Program& page) {
  // Does not open a machine: a second call without open() goes on with the same one.
  status_ = run_on(machine(), page);
  return status_;
}

Machine& HeadlessProgram::machine() {
  if (!machine_) throw std::logic_error("no machine opened yet");
  return *machine_;
}

const Machine& HeadlessProgram::machine() const {
  if (!machine_) throw std::logic_error("no machine opened yet");
  return *machine_;
}

const Snapshot& HeadlessProgram::snap(std::string_view name) const {
  const Snapshot* s = headless_record(machine()).find_snapshot(name);
  if (s == nullptr) throw std::runtime_error("the run took no snapshot " + std::string(name));
  return *s;
}

bool HeadlessProgram::has_snap(std::string_view name) const {
  return headless_record(machine()).find_snapshot(name) != nullptr;
}

const std::vector<std::string>& HeadlessProgram::sound_log() const { return headless_record(machine()).sound_log(); }

namespace {

// "text row 3", "pixels row 120", "cursor": the snapshot field a line of
// its file holds (one row a line).
std::vector<std::string> line_names(const std::vector<std::string>& lines) {
  std::vector<std::string> names;
  std::string field;
  int row = 0;
  for (const std::string& line : lines) {
    const auto quote = line.find('"');
    const auto colon = line.find("\": ");
    if (line.rfind("  \"", 0) == 0 && colon != std::string::npos) {
      // For a line like   "text": [ the quote is at 2 and the colon match at 7, so the 4
      // characters from 3 on give text.
      field = line.substr(quote + 1, colon - quote - 1);
      row = 0;
      names.push_back(field);
    } else if (line.rfind("    ", 0) == 0) {
      // Rows count from 1 and start over at each field.
      names.push_back(field + " row " + std::to_string(++row));
    } else {
      names.push_back("line");
    }
  }
  return names;
}

}  // namespace

std::string snapshot_difference(const std::string& golden, const std::string& actual) {
  const std::vector<std::string> want = lines_of(golden), got = lines_of(actual);
  // The longer text gives the names, so names[i] exists for every line compared. Lines are matched
  // by position: one inserted line makes those after it differ too.
  const std::vector<std::string> names = line_names(want.size() >= got.size() ? want : got);
  constexpr int kShown = 24;  // enough to see the change, not a whole picture
  std::string out;
  int shown = 0, more = 0;
  for (std::size_t i = 0; i < std::max(want.size(), got.size()); ++i) {
    const std::string* w = i < want.size() ? &want[i] : nullptr;
    const std::string* g = i < got.size() ? &got[i] : nullptr;
    if (w && g && *w == *g) continue;
    // With 26 differing lines, 24 are printed and the other 2 are only counted.
    if (shown++ >= kShown) {
      ++more;
      continue;
    }
    out += names[i] + ":\n  golden " + (w ? *w : "(none)") + "\n  actual " + (g ? *g : "(none)") + "\n";
  }
  if (more > 0) out += "... and " + std::to_string(more) + " more lines\n";
  // Empty when all lines agree; CR LF against LF does not show, as lines_of drops the CR.
  return out;
}

}  // namespace console::testing
