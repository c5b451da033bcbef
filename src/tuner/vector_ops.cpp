#include "tuner/vector_ops.h"

// The correlation loop dominates the tuner's cost; on x86-64 an AVX2 copy of it is chosen at
// load time where the processor has it, with the baseline build as the fallback. Sanitizer
// builds keep one copy: their runtimes and load-time resolvers do not mix well.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && \
    !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
#define DOVEDED_TARGET_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define DOVEDED_TARGET_CLONES
#endif

namespace doveded::vec {

void convert(const std::int16_t* in, double* out, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) out[i] = in[i];
}

DOVEDED_TARGET_CLONES double dot(const double* a, const double* b, std::size_t n) {
    // Eight independent partial sums: the lanes of the vector registers.
    constexpr std::size_t kLanes = 8;
    double acc[kLanes] = {};
    std::size_t i = 0;
    for (; i + kLanes <= n; i += kLanes) {
        for (std::size_t l = 0; l < kLanes; ++l) acc[l] += a[i + l] * b[i + l];
    }
    double tail = 0.0;
    for (; i < n; ++i) tail += a[i] * b[i];
    return tail + ((acc[0] + acc[4]) + (acc[1] + acc[5])) + ((acc[2] + acc[6]) + (acc[3] + acc[7]));
}

void prefixSquares(const double* in, double* prefix, std::size_t n) {
    double sum = 0.0;
    prefix[0] = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += in[i] * in[i];
        prefix[i + 1] = sum;
    }
}

}  // namespace doveded::vec
