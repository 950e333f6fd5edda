#pragma once
// Escape counts of many points at once. Every kernel gives the counts of
// iterate_point, bit for bit; they differ only in speed.
#include <cstdint>
#include <string_view>

namespace plotfrac {

// vec128: two lanes written once in the compiler's vector extensions; it is
// SSE2 on x86-64 and SIMD128 in WebAssembly.
enum class Kernel { scalar, vec128, avx2, avx512 };

// The widest kernel this processor runs (decided once, at run time), or
// the one the benchmarks set as the widest to use.
Kernel best_kernel();
void set_widest_kernel(Kernel kernel);
bool kernel_supported(Kernel kernel);
std::string_view kernel_name(Kernel kernel);

// counts[i] = iterate_point(c_re[i], c_im[i]) for i < n.
void compute_counts(Kernel kernel, const double* c_re, const double* c_im, int n,
                    std::uint8_t* counts);

// Variants kept for the benchmarks: `chains` independent vectors in flight.
void compute_counts_avx512(int chains, const double* c_re, const double* c_im, int n,
                           std::uint8_t* counts);
void compute_counts_avx2(int chains, const double* c_re, const double* c_im, int n,
                         std::uint8_t* counts);
void compute_counts_vec128(int chains, const double* c_re, const double* c_im, int n,
                           std::uint8_t* counts);

}  // namespace plotfrac
