#include "figure_computer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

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

}  // namespace

struct ComputeJob {
  FigureGrid grid;
  int first_row = 1;
  int pixels = 0;
  int chunk_pixels = 0;
  int chunks = 0;
  int max_helpers = 0;
  std::vector<std::uint8_t> counts;
  std::unique_ptr<std::atomic<int>[]> ready;  // per chunk: 1 once computed
  std::atomic<int> next_chunk{0};
  std::atomic<int> helpers{0};
  std::atomic<bool> abandoned{false};
  // The plotting thread sleeps here when its next chunk is still being
  // computed. (std::atomic::wait lost wake-ups with this library and left
  // the plotting thread asleep on a chunk already done.)
  std::mutex done_mutex;
  std::condition_variable done;
  std::atomic<bool> waiting{false};

  // Claims and computes chunks until none is left; false when nothing was claimed.
  bool work(bool once) {
    bool did = false;
    for (;;) {
      if (abandoned.load(std::memory_order_relaxed)) return did;
      const int c = next_chunk.fetch_add(1, std::memory_order_relaxed);
      if (c >= chunks) return did;
      compute_chunk(c);
      did = true;
      if (once) return did;
    }
  }

  void compute_chunk(int c) {
    thread_local std::vector<double> re, im;
    const int begin = c * chunk_pixels;
    const int end = std::min(pixels, begin + chunk_pixels);
    re.resize(end - begin);
    im.resize(end - begin);
    // Chunks are whole rows.
    for (int p = begin; p < end; p += kColumns) {
      const double row_re = pixel_re(grid, first_row + p / kColumns);
      for (int col = 1; col <= kColumns; ++col) {
        re[p - begin + col - 1] = row_re;
        im[p - begin + col - 1] = pixel_im(grid, col);
      }
    }
    compute_counts(best_kernel(), re.data(), im.data(), end - begin, counts.data() + begin);
    // Both sequentially consistent: either the waiter sees the chunk done,
    // or this sees the waiter and wakes it under the lock.
    ready[c].store(1, std::memory_order_seq_cst);
    if (waiting.load(std::memory_order_seq_cst)) {
      std::lock_guard lock(done_mutex);
      done.notify_all();
    }
  }
};

namespace {

// Threads started once and kept: each figure is offered to them as a job.
class WorkerPool {
 public:
  static WorkerPool& instance() {
    static WorkerPool pool;
    return pool;
  }

  void offer(const std::shared_ptr<ComputeJob>& job) {
    ensure_started();
    {
      std::lock_guard lock(mutex_);
      job_ = job;
      ++generation_;
    }
    wake_.notify_all();
  }

  void withdraw(const std::shared_ptr<ComputeJob>& job) {
    std::lock_guard lock(mutex_);
    if (job_ == job) job_.reset();
  }

  ~WorkerPool() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      job_.reset();
    }
    wake_.notify_all();
    for (auto& t : threads_) t.join();
  }

 private:
  void ensure_started() {
    std::call_once(started_, [this] {
      const int n = default_workers();
      for (int i = 0; i < n; ++i) threads_.emplace_back([this] { loop(); });
    });
  }

  void loop() {
    unsigned long seen = 0;
    for (;;) {
      std::shared_ptr<ComputeJob> job;
      {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return quit_ || (generation_ != seen && job_); });
        if (quit_) return;
        seen = generation_;
        job = job_;
      }
      if (job->helpers.fetch_add(1, std::memory_order_relaxed) < job->max_helpers) job->work(false);
    }
  }

  std::once_flag started_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::shared_ptr<ComputeJob> job_;
  unsigned long generation_ = 0;
  bool quit_ = false;
};

}  // namespace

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
  // Alone, bigger chunks keep the vector lanes busy; with helpers, one row
  // each gets the first pixels out soonest.
  job.chunk_pixels = (job.max_helpers > 0 ? 1 : 8) * kColumns;
  job.chunks = (job.pixels + job.chunk_pixels - 1) / job.chunk_pixels;
  job.counts.assign(job.pixels, 0);
  job.ready = std::make_unique<std::atomic<int>[]>(std::max(1, job.chunks));
  counts_ = job.counts.data();
  if (job.max_helpers > 0 && job.chunks > 1) WorkerPool::instance().offer(job_);
}

FigureComputer::~FigureComputer() {
  job_->abandoned.store(true, std::memory_order_relaxed);
  if (job_->max_helpers > 0) WorkerPool::instance().withdraw(job_);
}

void FigureComputer::wait_ready(int pixel) {
  ComputeJob& job = *job_;
  const int c = pixel / job.chunk_pixels;
  for (;;) {
    if (job.ready[c].load(std::memory_order_acquire)) break;
    // Not claimed yet: compute it here. Claimed by a worker: wait for that
    // one rather than start a later chunk, so the drawing goes on as soon
    // as it is there.
    if (job.next_chunk.load(std::memory_order_relaxed) <= c && job.work(true)) continue;
    std::unique_lock lock(job.done_mutex);
    job.waiting.store(true, std::memory_order_seq_cst);
    job.done.wait(lock, [&] { return job.ready[c].load(std::memory_order_seq_cst) != 0; });
    job.waiting.store(false, std::memory_order_relaxed);
  }
  // Chunks complete in about claim order; take every ready one in a row.
  int end = c + 1;
  while (end < job.chunks && job.ready[end].load(std::memory_order_acquire)) ++end;
  ready_end_ = std::min(job.pixels, end * job.chunk_pixels);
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
