/*
 * Keeps the machine state in a sealed memory file that several processes map. The creating process
 * makes the region and calls own to record itself as owner; a program handed the descriptor
 * attaches, which checks the file, then its contents, then that the owner is its parent or itself.
 * Nothing in the mapped state is used by attach until validate_region has passed it. A key script
 * travels in a similar file, sealed against writing too, and is read back as a string.
 */
#include "console/machine_region.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

#include "private/glyph_state.h"
#include "private/host_clock.h"
#include "private/host_process.h"

namespace console {
namespace {

// With both seals the file keeps its size, so a mapping of it cannot lose pages to a truncation by
// another process.
constexpr unsigned kSizeSeals = F_SEAL_SHRINK | F_SEAL_GROW;
// Virtual and machine times stay below this: past it a 1 ms poll step would
// no longer move the clock.
constexpr double kMostSeconds = 1e12;

[[noreturn]] void refuse(const std::string& why) { throw std::runtime_error(why); }

std::string why_errno(const std::string& what) { return what + ": " + std::strerror(errno); }

// The bounds are inclusive; NaN and infinity are refused.
bool within(double v, double lo, double hi) { return std::isfinite(v) && v >= lo && v <= hi; }

std::string validate_adapter(const MachineState& s) {
  if (s.mode != VideoMode::text80 && s.mode != VideoMode::text40 && s.mode != VideoMode::graphics)
    return "video mode " + std::to_string(static_cast<int>(s.mode));
  if (s.columns != (s.mode == VideoMode::text80 ? 80 : 40))
    return std::to_string(s.columns) + " columns in video mode " + std::to_string(static_cast<int>(s.mode));
  if (s.foreground > 31 || s.background > 15 || s.border > 15 || s.graphics_background > 15 || s.palette > 1 ||
      s.graphics_text_colour > 3)
    return "a colour out of range";
  // One column past the last is a legal cursor place: it is where the cursor rests after the last
  // column is written. In 80 columns, 81 passes and 82 does not.
  if (s.cursor_row < 1 || s.cursor_row > kTextRows || s.cursor_col < 1 || s.cursor_col > s.columns + 1)
    return "cursor at row " + std::to_string(s.cursor_row) + ", column " + std::to_string(s.cursor_col);
  if (s.cursor_visible > 1 || s.cursor_start > 31 || s.cursor_end > 31) return "cursor shape";
  if (s.glyphs_pending > 1) return "glyph flag";
  for (const auto& row : s.glyph_intact)
    for (std::uint8_t g : row)
      if (g > detail::glyph_pending) return "glyph state " + std::to_string(g);
  return {};
}

std::string validate_rings(const MachineState& s) {
  // The counters run on without being reduced to the ring's size, and unsigned subtraction gives
  // the count even across a wrap: tail 2 and head 4294967295 make 3. A tail behind the head
  // becomes a huge count and is refused.
  const std::uint32_t keys = s.keys.tail.load() - s.keys.head.load();
  if (keys > static_cast<std::uint32_t>(kKeyBufferSize)) return std::to_string(keys) + " keys in the key buffer";
  constexpr std::uint32_t kToneSlots = sizeof s.tones / sizeof s.tones[0];
  const std::uint32_t head = s.tone_head.load(), tones = s.tone_tail.load() - head;
  if (tones > kToneSlots) return std::to_string(tones) + " tones in the tone ring";
  // Only queued tones are checked; slots outside the head-to-tail span may hold anything. The
  // count was bounded just above, so no slot is visited twice.
  for (std::uint32_t i = 0; i < tones; ++i) {
    const auto& t = s.tones[(head + i) % kToneSlots];
    if (!within(t.frequency, 0, 1e6) || !within(t.seconds, 0, kMostSeconds) || !within(t.start, -kMostSeconds, kMostSeconds))
      return "a tone out of range";
  }
  if (s.power_off.load() > 1) return "power switch";
  return {};
}

std::string validate_sound_and_clock(const MachineState& s) {
  const MusicState& m = s.music;
  if (m.tempo < 32 || m.tempo > 255 || m.length < 1 || m.length > 64 || m.octave > 6 || m.style > 2 ||
      m.background > 1)
    return "music state";
  if (!within(s.sound_busy_until, -kMostSeconds, kMostSeconds)) return "sound queue end";
  // Both processes read one monotonic clock: a start in the future is no start.
  if (!within(s.host_start_monotonic, 0, host_clock::monotonic() + 1)) return "machine start time";
  if (!within(s.start_time_of_day, 0, 86400)) return "time of day";
  const HeadlessProgress& p = s.headless;
  // A wait_until of exactly -1 is let through beside the normal range; other negative values are
  // refused.
  if (!within(p.virtual_seconds, 0, kMostSeconds) || !within(p.last_key_at, -kMostSeconds, kMostSeconds) ||
      !(p.wait_until == -1 || within(p.wait_until, 0, kMostSeconds)))
    return "virtual clock";
  if (p.in_keys_step > 1 || p.exhausted > 1) return "key script progress";
  return {};
}

}  // namespace

std::string validate_region(const MachineState& s) {
  // The header is compared first, since the other fields mean nothing under another layout.
  if (s.magic != kStateMagic || s.layout_version != kStateLayout || s.size != sizeof(MachineState))
    return "not a machine region of this version";
  // A terminator must lie inside the array, or printing the name as a C string would read past its
  // end.
  if (std::memchr(s.program_name, 0, sizeof s.program_name) == nullptr) return "program name";
  // The first complaint wins; an empty string means that the check passed.
  for (auto check : {validate_adapter, validate_rings, validate_sound_and_clock})
    if (std::string why = check(s); !why.empty()) return why;
  return {};
}

std::string validate_region(const void* bytes, std::size_t size) {
  // The size must match exactly before the copy below, which reads and writes that many bytes.
  if (size != sizeof(MachineState)) return "not a machine region of this size";
  // The bytes are copied into storage aligned as the state is.
  struct alignas(MachineState) Storage {
    unsigned char bytes[sizeof(MachineState)];
  };
  auto storage = std::make_unique<Storage>();
  std::memcpy(storage->bytes, bytes, size);
  return validate_region(*std::launder(reinterpret_cast<const MachineState*>(storage->bytes)));
}

MachineRegion MachineRegion::create() {
  const int fd = host::memory_file("tr5-machine");
  if (fd < 0) refuse(why_errno("cannot make the machine's memory"));
  // Allocated, not only sized: a full memory is an error now, not a SIGBUS
  // when some page is first touched.
  if (const int err = ::posix_fallocate(fd, 0, sizeof(MachineState))) {
    ::close(fd);
    // posix_fallocate returns its error instead of setting errno, so the text is made from err and
    // not by why_errno.
    refuse("cannot allocate the machine's memory (" + std::to_string(sizeof(MachineState)) +
           " bytes): " + std::strerror(err));
  }
  // No program of the cycle can cut the region under the others.
  if (::fcntl(fd, F_ADD_SEALS, kSizeSeals | F_SEAL_SEAL) != 0) {
    // The reason is taken before close, which may itself change errno.
    const std::string why = why_errno("cannot seal the machine's memory");
    ::close(fd);
    refuse(why);
  }
  void* map = ::mmap(nullptr, sizeof(MachineState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    const std::string why = why_errno("cannot map the machine's memory");
    ::close(fd);
    refuse(why);
  }
  // The region takes over both the mapping and the descriptor, and its destructor releases them.
  return MachineRegion(map, fd);
}

MachineRegion MachineRegion::attach(int fd) {
  struct stat st{};
  if (::fstat(fd, &st) != 0) refuse(why_errno("the machine region (descriptor " + std::to_string(fd) + ")"));
  const int seals = ::fcntl(fd, F_GET_SEALS);
  // A descriptor that does not support seals gives -1 here. The size is compared before mapping,
  // because touching a page beyond the end of the file would raise SIGBUS.
  if (!S_ISREG(st.st_mode) || seals < 0 || (static_cast<unsigned>(seals) & kSizeSeals) != kSizeSeals ||
      static_cast<std::size_t>(st.st_size) != sizeof(MachineState))
    refuse("descriptor " + std::to_string(fd) + " is not a machine region");
  void* map = ::mmap(nullptr, sizeof(MachineState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) refuse(why_errno("cannot map the machine region"));
  // The mapping is wrapped at once, so that a refusal below unmaps it as the exception unwinds.
  // The -1 leaves the caller's descriptor with the caller.
  MachineRegion region(map, -1);
  const MachineState& s = region.state();
  if (const std::string why = validate_region(s); !why.empty()) refuse("the machine region is damaged: " + why);
  // Copied once, so that all the tests below judge the same value even if the shared memory
  // changes.
  const pid_t owner = s.owner;
  // A process may attach to its own region; it must not then be tied to its parent's life.
  if (owner == host::process_id()) return region;
  // The program lives as long as the tr5 that shows it: the kernel ends it
  // when its parent goes, so it is never left running alone. The parent is
  // looked at again after, in case it went meanwhile.
  if (owner > 1 && owner == ::getppid()) host::end_with_parent();
  // If the parent died before the death signal was set, no signal will come; getppid then names
  // another process, and the program refuses here. An owner of 1 or less is not accepted as a
  // parent.
  if (owner <= 1 || owner != ::getppid()) {
    const bool alive = owner > 1 && host::process_alive(owner);
    refuse("the machine region's owner, process " + std::to_string(owner) +
           (alive ? ", did not start this program" : ", is gone"));
  }
  return region;
}

// Must run in the process that will start the programs, since attach compares this number with
// their parent's.
void MachineRegion::own() { state().owner = static_cast<std::int32_t>(host::process_id()); }

// The source is left with null and -1, which the destructor skips, so nothing is released twice.
MachineRegion::MachineRegion(MachineRegion&& other) noexcept
    : map_(std::exchange(other.map_, nullptr)), fd_(std::exchange(other.fd_, -1)) {}

MachineRegion& MachineRegion::operator=(MachineRegion&& other) noexcept {
  if (this != &other) {
    this->~MachineRegion();
    map_ = std::exchange(other.map_, nullptr);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

MachineRegion::~MachineRegion() {
  if (map_) ::munmap(map_, sizeof(MachineState));
  if (fd_ >= 0) ::close(fd_);
}

// When a constructor throws, the destructor does not run, so each failure after the file is made
// closes it by hand.
HandedKeyScript::HandedKeyScript(const std::string& text) {
  fd_ = host::memory_file("tr5-keys");
  if (fd_ < 0) refuse(why_errno("cannot keep the key script"));
  // A write may take only part of the text, so it goes on from what is done.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string why = why_errno("cannot keep the key script");
      ::close(fd_);
      refuse(why);
    }
    done += static_cast<std::size_t>(n);
  }
  // Sealed only once the text is complete: from here on neither its bytes nor its size can change,
  // and no further seal can be added.
  if (::fcntl(fd_, F_ADD_SEALS, F_SEAL_WRITE | kSizeSeals | F_SEAL_SEAL) != 0) {
    const std::string why = why_errno("cannot seal the key script");
    ::close(fd_);
    refuse(why);
  }
}

HandedKeyScript::~HandedKeyScript() {
  if (fd_ >= 0) ::close(fd_);
}

std::string read_handed_key_script(int fd) {
  struct stat st{};
  const int seals = ::fcntl(fd, F_GET_SEALS);
  // Both the write and the size seals are required, so the text cannot change between this check
  // and the read. The size limit is applied before the string is allocated.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || seals < 0 ||
      (static_cast<unsigned>(seals) & (F_SEAL_WRITE | kSizeSeals)) != (F_SEAL_WRITE | kSizeSeals) ||
      static_cast<std::size_t>(st.st_size) > kLargestKeyScript)
    refuse("descriptor " + std::to_string(fd) + " is not a key script handed on by tr5");
  std::string text(static_cast<std::size_t>(st.st_size), '\0');
  for (std::size_t done = 0; done < text.size();) {
    // Reading by position ignores the file offset, which a shared descriptor still has at the end
    // of the text after writing.
    const ssize_t n = ::pread(fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) refuse(why_errno("cannot read the key script handed on by tr5"));
    done += static_cast<std::size_t>(n);
  }
  return text;
}

}  // namespace console
