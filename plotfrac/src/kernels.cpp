// Vector kernels of the escape iteration. No vector idles while others still
// iterate: each takes new points as soon as its own are done, a lane at a
// time (AVX-512) or a whole vector of neighbours at a time.
// The file is built with -ffp-contract=off: a fused multiply-add would change
// the counts near the escape boundary.
#include "kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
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
// target: SSE2 on x86-64, SIMD128 in WebAssembly (scalar code without it).
// As in the AVX2 kernel below, a vector iterates a run of neighbouring
// points and takes the next run once both are done; an escaped lane keeps
// only the t3 of its exit step, which decides the range rule.
using Vec2d = double __attribute__((vector_size(16)));
using Vec2m = std::int64_t __attribute__((vector_size(16)));  // lane masks, all ones or zero

// Whether any lane is set: one instruction where the target has one.
inline bool any_lane(Vec2m mask) {
#if defined(__wasm_simd128__)
  return __builtin_wasm_any_true_v128(reinterpret_cast<__attribute__((vector_size(16))) signed char&>(mask)) != 0;
#elif defined(PLOTFRAC_X86)
  return _mm_movemask_pd((__m128d)mask) != 0;
#else
  return (mask[0] | mask[1]) != 0;
#endif
}

constexpr int kVec128Check = 4;  // steps between looks for a finished vector
constexpr int kVec128BlocksToLimit = (kMaxCount + kVec128Check - 1) / kVec128Check;

