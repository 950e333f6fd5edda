// Vector kernels of the escape iteration. No vector idles while others still
// iterate: each takes a whole vector of neighbouring points as soon as its
// own are done.
// The file is built with -ffp-contract=off: a fused multiply-add would change
// the counts near the escape boundary.
#include "kernels.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>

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

// The AVX-512 kernel refills whole vectors of eight neighbouring points, as
// the AVX2 kernel below does (the range rule is explained there); the lane
// masks keep an escaped lane's t3 and count in the same instruction.
constexpr int kAvx512Check = 4;  // steps between looks for a finished vector
constexpr int kAvx512BlocksToLimit = (kMaxCount + kAvx512Check - 1) / kAvx512Check;

// Starts a vector on the run of eight points from `next`; lanes past n
// start done (t3 NaN), and at is -1 when there is no point left.
__attribute__((target("avx512f"))) inline void start_avx512_run(const double* c_re, const double* c_im, int n,
                                                                int& next, __m512d& zr, __m512d& zi, __m512d& t3,
                                                                __m512d& cr, __m512d& ci, __m512i& cnt,
                                                                __mmask8& active, int& at) {
  const int take = std::max(0, std::min(8, n - next));
  const __mmask8 m = static_cast<__mmask8>((1u << take) - 1);
  zr = zi = _mm512_setzero_pd();
  cnt = _mm512_setzero_si512();
  t3 = _mm512_mask_mov_pd(_mm512_set1_pd(__builtin_nan("")), m, _mm512_setzero_pd());
  cr = _mm512_maskz_loadu_pd(m, c_re + next);
  ci = _mm512_maskz_loadu_pd(m, c_im + next);
  active = m;
  at = take ? next : -1;
  next += take;
}

// The counts of a finished run from `at`: 210 for a lane still running (it
// reached the limit) or whose exit t3 is out of range (|t3| < inf holds
// exactly for a finite t3).
__attribute__((target("avx512f"))) inline void store_avx512_counts(__m512d t3, __m512i cnt, __mmask8 active, int at,
                                                                   int n, std::uint8_t* counts) {
  const __m512i limit = _mm512_set1_epi64(kMaxCount);
  const __mmask8 in_range = static_cast<__mmask8>(
      ~active & _mm512_cmp_pd_mask(_mm512_abs_pd(t3), _mm512_set1_pd(__builtin_inf()), _CMP_LT_OQ));
  const __m512i result = _mm512_mask_min_epi64(limit, in_range, cnt, limit);
  const int valid = std::min(8, n - at);
  _mm512_mask_cvtepi64_storeu_epi8(counts + at, static_cast<__mmask8>((1u << valid) - 1), result);
}

template <int K>
__attribute__((target("avx512f"))) void counts_avx512(const double* c_re, const double* c_im, int n,
                                                      std::uint8_t* counts) {
  const __m512d two = _mm512_set1_pd(2.0);
  const __m512i one = _mm512_set1_epi64(1);
  __m512d zr[K], zi[K], t3[K], cr[K], ci[K];
  __m512i cnt[K];      // steps each lane took
  __mmask8 active[K];  // lanes still running: t3 < 2, so a lane done (or without a point) stays done
  int at[K];           // first point of the vector's run; -1 once there is none
  int began[K];        // the block the run started in
  int next = 0;
  int block = 0;
  int live = 0;
  for (int j = 0; j < K; ++j) {
    start_avx512_run(c_re, c_im, n, next, zr[j], zi[j], t3[j], cr[j], ci[j], cnt[j], active[j], at[j]);
    began[j] = block;
    live += at[j] >= 0;
  }
  while (live > 0) {
    for (int step = 0; step < kAvx512Check; ++step) {
      for (int j = 0; j < K; ++j) {
        const __m512d t1 = _mm512_sub_pd(_mm512_mul_pd(zr[j], zr[j]), _mm512_mul_pd(zi[j], zi[j]));
        const __m512d p = _mm512_mul_pd(zr[j], zi[j]);
        const __m512d t2 = _mm512_add_pd(p, p);  // p * 2, exactly
        t3[j] = _mm512_mask_add_pd(t3[j], active[j], t1, t2);
        zr[j] = _mm512_add_pd(t1, cr[j]);
        zi[j] = _mm512_add_pd(t2, ci[j]);
        cnt[j] = _mm512_mask_add_epi64(cnt[j], active[j], cnt[j], one);
        active[j] = _mm512_cmp_pd_mask(t3[j], two, _CMP_LT_OQ);
      }
    }
    ++block;
    for (int j = 0; j < K; ++j) {
      if (at[j] < 0 || (active[j] && block - began[j] < kAvx512BlocksToLimit)) continue;
      store_avx512_counts(t3[j], cnt[j], active[j], at[j], n, counts);
      --live;
      start_avx512_run(c_re, c_im, n, next, zr[j], zi[j], t3[j], cr[j], ci[j], cnt[j], active[j], at[j]);
      began[j] = block;
      live += at[j] >= 0;
    }
  }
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
inline constexpr int kAvx512Chains = 4;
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
