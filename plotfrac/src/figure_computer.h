#pragma once
// Computes the escape counts of a figure ahead of the plotting, in pixel
// order, on the calling thread and on worker threads that live as long as
// the program. Plotting takes the counts one by one; what a stop leaves
// unused is thrown away.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace plotfrac {

// The plane a figure shows: pixel (column PX, row PY) stands for
// c = (origin_re + PY * step_re) + i (origin_im + PX * step_im).
struct FigureGrid {
  double origin_re = 0;
  double origin_im = 0;
  double step_re = 0;
  double step_im = 0;
};

// The point of a pixel, computed the one way every path uses.
inline double pixel_re(const FigureGrid& g, int row) { return g.origin_re + row * g.step_re; }
inline double pixel_im(const FigureGrid& g, int column) { return g.origin_im + column * g.step_im; }

// Worker threads a figure may use besides the plotting thread; 0 computes
// everything on the plotting thread. The default is one less than the
// processors of the host. The threads are started at the first figure that
// uses them and kept for the rest of the program.
void set_compute_workers(int workers);
int compute_workers();

// The longest the plotting thread waits for a chunk a worker is computing
// before it computes the chunk itself too (at most the time its own first
// chunk took); tests set none to see that copy used.
void set_late_chunk_patience(std::chrono::nanoseconds longest);

struct ComputeJob;

class FigureComputer {
 public:
  // Starts computing the rows from `first_row` to 195, every row from column 1.
  FigureComputer(const FigureGrid& grid, int first_row);
  ~FigureComputer();  // abandons what is not yet computed
  FigureComputer(const FigureComputer&) = delete;
  FigureComputer& operator=(const FigureComputer&) = delete;

  // The escape count of a pixel of the rows being computed; waits for it
  // (or computes it) when it is not ready yet.
  int count(int column, int row) {
    const int p = (row - first_row_) * 195 + (column - 1);
    if (p >= ready_end_) wait_ready(p);
    return p >= own_begin_ && p < own_end_ ? own_[p - own_begin_] : counts_[p];
  }

  // The counts of a whole row, column 1 first; waits for the row (or
  // computes it) when it is not ready yet.
  const std::uint8_t* row_counts(int row) { return row_of(row, 0); }
  // The colours of a whole row (colour_of_count of its counts), likewise:
  // computed with the counts, off the plotting thread when workers help.
  const std::uint8_t* row_colours(int row) { return row_of(row, 1); }

 private:
  // Row `row` of the counts (part 0) or of the colours (part 1).
  const std::uint8_t* row_of(int row, int part) {
    const int begin = (row - first_row_) * 195;
    if (begin + 195 > ready_end_) wait_ready(begin + 194);
    const std::uint8_t* all = counts_ + part * pixels_;
    // The next row, written by another core, is fetched while this one is drawn.
    if (begin + 2 * 195 <= ready_end_)
      for (int i = 195; i < 2 * 195; i += 64) __builtin_prefetch(all + begin + i);
    if (begin >= own_begin_ && begin < own_end_) return own_.data() + part * own_part_ + (begin - own_begin_);
    return all + begin;
  }
  void wait_ready(int pixel);
  std::shared_ptr<ComputeJob> job_;
  const std::uint8_t* counts_ = nullptr;  // the counts of every pixel, then their colours
  int pixels_ = 0;
  int first_row_ = 1;
  int ready_end_ = 0;  // pixels [0, ready_end_) known computed
  // A chunk a worker was late with, computed here too: pixels [own_begin_,
  // own_end_), their counts and from own_part_ on their colours.
  std::vector<std::uint8_t> own_;
  int own_part_ = 0;
  int own_begin_ = 0;
  int own_end_ = 0;
  // How long a late chunk is waited for: the time the first chunk took here.
  std::chrono::nanoseconds patience_ = std::chrono::microseconds(20);
  bool first_chunk_ = true;
};

// The counts of the rows from `first_row` to 195 computed on this thread,
// for tools and tests: counts[(row - first_row) * 195 + column - 1].
void compute_figure_counts(const FigureGrid& grid, int first_row, std::uint8_t* counts);

}  // namespace plotfrac
