// Vector kernels of the escape iteration. Each lane takes the next point as
// soon as its own point is done, so no lane idles while others still iterate.
// The file is built with -ffp-contract=off: a fused multiply-add would change
// the counts near the escape boundary.
#include "kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "escape.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define PLOTFRAC_X86 1
#endif

#if defined(__GNUC__) && !defined(__clang__)
// At -O3 g++ 12 warns about the undefined vector its own AVX-512 headers
// start some intrinsics from.
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace plotfrac {

namespace {

void counts_scalar(const double* c_re, const double* c_im, int n, std::uint8_t* counts) {
  for (int i = 0; i < n; ++i) counts[i] = static_cast<std::uint8_t>(iterate_point(c_re[i], c_im[i]));
}

// Two lanes in the compiler's vector extensions, one source for every
// target: SSE2 on x86-64, SIMD128 in WebAssembly. A lane takes the next
// point as soon as its own is done, as in the other kernels. All lanes step
// together, so a lane's count is the steps taken since it started: no count
// is kept in the vectors, and the limit is the one step the next lane is due.
using Vec2d = double __attribute__((vector_size(16)));
using Vec2m = std::int64_t __attribute__((vector_size(16)));  // lane masks, all ones or zero

// Whether both lanes are set: one instruction where the target has one.
inline bool both_lanes(Vec2m mask) {
#if defined(__wasm_simd128__)
  return __builtin_wasm_all_true_i64x2(mask) != 0;
#elif defined(PLOTFRAC_X86)
  return _mm_movemask_pd((__m128d)mask) == 3;
#else
  return (mask[0] & mask[1]) != 0;
#endif
}

template <int K>
void counts_vec128(const double* c_re, const double* c_im, int n, std::uint8_t* counts) {
  const Vec2d two = {2.0, 2.0};
  constexpr std::int64_t kNever = INT64_MAX / 2;  // a dead lane's start: never due

  // The vectors are rebuilt whole from their lanes: a lane written in place
  // would keep them in memory.
  Vec2d zr[K], zi[K], cr[K], ci[K];
  std::int64_t began[K][2];
  int at[K][2];
  int next = 0;
  std::int64_t steps = 0;
  // Starts the next point in a lane of chain j (c = 0, which never escapes,
  // once there is none), and says whether there was one.
  auto start_lane = [&](int j, int lane, double* lcr, double* lci) {
    if (next < n) {
      lcr[lane] = c_re[next];
      lci[lane] = c_im[next];
      began[j][lane] = steps;
      at[j][lane] = next++;
      return true;
    }
    lcr[lane] = 0;
    lci[lane] = 0;
    began[j][lane] = kNever;
    at[j][lane] = -1;
    return false;
  };
  int live_lanes = 0;
  for (int j = 0; j < K; ++j) {
    double lcr[2], lci[2];
    for (int lane = 0; lane < 2; ++lane) live_lanes += start_lane(j, lane, lcr, lci);
    cr[j] = Vec2d{lcr[0], lcr[1]};
    ci[j] = Vec2d{lci[0], lci[1]};
    zr[j] = Vec2d{0, 0};
    zi[j] = Vec2d{0, 0};
  }
  auto next_due = [&] {
    std::int64_t due = kNever + kMaxCount;
    for (int j = 0; j < K; ++j)
      for (int lane = 0; lane < 2; ++lane) due = std::min(due, began[j][lane] + kMaxCount);
    return due;
  };
  std::int64_t due = next_due();

  while (live_lanes > 0) {
    Vec2d t3[K];
    Vec2m go[K];
    bool all_go = true;
    for (int j = 0; j < K; ++j) {
      const Vec2d t1 = zr[j] * zr[j] - zi[j] * zi[j];
      const Vec2d t2 = zr[j] * zi[j] * two;
      t3[j] = t1 + t2;
      zr[j] = t1 + cr[j];
      zi[j] = t2 + ci[j];
      go[j] = (Vec2m)(t3[j] < two);
      all_go &= both_lanes(go[j]);
    }
    ++steps;
    if (all_go && steps < due) continue;
    for (int j = 0; j < K; ++j) {
      double lzr[2] = {zr[j][0], zr[j][1]}, lzi[2] = {zi[j][0], zi[j][1]};
      double lcr[2] = {cr[j][0], cr[j][1]}, lci[2] = {ci[j][0], ci[j][1]};
      const double lt3[2] = {t3[j][0], t3[j][1]};
      const bool lgo[2] = {go[j][0] != 0, go[j][1] != 0};
      bool changed = false;
      for (int lane = 0; lane < 2; ++lane) {
        const std::int64_t taken = steps - began[j][lane];
        if (lgo[lane] && taken < kMaxCount) continue;
        const bool finite = std::isfinite(lt3[lane]) && std::isfinite(lzr[lane]) && std::isfinite(lzi[lane]);
        counts[at[j][lane]] = static_cast<std::uint8_t>(finite ? taken : kMaxCount);
        if (!start_lane(j, lane, lcr, lci)) --live_lanes;
        lzr[lane] = 0;
        lzi[lane] = 0;
        changed = true;
      }
      if (!changed) continue;
      zr[j] = Vec2d{lzr[0], lzr[1]};
      zi[j] = Vec2d{lzi[0], lzi[1]};
      cr[j] = Vec2d{lcr[0], lcr[1]};
      ci[j] = Vec2d{lci[0], lci[1]};
    }
    due = next_due();
  }
}

#ifdef PLOTFRAC_X86

// Only the exit step needs a range test: a value that overflowed keeps t3
// non-finite on every later step (or the count reaches 210 anyway).

// Lanes are checked for refilling only every kBlock iterations: a lane that
// escapes meanwhile stays frozen (masked updates keep its last z and t3), and
// a lane that reaches 210 may run on a little, since its result is 210 anyway.
constexpr int kBlock = 4;

template <int K>
__attribute__((target("avx512f"))) void counts_avx512(const double* c_re, const double* c_im, int n,
                                                      std::uint8_t* counts) {
  const __m512d two = _mm512_set1_pd(2.0);
  const __m512d zero = _mm512_setzero_pd();
  const __m512i one = _mm512_set1_epi64(1);
  const __m512i limit = _mm512_set1_epi64(kMaxCount);
  const __m512i iota = _mm512_set_epi64(7, 6, 5, 4, 3, 2, 1, 0);
  thread_local std::vector<std::int32_t> results;
  if (results.size() < static_cast<std::size_t>(n)) results.resize(n);
  std::int32_t* out = results.data();

  __m512d zr[K], zi[K], cr[K], ci[K], t3[K];
  __m512i cnt[K], idx[K];
  __mmask8 live[K], active[K];
  int next = 0;
  for (int j = 0; j < K; ++j) {
    const int take = std::max(0, std::min(8, n - next));
    const __mmask8 m = static_cast<__mmask8>((1u << take) - 1);
    cr[j] = _mm512_maskz_expandloadu_pd(m, c_re + next);
    ci[j] = _mm512_maskz_expandloadu_pd(m, c_im + next);
    idx[j] = _mm512_add_epi64(iota, _mm512_set1_epi64(next));
    zr[j] = zero;
    zi[j] = zero;
    t3[j] = zero;
    cnt[j] = one;
    live[j] = m;
    active[j] = m;
    next += take;
  }

  for (;;) {
    for (int step = 0; step < kBlock; ++step) {
      for (int j = 0; j < K; ++j) {
        const __m512d t1 = _mm512_sub_pd(_mm512_mul_pd(zr[j], zr[j]), _mm512_mul_pd(zi[j], zi[j]));
        const __m512d p = _mm512_mul_pd(zr[j], zi[j]);
        const __m512d t2 = _mm512_add_pd(p, p);  // p * 2, exactly
        t3[j] = _mm512_mask_add_pd(t3[j], active[j], t1, t2);
        zr[j] = _mm512_mask_add_pd(zr[j], active[j], t1, cr[j]);
        zi[j] = _mm512_mask_add_pd(zi[j], active[j], t2, ci[j]);
        cnt[j] = _mm512_mask_add_epi64(cnt[j], active[j], cnt[j], one);
        active[j] = _mm512_mask_cmp_pd_mask(active[j], t3[j], two, _CMP_LT_OQ);
      }
    }
    // cnt is one ahead of the steps taken; a lane past 210 steps stops here.
    unsigned any_live = 0;
    for (int j = 0; j < K; ++j) {
      active[j] = static_cast<__mmask8>(active[j] & _mm512_cmple_epi64_mask(cnt[j], limit));
      any_live |= live[j];
    }
    if (!any_live) break;
    for (int j = 0; j < K; ++j) {
      const __mmask8 d = static_cast<__mmask8>(live[j] & ~active[j]);
      if (!d) continue;
      // x - x is 0 exactly when x is finite.
      const __mmask8 finite =
          _mm512_cmp_pd_mask(_mm512_sub_pd(t3[j], t3[j]), zero, _CMP_EQ_OQ) &
          _mm512_cmp_pd_mask(_mm512_sub_pd(zr[j], zr[j]), zero, _CMP_EQ_OQ) &
          _mm512_cmp_pd_mask(_mm512_sub_pd(zi[j], zi[j]), zero, _CMP_EQ_OQ);
      __m512i result = _mm512_min_epi64(_mm512_sub_epi64(cnt[j], one), limit);
      result = _mm512_mask_mov_epi64(result, static_cast<__mmask8>(~finite), limit);
      _mm512_mask_i64scatter_epi32(out, d, idx[j], _mm512_cvtepi64_epi32(result), 4);
      // Refill the finished lanes, in lane order, with the next points.
      unsigned refill = d;
      const int avail = n - next;
      while (__builtin_popcount(refill) > avail) refill &= ~(1u << (31 - __builtin_clz(refill)));
      const __mmask8 r = static_cast<__mmask8>(refill);
      const __mmask8 dead = static_cast<__mmask8>(d & ~refill);
      cr[j] = _mm512_mask_expandloadu_pd(cr[j], r, c_re + next);
      ci[j] = _mm512_mask_expandloadu_pd(ci[j], r, c_im + next);
      idx[j] = _mm512_mask_expand_epi64(idx[j], r, _mm512_add_epi64(iota, _mm512_set1_epi64(next)));
      next += __builtin_popcount(refill);
      zr[j] = _mm512_mask_mov_pd(zr[j], d, zero);
      zi[j] = _mm512_mask_mov_pd(zi[j], d, zero);
      t3[j] = _mm512_mask_mov_pd(t3[j], d, zero);
      cnt[j] = _mm512_mask_mov_epi64(cnt[j], d, one);
      live[j] = static_cast<__mmask8>(live[j] & ~dead);
      active[j] = static_cast<__mmask8>(active[j] | r);
    }
  }
  for (int i = 0; i < n; ++i) counts[i] = static_cast<std::uint8_t>(out[i]);
}

template <int K>
__attribute__((target("avx2"))) void counts_avx2(const double* c_re, const double* c_im, int n,
                                                 std::uint8_t* counts) {
  const __m256d two = _mm256_set1_pd(2.0);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d one = _mm256_set1_pd(1.0);
  const __m256d limit = _mm256_set1_pd(kMaxCount);

  __m256d zr[K], zi[K], cr[K], ci[K], cnt[K];
  int at[K][4];
  int next = 0;
  auto start_lane = [&](double* lanes_cr, double* lanes_ci, double* lanes_cnt, int* lane_at, int lane) {
    if (next < n) {
      lanes_cr[lane] = c_re[next];
      lanes_ci[lane] = c_im[next];
      lanes_cnt[lane] = 1;
      lane_at[lane] = next++;
    } else {
      // A dead lane iterates c = 0 with a count that never reaches the limit.
      lanes_cr[lane] = 0;
      lanes_ci[lane] = 0;
      lanes_cnt[lane] = -1e9;
      lane_at[lane] = -1;
    }
  };
  for (int j = 0; j < K; ++j) {
    alignas(32) double lcr[4], lci[4], lcnt[4];
    for (int lane = 0; lane < 4; ++lane) start_lane(lcr, lci, lcnt, at[j], lane);
    cr[j] = _mm256_load_pd(lcr);
    ci[j] = _mm256_load_pd(lci);
    cnt[j] = _mm256_load_pd(lcnt);
    zr[j] = zero;
    zi[j] = zero;
  }
  int live_lanes = 0;
  for (int j = 0; j < K; ++j)
    for (int lane = 0; lane < 4; ++lane) live_lanes += at[j][lane] >= 0;

  while (live_lanes > 0) {
    __m256d t3[K];
    int done[K];
    int any_done = 0;
    for (int j = 0; j < K; ++j) {
      const __m256d t1 = _mm256_sub_pd(_mm256_mul_pd(zr[j], zr[j]), _mm256_mul_pd(zi[j], zi[j]));
      const __m256d t2 = _mm256_mul_pd(_mm256_mul_pd(zr[j], zi[j]), two);
      t3[j] = _mm256_add_pd(t1, t2);
      zr[j] = _mm256_add_pd(t1, cr[j]);
      zi[j] = _mm256_add_pd(t2, ci[j]);
      const __m256d go = _mm256_and_pd(_mm256_cmp_pd(cnt[j], limit, _CMP_LT_OQ),
                                       _mm256_cmp_pd(t3[j], two, _CMP_LT_OQ));
      cnt[j] = _mm256_add_pd(cnt[j], _mm256_and_pd(go, one));
      done[j] = ~_mm256_movemask_pd(go) & 0xF;
      any_done |= done[j];
    }
    if (!any_done) continue;
    for (int j = 0; j < K; ++j) {
      if (!done[j]) continue;
      alignas(32) double lzr[4], lzi[4], lt3[4], lcr[4], lci[4], lcnt[4];
      _mm256_store_pd(lzr, zr[j]);
      _mm256_store_pd(lzi, zi[j]);
      _mm256_store_pd(lt3, t3[j]);
      _mm256_store_pd(lcr, cr[j]);
      _mm256_store_pd(lci, ci[j]);
      _mm256_store_pd(lcnt, cnt[j]);
      for (int lane = 0; lane < 4; ++lane) {
        if (!(done[j] >> lane & 1)) continue;
        const bool finite = std::isfinite(lt3[lane]) && std::isfinite(lzr[lane]) && std::isfinite(lzi[lane]);
        counts[at[j][lane]] = static_cast<std::uint8_t>(finite ? static_cast<int>(lcnt[lane]) : kMaxCount);
        start_lane(lcr, lci, lcnt, at[j], lane);
        if (at[j][lane] < 0) --live_lanes;
        lzr[lane] = 0;
        lzi[lane] = 0;
      }
      zr[j] = _mm256_load_pd(lzr);
      zi[j] = _mm256_load_pd(lzi);
      cr[j] = _mm256_load_pd(lcr);
      ci[j] = _mm256_load_pd(lci);
      cnt[j] = _mm256_load_pd(lcnt);
    }
  }
}

#endif

}  // namespace

bool kernel_supported(Kernel kernel) {
  switch (kernel) {
    case Kernel::scalar:
    case Kernel::vec128:
      return true;
#ifdef PLOTFRAC_X86
    case Kernel::avx2:
      return __builtin_cpu_supports("avx2");
    case Kernel::avx512:
      return __builtin_cpu_supports("avx512f");
#else
    default:
      return false;
#endif
  }
  return false;
}

Kernel best_kernel() {
  static const Kernel best = kernel_supported(Kernel::avx512) ? Kernel::avx512
                             : kernel_supported(Kernel::avx2) ? Kernel::avx2
                                                              : Kernel::vec128;
  return best;
}

std::string_view kernel_name(Kernel kernel) {
  switch (kernel) {
    case Kernel::scalar:
      return "scalar";
    case Kernel::vec128:
#if defined(__wasm_simd128__)
      return "simd128";
#elif defined(__x86_64__)
      return "sse2";
#else
      return "vec128";
#endif
    case Kernel::avx2:
      return "avx2";
    case Kernel::avx512:
      return "avx512";
  }
  return "?";
}

namespace {

using CountsFn = void (*)(const double*, const double*, int, std::uint8_t*);

// One kernel's forms for 1 to 4 chains in flight; any other number runs 4.
void run_with_chains(const CountsFn (&forms)[4], int chains, const double* c_re, const double* c_im, int n,
                     std::uint8_t* counts) {
  forms[chains >= 1 && chains <= 3 ? chains - 1 : 3](c_re, c_im, n, counts);
}

}  // namespace

void compute_counts_avx512(int chains, const double* c_re, const double* c_im, int n,
                           std::uint8_t* counts) {
#ifdef PLOTFRAC_X86
  static constexpr CountsFn forms[] = {counts_avx512<1>, counts_avx512<2>, counts_avx512<3>, counts_avx512<4>};
  run_with_chains(forms, chains, c_re, c_im, n, counts);
#else
  (void)chains;
  counts_scalar(c_re, c_im, n, counts);
#endif
}

void compute_counts_avx2(int chains, const double* c_re, const double* c_im, int n,
                         std::uint8_t* counts) {
#ifdef PLOTFRAC_X86
  static constexpr CountsFn forms[] = {counts_avx2<1>, counts_avx2<2>, counts_avx2<3>, counts_avx2<4>};
  run_with_chains(forms, chains, c_re, c_im, n, counts);
#else
  (void)chains;
  counts_scalar(c_re, c_im, n, counts);
#endif
}

void compute_counts_vec128(int chains, const double* c_re, const double* c_im, int n,
                           std::uint8_t* counts) {
  static constexpr CountsFn forms[] = {counts_vec128<1>, counts_vec128<2>, counts_vec128<3>, counts_vec128<4>};
  run_with_chains(forms, chains, c_re, c_im, n, counts);
}

// Chains in flight for the production kernels (the benchmarks compare them).
inline constexpr int kAvx512Chains = 3;
inline constexpr int kAvx2Chains = 3;
inline constexpr int kVec128Chains = 3;

void compute_counts(Kernel kernel, const double* c_re, const double* c_im, int n,
                    std::uint8_t* counts) {
  switch (kernel) {
    case Kernel::avx512:
      return compute_counts_avx512(kAvx512Chains, c_re, c_im, n, counts);
    case Kernel::avx2:
      return compute_counts_avx2(kAvx2Chains, c_re, c_im, n, counts);
    case Kernel::vec128:
      return compute_counts_vec128(kVec128Chains, c_re, c_im, n, counts);
    case Kernel::scalar:
      return counts_scalar(c_re, c_im, n, counts);
  }
}

}  // namespace plotfrac
