#include "figure_computer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "console/futex.h"
#include "escape.h"
#include "kernels.h"

namespace plotfrac {

namespace {

constexpr int kColumns = kFigureSize;

int default_workers() {
  const unsigned n = std::thread::hardware_concurrency();
  return n > 1 ? static_cast<int>(n) - 1 : 0;
}

std::atomic<int> g_workers{-1};
std::atomic<std::chrono::nanoseconds> g_patience{std::chrono::milliseconds(1)};

// Rows a chunk of a figure shared with workers.
constexpr int kHelpedChunkRows = 2;
// How long a worker looks for the next figure before it sleeps.
constexpr auto kStayAwake = std::chrono::microseconds(500);

inline void relax_cpu() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

}  // namespace

struct ComputeJob {
  FigureGrid grid;
  int first_row = 1;
  int pixels = 0;
  int chunk_pixels = 0;
  int chunks = 0;
  int max_helpers = 0;
  // Every pixel's count, then every pixel's colour; each chunk is read only
  // once computed, so the buffer starts unset: the workers start sooner.
  std::unique_ptr<std::uint8_t[]> counts;
  std::vector<double> chunk_im;  // the imaginary parts of a chunk's points
  std::unique_ptr<std::atomic<int>[]> ready;  // per chunk: 1 once computed
  std::atomic<int> next_chunk{0};
  std::atomic<int> helpers{0};
  std::atomic<bool> abandoned{false};

  // Claims and computes chunks until none is left; false when nothing was claimed.
  bool work(bool once) {
    bool did = false;
    for (;;) {
      if (abandoned.load(std::memory_order_relaxed)) return did;
      const int c = next_chunk.fetch_add(1, std::memory_order_relaxed);
      if (c >= chunks) return did;
      compute_chunk(c, counts.get() + c * chunk_pixels, counts.get() + pixels + c * chunk_pixels);
      ready[c].store(1, std::memory_order_release);
      did = true;
      if (once) return did;
    }
  }

  // True once chunk c is computed, looking for at most `patience`.
  bool look_again_until_ready(int c, std::chrono::nanoseconds patience) const {
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
      if (ready[c].load(std::memory_order_acquire)) return true;
      if (std::chrono::steady_clock::now() >= until) return false;
      for (int i = 0; i < 64; ++i) {
        if (ready[c].load(std::memory_order_acquire)) return true;
        relax_cpu();
      }
    }
  }

  int chunk_begin(int c) const { return c * chunk_pixels; }
  int chunk_end(int c) const { return std::min(pixels, (c + 1) * chunk_pixels); }

  // The counts of chunk c into out[0, its size), and their colours into
  // colours[0, its size). Chunks are whole rows, and
  // every row has the same imaginary parts: those of the first chunk's.
  void compute_chunk(int c, std::uint8_t* out, std::uint8_t* colours) const {
    thread_local std::vector<double> re;
    const int begin = chunk_begin(c);
    const int end = chunk_end(c);
    re.resize(end - begin);
    for (int p = begin; p < end; p += kColumns)
      std::fill_n(re.begin() + (p - begin), kColumns, pixel_re(grid, first_row + p / kColumns));
    compute_counts(best_kernel(), re.data(), chunk_im.data(), end - begin, out);
    colours_of_counts(out, end - begin, colours);
  }
};

namespace {

// Threads started once and kept: each figure is offered to them as a job.
// After a job they stay awake a short while, since a figure often follows
// another at once (a zoom, a continued figure); then they sleep on one
// counter. Waking a sleeping thread can cost a virtual machine ten
// microseconds and more, one thread after another, so the plotting thread
// wakes only the first, which wakes the others while the plotting thread
// goes on with the figure.
class WorkerPool {
 public:
  static WorkerPool& instance() {
    static WorkerPool pool;
    return pool;
  }

  void offer(const std::shared_ptr<ComputeJob>& job) {
    ensure_started();
    for (auto& slot : slots_) {
      std::lock_guard lock(slot.mutex);
      slot.job = job;
    }
    // Both sequentially consistent: either a worker going to sleep sees the
    // new generation, or this sees it asleep and wakes it.
    generation_.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers_.load(std::memory_order_seq_cst) > 0) console::futex_wake(generation_, 1);
  }

  void withdraw(const std::shared_ptr<ComputeJob>& job) {
    for (auto& slot : slots_) {
      std::lock_guard lock(slot.mutex);
      if (slot.job == job) slot.job.reset();
    }
  }

  ~WorkerPool() {
    quit_.store(true);
    for (auto& slot : slots_) {
      std::lock_guard lock(slot.mutex);
      slot.job.reset();
    }
    generation_.fetch_add(1, std::memory_order_seq_cst);
    console::futex_wake_all(generation_);
    for (auto& t : threads_) t.join();
  }

 private:
  // The job offered, one copy per worker: workers woken together would
  // otherwise queue on one lock, and a queued thread sleeps.
  struct alignas(64) Slot {
    std::mutex mutex;  // held only to copy the pointer
    std::shared_ptr<ComputeJob> job;
  };

  void ensure_started() {
    std::call_once(started_, [this] {
      const int n = default_workers();
      const std::uint32_t now = generation_.load();
      slots_ = std::vector<Slot>(n);
      for (int i = 0; i < n; ++i) threads_.emplace_back([this, now, i] { loop(now, slots_[i]); });
    });
  }