template <int K>
void counts_vec128(const double* c_re, const double* c_im, int n, std::uint8_t* counts) {
  const Vec2d two = {2.0, 2.0};
  const double nan = __builtin_nan("");
  Vec2d zr[K], zi[K], t3[K], cr[K], ci[K];
  // Lanes still running (t3 < 2: a lane that is done, or never had a point
  // (t3 NaN), stays done); steps each lane took.
  Vec2m active[K], cnt[K];
  int at[K];     // first point of the vector's run; -1 once there is none
  int began[K];  // the block the run started in
  int next = 0;
  int block = 0;
  int live = 0;
  // Starts vector j on the next run (a lane past n starts done).
  auto start_run = [&](int j) {
    zr[j] = Vec2d{0, 0};
    zi[j] = Vec2d{0, 0};
    cnt[j] = Vec2m{0, 0};
    began[j] = block;
    if (next >= n) {
      at[j] = -1;
      cr[j] = ci[j] = Vec2d{0, 0};
      t3[j] = Vec2d{nan, nan};
      active[j] = Vec2m{0, 0};
      return;
    }
    at[j] = next;
    ++live;
    if (n - next >= 2) {
      cr[j] = Vec2d{c_re[next], c_re[next + 1]};
      ci[j] = Vec2d{c_im[next], c_im[next + 1]};
      t3[j] = Vec2d{0, 0};
      active[j] = Vec2m{-1, -1};
      next += 2;
    } else {
      cr[j] = Vec2d{c_re[next], 0};
      ci[j] = Vec2d{c_im[next], 0};
      t3[j] = Vec2d{0, nan};
      active[j] = Vec2m{-1, 0};
      next = n;
    }
  };
  for (int j = 0; j < K; ++j) start_run(j);
  while (live > 0) {
    for (int step = 0; step < kVec128Check; ++step) {
      for (int j = 0; j < K; ++j) {
        const Vec2d t1 = zr[j] * zr[j] - zi[j] * zi[j];
        const Vec2d p = zr[j] * zi[j];
        const Vec2d t2 = p + p;  // p * 2, exactly
        t3[j] = (Vec2d)(((Vec2m)(t1 + t2) & active[j]) | ((Vec2m)t3[j] & ~active[j]));
        zr[j] = t1 + cr[j];
        zi[j] = t2 + ci[j];
        cnt[j] -= active[j];
        active[j] = (Vec2m)(t3[j] < two);
      }
    }
    ++block;
    for (int j = 0; j < K; ++j) {
      if (at[j] < 0 || (any_lane(active[j]) && block - began[j] < kVec128BlocksToLimit)) continue;
      for (int lane = 0; lane < 2 && at[j] + lane < n; ++lane) {
        const bool in_range = !active[j][lane] && std::isfinite(t3[j][lane]);
        counts[at[j] + lane] = static_cast<std::uint8_t>(in_range ? std::min<std::int64_t>(cnt[j][lane], kMaxCount)
                                                                  : kMaxCount);
      }
      --live;
      start_run(j);
    }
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

// The AVX2 kernel refills whole vectors: each vector iterates a run of four
// neighbouring points, which mostly escape close together, and takes the next
// run once all four are done. Between refills nothing leaves the registers,
// and the lanes' counts are integers, off the multiplying ports.
// An escaped lane keeps only the t3 of its exit step, and its z runs on
// unused: the plain loop's range rule comes down to that t3. A value out of
// range at a running step makes t3 NaN or +inf at once, or -inf, after which
// z is out of range and the next t3 is NaN or inf; a z that overflows while
// t3 stays finite takes |c| >= 2^970, whose square already overflows at the
// second step.
constexpr int kAvx2Lanes = 4;
constexpr int kAvx2Check = 4;  // steps between looks for a finished vector
// A vector is done once no lane runs or it has taken the steps of the limit.
constexpr int kAvx2BlocksToLimit = (kMaxCount + kAvx2Check - 1) / kAvx2Check;

// |x| < inf holds exactly for finite x.
__attribute__((target("avx2"))) inline __m256d finite(__m256d x) {
  const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(INT64_MAX));
  return _mm256_cmp_pd(_mm256_and_pd(x, abs_mask), _mm256_set1_pd(__builtin_inf()), _CMP_LT_OQ);
}

// The counts of a finished run of points from `at`, as bytes: 210 for a lane
// still running (it reached the limit) or whose exit t3 is out of range.
__attribute__((target("avx2"))) inline void store_avx2_counts(__m256d t3, __m256i active, __m256i cnt, int at, int n,
                                                              std::uint8_t* counts) {
  const __m256i limit = _mm256_set1_epi64x(kMaxCount);
  const __m256i in_range = _mm256_castpd_si256(finite(t3));
  __m256i result = _mm256_blendv_epi8(limit, cnt, _mm256_andnot_si256(active, in_range));
  result = _mm256_blendv_epi8(result, limit, _mm256_cmpgt_epi64(result, limit));
  // The low byte of each 64-bit lane, four bytes in a row.
  const __m256i bytes = _mm256_shuffle_epi8(
      result, _mm256_setr_epi8(0, 8, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0, 8, -1, -1, -1, -1, -1,
                               -1, -1, -1, -1, -1, -1, -1, -1, -1));
  const std::uint32_t packed = static_cast<std::uint32_t>(_mm256_extract_epi16(bytes, 0)) |
                               static_cast<std::uint32_t>(_mm256_extract_epi16(bytes, 8)) << 16;
  const int valid = std::min(kAvx2Lanes, n - at);
  if (valid == kAvx2Lanes) {
    std::memcpy(counts + at, &packed, 4);
  } else {
    for (int lane = 0; lane < valid; ++lane) counts[at + lane] = static_cast<std::uint8_t>(packed >> (8 * lane));
  }
}

// Starts a vector on the run of points from `next`; lanes past n start done
// (t3 NaN), and at is -1 when there is no point left.
__attribute__((target("avx2"))) inline void start_avx2_run(const double* c_re, const double* c_im, int n, int& next,
                                                           __m256d& zr, __m256d& zi, __m256d& t3, __m256d& cr,
                                                           __m256d& ci, __m256i& active, __m256i& cnt, int& at) {
  zr = _mm256_setzero_pd();
  zi = _mm256_setzero_pd();
  cnt = _mm256_setzero_si256();
  if (next >= n) {
    at = -1;
    cr = _mm256_setzero_pd();
    ci = _mm256_setzero_pd();
    active = _mm256_setzero_si256();
    t3 = _mm256_set1_pd(__builtin_nan(""));
    return;
  }
  at = next;
  if (n - next >= kAvx2Lanes) {
    cr = _mm256_loadu_pd(c_re + next);
    ci = _mm256_loadu_pd(c_im + next);
    active = _mm256_set1_epi64x(-1);
    t3 = _mm256_setzero_pd();
    next += kAvx2Lanes;
  } else {
    active = _mm256_cmpgt_epi64(_mm256_set1_epi64x(n - next), _mm256_setr_epi64x(0, 1, 2, 3));
    cr = _mm256_maskload_pd(c_re + next, active);
    ci = _mm256_maskload_pd(c_im + next, active);
    t3 = _mm256_blendv_pd(_mm256_set1_pd(__builtin_nan("")), _mm256_setzero_pd(), _mm256_castsi256_pd(active));
    next = n;
  }
}

template <int K>
__attribute__((target("avx2"))) void counts_avx2(const double* c_re, const double* c_im, int n,
                                                 std::uint8_t* counts) {
  const __m256d two = _mm256_set1_pd(2.0);
  __m256d zr[K], zi[K], t3[K], cr[K], ci[K];
  // Lanes still running (all ones or zero; t3 < 2, so a lane that is done,
  // or never had a point (t3 NaN), stays done); steps each lane took.
  __m256i active[K], cnt[K];
  int at[K];     // first point of the vector's run; -1 once there is none
  int began[K];  // the block the run started in
  int next = 0;
  int block = 0;
  int live = 0;
  for (int j = 0; j < K; ++j) {
    start_avx2_run(c_re, c_im, n, next, zr[j], zi[j], t3[j], cr[j], ci[j], active[j], cnt[j], at[j]);
    began[j] = block;
    live += at[j] >= 0;
  }
  while (live > 0) {
    for (int step = 0; step < kAvx2Check; ++step) {
      for (int j = 0; j < K; ++j) {
        const __m256d run = _mm256_castsi256_pd(active[j]);
        const __m256d t1 = _mm256_sub_pd(_mm256_mul_pd(zr[j], zr[j]), _mm256_mul_pd(zi[j], zi[j]));
        const __m256d p = _mm256_mul_pd(zr[j], zi[j]);
        const __m256d t2 = _mm256_add_pd(p, p);  // p * 2, exactly
        t3[j] = _mm256_blendv_pd(t3[j], _mm256_add_pd(t1, t2), run);
        zr[j] = _mm256_add_pd(t1, cr[j]);
        zi[j] = _mm256_add_pd(t2, ci[j]);
        cnt[j] = _mm256_sub_epi64(cnt[j], active[j]);
        active[j] = _mm256_castpd_si256(_mm256_cmp_pd(t3[j], two, _CMP_LT_OQ));
      }
    }
    ++block;
    for (int j = 0; j < K; ++j) {
      if (at[j] < 0) continue;
      if (!_mm256_testz_si256(active[j], active[j]) && block - began[j] < kAvx2BlocksToLimit) continue;
      store_avx2_counts(t3[j], active[j], cnt[j], at[j], n, counts);
      --live;
      start_avx2_run(c_re, c_im, n, next, zr[j], zi[j], t3[j], cr[j], ci[j], active[j], cnt[j], at[j]);
      began[j] = block;
      live += at[j] >= 0;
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

namespace {
std::atomic<Kernel> g_widest{Kernel::avx512};
}  // namespace

void set_widest_kernel(Kernel kernel) { g_widest.store(kernel, std::memory_order_relaxed); }

Kernel best_kernel() {
  static const Kernel widest_here = kernel_supported(Kernel::avx512) ? Kernel::avx512
                                    : kernel_supported(Kernel::avx2)  ? Kernel::avx2
                                                                      : Kernel::vec128;
  return std::min(widest_here, g_widest.load(std::memory_order_relaxed));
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
inline constexpr int kAvx2Chains = 4;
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
