#include <gtest/gtest.h>

#include <cmath>

#include <vector>

#include "escape.h"
#include "figure_computer.h"
#include "kernels.h"
#include "zoom.h"

namespace plotfrac {
namespace {

struct Window {
  const char* name;
  FigureGrid grid;
};

const Window kWindows[] = {
    {"overview", {kOverviewOriginRe, kOverviewOriginIm, kOverviewStep, kOverviewStep}},
    {"deep", {-0.7436447860, 0.1318252536, 1e-9, 1e-9}},
    {"wide", {-6, -6, 12.0 / 195, 12.0 / 195}},
};

std::vector<int> reference_counts(const FigureGrid& g, int first_row) {
  std::vector<int> out;
  for (int row = first_row; row <= kFigureSize; ++row)
    for (int col = 1; col <= kFigureSize; ++col) out.push_back(iterate_point(pixel_re(g, row), pixel_im(g, col)));
  return out;
}

void points_of(const FigureGrid& g, std::vector<double>& re, std::vector<double>& im) {
  for (int row = 1; row <= kFigureSize; ++row)
    for (int col = 1; col <= kFigureSize; ++col) {
      re.push_back(pixel_re(g, row));
      im.push_back(pixel_im(g, col));
    }
}

int mismatches(const std::vector<int>& want, const std::uint8_t* got) {
  int bad = 0;
  for (std::size_t i = 0; i < want.size(); ++i) bad += want[i] != got[i];
  return bad;
}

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
        if (!std::isfinite(t1 + t2)) {
          ++overflowing;
          break;
        }
        if (!(t1 + t2 < 2)) break;
      }
    }
  EXPECT_GT(overflowing, 10);
}

TEST(KernelsTest, EveryKernelGivesTheCountsOfThePlainLoop) {
  for (const Window& w : kWindows) {
    const std::vector<int> want = reference_counts(w.grid, 1);
    std::vector<double> re, im;
    points_of(w.grid, re, im);
    const int n = static_cast<int>(re.size());
    for (Kernel k : {Kernel::scalar, Kernel::avx2, Kernel::avx512}) {
      if (!kernel_supported(k)) continue;
      std::vector<std::uint8_t> got(n, 0);
      compute_counts(k, re.data(), im.data(), n, got.data());
      EXPECT_EQ(mismatches(want, got.data()), 0) << w.name << " " << kernel_name(k);
    }
    for (int chains = 1; chains <= 4; ++chains) {
      std::vector<std::uint8_t> got(n, 0);
      if (kernel_supported(Kernel::avx512)) {
        compute_counts_avx512(chains, re.data(), im.data(), n, got.data());
        EXPECT_EQ(mismatches(want, got.data()), 0) << w.name << " avx512 x" << chains;
      }
      if (kernel_supported(Kernel::avx2)) {
        compute_counts_avx2(chains, re.data(), im.data(), n, got.data());
        EXPECT_EQ(mismatches(want, got.data()), 0) << w.name << " avx2 x" << chains;
      }
    }
  }
}

TEST(KernelsTest, ShortRunsFillEveryCount) {
  // Fewer points than lanes, and counts that are not a multiple of them.
  for (int n : {0, 1, 3, 7, 8, 9, 17, 31}) {
    std::vector<double> re(n), im(n);
    std::vector<int> want(n);
    for (int i = 0; i < n; ++i) {
      re[i] = -1.5 + 0.07 * i;
      im[i] = 0.3 - 0.05 * i;
      want[i] = iterate_point(re[i], im[i]);
    }
    for (int chains = 1; chains <= 4; ++chains) {
      std::vector<std::uint8_t> got(n + 1, 99);
      if (kernel_supported(Kernel::avx512)) {
        compute_counts_avx512(chains, re.data(), im.data(), n, got.data());
        EXPECT_EQ(mismatches(want, got.data()), 0) << n << " avx512 x" << chains;
        EXPECT_EQ(got[n], 99) << "wrote past the end";
      }
      std::fill(got.begin(), got.end(), 99);
      if (kernel_supported(Kernel::avx2)) {
        compute_counts_avx2(chains, re.data(), im.data(), n, got.data());
        EXPECT_EQ(mismatches(want, got.data()), 0) << n << " avx2 x" << chains;
        EXPECT_EQ(got[n], 99) << "wrote past the end";
      }
    }
  }
}

class ComputerTest : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { set_compute_workers(saved_); }
  int saved_ = compute_workers();
};

TEST_P(ComputerTest, GivesEveryPixelInOrderFromAnyRow) {
  set_compute_workers(GetParam());
  for (const Window& w : kWindows) {
    for (int first_row : {1, 100, 195}) {
      const std::vector<int> want = reference_counts(w.grid, first_row);
      // Taken a pixel at a time and a row at a time, as plotting does.
      for (bool by_rows : {false, true}) {
        FigureComputer computer(w.grid, first_row);
        int bad = 0, i = 0;
        for (int row = first_row; row <= kFigureSize; ++row) {
          const std::uint8_t* counts = by_rows ? computer.row_counts(row) : nullptr;
          for (int col = 1; col <= kFigureSize; ++col, ++i)
            bad += (by_rows ? counts[col - 1] : computer.count(col, row)) != want[i];
        }
        EXPECT_EQ(bad, 0) << w.name << " from row " << first_row << (by_rows ? " by rows" : "");
      }
    }
  }
}

TEST_P(ComputerTest, AbandonedFiguresLeaveTheNextOneRight) {
  set_compute_workers(GetParam());
  const FigureGrid& g = kWindows[1].grid;
  for (int i = 0; i < 20; ++i) {
    FigureComputer dropped(g, 1);
    (void)dropped.count(1 + i, 1);
  }
  const std::vector<int> want = reference_counts(kWindows[0].grid, 1);
  FigureComputer computer(kWindows[0].grid, 1);
  int bad = 0, i = 0;
  for (int row = 1; row <= kFigureSize; ++row)
    for (int col = 1; col <= kFigureSize; ++col) bad += computer.count(col, row) != want[i++];
  EXPECT_EQ(bad, 0);
}

INSTANTIATE_TEST_SUITE_P(Workers, ComputerTest, ::testing::Values(0, 3, 14));

}  // namespace
}  // namespace plotfrac
