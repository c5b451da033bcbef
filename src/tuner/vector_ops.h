#pragma once

#include <cstddef>
#include <cstdint>

namespace doveded::vec {

// Plain loops over contiguous arrays, written so that the compiler vectorises them.

// out[i] = in[i] for i < n, converted to double (exact for 16-bit samples).
void convert(const std::int16_t* in, double* out, std::size_t n);

// Sum of a[i] * b[i] for i < n. For inputs that are whole numbers of at most 16 bits and
// n below 2^23 the result is exact whatever the order of summation, so the lanes may sum
// independently without changing the answer.
double dot(const double* a, const double* b, std::size_t n);

// prefix[0] = 0, prefix[i + 1] = prefix[i] + in[i]² for i < n (n + 1 entries written).
void prefixSquares(const double* in, double* prefix, std::size_t n);

}  // namespace doveded::vec
