/*
 * Holds the kernels and FigureComputer to the counts of iterate_point, pixel by pixel and without
 * tolerance. The kernels are called directly, on whole figures and on short runs, after a check
 * that one window does reach overflow. The ComputerTest cases then read figures through
 * FigureComputer under several worker counts, from different first rows, with late chunks and
 * after dropped figures. Worker count and patience outlive a single computer, so the fixture
 * resets both after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include <vector>

#include "escape.h"
#include "figure_computer.h"
#include "kernel_windows.h"
#include "kernels.h"

namespace plotfrac {
namespace {

TEST(KernelsTest, WideWindowHasOverflowingPoints) {
  // Otherwise the wide window would not test the range handling.
  const FigureGrid& g = kWindows[2].grid;
  int overflowing = 0;
  for (int row = 1; row <= kFigureSize; ++row)
    for (int col = 1; col <= kFigureSize; ++col) {
      double zr = 0, zi = 0;
      for (int n = 0; n < 210; ++n) {
        const double t1 = zr * zr - zi * zi, t2 = zr * zi * 2;
        zr = t1 + pixel_re(g, row);
        zi = t2 + pixel_im(g, col);
        // This check has to come before the stop test: an infinite or NaN sum may also end the
        // loop there, and the point would go uncounted.
        if (!std::isfinite(t1 + t2)) {
          ++overflowing;
          break;
        }
        // The loop stops on the sum t1 + t2, not on the modulus, so a far point can go on: z = (0,
        // 6) gives -36 + 0, which is below 2. Such points keep squaring until they overflow.
        if (!(t1 + t2 < 2)) break;
      }
    }
  EXPECT_GT(overflowing, 10);
}

// The vector kernels with any number of chains in flight.
struct Chained {
  const char* name;
  // Asked about with kernel_supported before run is called, since the instructions may not exist
  // on this processor.
  Kernel kernel;
  void (*run)(int chains, const double* c_re, const double* c_im, int n, std::uint8_t* counts);
};

const Chained kChained[] = {
    {"avx512", Kernel::avx512, compute_counts_avx512},
    {"avx2", Kernel::avx2, compute_counts_avx2},
    {"vec128", Kernel::vec128, compute_counts_vec128},
};

TEST(KernelsTest, EveryKernelGivesTheCountsOfThePlainLoop) {
  for (const Window& w : kWindows) {
    const std::vector<int> want = reference_counts(w.grid, 1);
    std::vector<double> re, im;
    points_of(w.grid, re, im);
    const int n = static_cast<int>(re.size());
    for (Kernel k : {Kernel::scalar, Kernel::vec128, Kernel::avx2, Kernel::avx512}) {
      // A kernel the processor lacks is passed over silently, so a green result covers just the
      // kernels this machine can run.
      if (!kernel_supported(k)) continue;
      std::vector<std::uint8_t> got(n, 0);
      compute_counts(k, re.data(), im.data(), n, got.data());
      // mismatches compares int with byte, so a wanted count above 255 would show up as a mismatch
      // and not wrap to a match.
      EXPECT_EQ(mismatches(want, got.data()), 0) << w.name << " " << kernel_name(k);
    }
    for (const Chained& c : kChained) {
      if (!kernel_supported(c.kernel)) continue;
      for (int chains = 1; chains <= 4; ++chains) {
        std::vector<std::uint8_t> got(n, 0);
        c.run(chains, re.data(), im.data(), n, got.data());
        EXPECT_EQ(mismatches(want, got.data()), 0) << w.name << " " << c.name << " x" << chains;
      }
    }
  }
}

TEST(KernelsTest, ShortRunsFillEveryCount) {
  // Fewer points than lanes, and counts that are not a multiple of them.
  for (int n : {0, 1, 3, 7, 8, 9, 17, 31}) {
    const ShortRun run = short_run(n);
    for (const Chained& c : kChained) {
      if (!kernel_supported(c.kernel)) continue;
      for (int chains = 1; chains <= 4; ++chains) {
        // One element more than the run, all set to 99: the kernel may fill indexes 0 to n - 1,
        // and index n must still be 99 afterwards. For n = 0 this is the only real check, as there
        // are no counts to compare.
        std::vector<std::uint8_t> got(n + 1, 99);
        c.run(chains, run.re.data(), run.im.data(), n, got.data());
        EXPECT_EQ(mismatches(run.want, got.data()), 0) << n << " " << c.name << " x" << chains;
        EXPECT_EQ(got[n], 99) << "wrote past the end";
      }
    }
  }
}

class ComputerTest : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override {
    set_compute_workers(saved_);
    set_late_chunk_patience(std::chrono::milliseconds(1));
  }
  // Read when the fixture is constructed, before the test body changes the worker count.
  int saved_ = compute_workers();
};

TEST_P(ComputerTest, GivesEveryPixelInOrderFromAnyRow) {
  set_compute_workers(GetParam());
  for (const Window& w : kWindows) {
    for (int first_row : {1, 100, 195}) {
      const std::vector<int> want = reference_counts(w.grid, first_row);
      // Taken a pixel at a time and a row at a time (counts and colours), as plotting does.
      for (bool by_rows : {false, true}) {
        // Each way of reading gets its own computer, read from first_row upwards; i restarts at 0
        // because want also begins at first_row.
        FigureComputer computer(w.grid, first_row);
        int bad = 0, i = 0;
        for (int row = first_row; row <= kFigureSize; ++row) {
          const std::uint8_t* counts = by_rows ? computer.row_counts(row) : nullptr;
          const std::uint8_t* colours = by_rows ? computer.row_colours(row) : nullptr;
          for (int col = 1; col <= kFigureSize; ++col, ++i) {
            // Row pointers start at column 1, hence col - 1. Both pointers are used until the row
            // ends, so fetching the colours must not disturb the counts.
            bad += (by_rows ? counts[col - 1] : computer.count(col, row)) != want[i];
            if (by_rows) bad += colours[col - 1] != colour_of_count(want[i]);
          }
        }
        EXPECT_EQ(bad, 0) << w.name << " from row " << first_row << (by_rows ? " by rows" : "");
      }
    }
  }
}

// A chunk a worker is still computing is computed by the plotting thread
// too when it waits for none: the copy it reads gives the same counts.
TEST_P(ComputerTest, ChunksComputedTwiceGiveTheSameCounts) {
  set_compute_workers(GetParam());
  set_late_chunk_patience(std::chrono::nanoseconds(0));
  for (const Window& w : kWindows) {
    const std::vector<int> want = reference_counts(w.grid, 1);
    for (bool by_rows : {false, true}) {
      FigureComputer computer(w.grid, 1);
      int bad = 0, i = 0;
      for (int row = 1; row <= kFigureSize; ++row) {
        const std::uint8_t* counts = by_rows ? computer.row_counts(row) : nullptr;
        const std::uint8_t* colours = by_rows ? computer.row_colours(row) : nullptr;
        for (int col = 1; col <= kFigureSize; ++col, ++i) {
          bad += (by_rows ? counts[col - 1] : computer.count(col, row)) != want[i];
          if (by_rows) bad += colours[col - 1] != colour_of_count(want[i]);
        }
      }
      EXPECT_EQ(bad, 0) << w.name << (by_rows ? " by rows" : "");
    }
  }
}

TEST_P(ComputerTest, AbandonedFiguresLeaveTheNextOneRight) {
  set_compute_workers(GetParam());
  const FigureGrid& g = kWindows[1].grid;
  for (int i = 0; i < 20; ++i) {
    // Destroyed at the end of each pass after a single count from row 1, with nearly the whole
    // slow deep figure never asked for.
    FigureComputer dropped(g, 1);
    (void)dropped.count(1 + i, 1);
  }
  // A different window from the dropped ones, so a count left over from them would show as a
  // mismatch.
  const std::vector<int> want = reference_counts(kWindows[0].grid, 1);
  FigureComputer computer(kWindows[0].grid, 1);
  int bad = 0, i = 0;
  for (int row = 1; row <= kFigureSize; ++row)
    for (int col = 1; col <= kFigureSize; ++col) bad += computer.count(col, row) != want[i++];
  EXPECT_EQ(bad, 0);
}

// Every ComputerTest case runs once for each value; 0 is the case with no workers at all.
INSTANTIATE_TEST_SUITE_P(Workers, ComputerTest, ::testing::Values(0, 3, 14));

}  // namespace
}  // namespace plotfrac