  // The next generation after `seen`: looked for during kStayAwake, then slept for.
  std::uint32_t next_generation(std::uint32_t seen) {
    const auto until = std::chrono::steady_clock::now() + kStayAwake;
    std::uint32_t generation;
    while ((generation = generation_.load(std::memory_order_acquire)) == seen) {
      for (int i = 0; i < 64 && generation_.load(std::memory_order_relaxed) == seen; ++i) relax_cpu();
      // A core shared with the plotting thread (a loaded machine) is let go.
      std::this_thread::yield();
      if (std::chrono::steady_clock::now() < until) continue;
      sleepers_.fetch_add(1, std::memory_order_seq_cst);
      while ((generation = generation_.load(std::memory_order_seq_cst)) == seen)
        console::futex_wait(generation_, seen, 3600);
      sleepers_.fetch_sub(1, std::memory_order_relaxed);
      console::futex_wake_all(generation_);  // the others, if still asleep
      break;
    }
    return generation;
  }

  void loop(std::uint32_t seen, Slot& slot) {
    for (;;) {
      seen = next_generation(seen);
      if (quit_.load()) return;
      std::shared_ptr<ComputeJob> job;
      {
        std::lock_guard lock(slot.mutex);
        job = slot.job;
      }
      if (job && job->helpers.fetch_add(1, std::memory_order_relaxed) < job->max_helpers) job->work(false);
    }
  }

  std::once_flag started_;
  std::vector<std::thread> threads_;
  std::vector<Slot> slots_;
  std::atomic<std::uint32_t> generation_{0};
  std::atomic<int> sleepers_{0};
  std::atomic<bool> quit_{false};
};

}  // namespace

void set_late_chunk_patience(std::chrono::nanoseconds longest) { g_patience.store(longest); }

void set_compute_workers(int workers) { g_workers.store(std::max(0, workers)); }

int compute_workers() {
  const int w = g_workers.load();
  return w < 0 ? default_workers() : w;
}

FigureComputer::FigureComputer(const FigureGrid& grid, int first_row)
    : job_(std::make_shared<ComputeJob>()), first_row_(first_row) {
  ComputeJob& job = *job_;
  job.grid = grid;
  job.first_row = first_row;
  job.pixels = std::max(0, kFigureSize - first_row + 1) * kColumns;
  job.max_helpers = compute_workers();
  // Chunks of several rows keep the vector lanes busy, which drain at a
  // chunk's end; with helpers, small enough that the cores share the figure.
  job.chunk_pixels = (job.max_helpers > 0 ? kHelpedChunkRows : 8) * kColumns;
  job.chunks = (job.pixels + job.chunk_pixels - 1) / job.chunk_pixels;
  job.counts.reset(new std::uint8_t[std::max(1, 2 * job.pixels)]);
  job.chunk_im.resize(job.chunk_pixels);
  for (int p = 0; p < job.chunk_pixels; ++p) job.chunk_im[p] = pixel_im(grid, 1 + p % kColumns);
  job.ready = std::make_unique<std::atomic<int>[]>(std::max(1, job.chunks));
  counts_ = job.counts.get();
  pixels_ = job.pixels;
  patience_ = std::min(patience_, g_patience.load());
  if (job.max_helpers > 0 && job.chunks > 1) WorkerPool::instance().offer(job_);
}

FigureComputer::~FigureComputer() {
  job_->abandoned.store(true, std::memory_order_relaxed);
  if (job_->max_helpers > 0) WorkerPool::instance().withdraw(job_);
}

void FigureComputer::wait_ready(int pixel) {
  ComputeJob& job = *job_;
  const int c = pixel / job.chunk_pixels;
  // Chunks nobody has claimed yet are computed here, this one or the next
  // one a worker would take: a thread put to sleep takes tens of
  // microseconds to wake on a virtual machine, longer than a chunk.
  while (!job.ready[c].load(std::memory_order_acquire)) {
    const auto start = std::chrono::steady_clock::now();
    if (!job.work(true)) break;
    if (first_chunk_) patience_ = std::min(g_patience.load(), std::chrono::nanoseconds(std::chrono::steady_clock::now() - start));
    first_chunk_ = false;
  }
  // Every chunk is claimed, and this one is being computed on another core:
  // looked for about as long as a chunk takes here, then computed here too,
  // so a worker that lost its core (a loaded machine) costs a chunk's time
  // at most.
  if (!job.ready[c].load(std::memory_order_acquire) && !job.look_again_until_ready(c, patience_)) {
    // Workers late once are likely late again: the machine is busy.
    patience_ /= 2;
    own_part_ = job.chunk_pixels;
    own_.resize(2 * job.chunk_pixels);
    job.compute_chunk(c, own_.data(), own_.data() + own_part_);
    own_begin_ = job.chunk_begin(c);
    own_end_ = ready_end_ = job.chunk_end(c);
    return;
  }
  // Chunks complete in about claim order; take every ready one in a row.
  int end = c + 1;
  while (end < job.chunks && job.ready[end].load(std::memory_order_acquire)) ++end;
  ready_end_ = job.chunk_end(end - 1);
}

void compute_figure_counts(const FigureGrid& grid, int first_row, std::uint8_t* counts) {
  const int pixels = std::max(0, kFigureSize - first_row + 1) * kColumns;
  std::vector<double> re(pixels), im(pixels);
  for (int p = 0; p < pixels; ++p) {
    re[p] = pixel_re(grid, first_row + p / kColumns);
    im[p] = pixel_im(grid, 1 + p % kColumns);
  }
  compute_counts(best_kernel(), re.data(), im.data(), pixels, counts);
}

}  // namespace plotfrac
