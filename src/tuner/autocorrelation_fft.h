#pragma once

#include <cstddef>
#include <vector>

namespace doveded {

// The autocorrelation m[τ] = Σ x[j]·x[j+τ] of a window of samples, for every lag at once, by
// way of the power spectrum: two real transforms instead of one inner product per lag, some
// ten times less work for the tuner's windows. For whole-number samples whose energy stays
// within exactLimit() the rounding error is far below one half, so rounding each result to the
// nearest whole number gives exactly what the inner products give.
//
// Not thread-safe: it reuses its working arrays.
class AutocorrelationFft {
  public:
    // A transform length: a power of two of at least 8.
    explicit AutocorrelationFft(std::size_t length);

    std::size_t length() const { return n_; }
    // Largest window energy (Σ x²) for which the rounded results are exact.
    static constexpr double exactLimit() { return 17592186044416.0; }  // 2^44

    // out[τ] for τ < lags, of the first count values of x (count + lags ≤ length()), each
    // rounded to the nearest whole number.
    void compute(const double* x, std::size_t count, double* out, std::size_t lags);

  private:
    void complexFft(double* re, double* im) const;
    // X[k] for k = 0 … n/2 of a real sequence of length n.
    void realForward(const double* x, double* outRe, double* outIm);

    std::size_t n_;
    std::size_t m_;                              // n / 2, the length of the complex transform
    std::vector<double> twiddleRe_, twiddleIm_;  // e^(-2πi·j/m), j < m / 2
    std::vector<double> splitRe_, splitIm_;      // e^(-2πi·k/n), k ≤ m
    std::vector<std::size_t> bitReverse_;
    std::vector<double> zRe_, zIm_;
    std::vector<double> spectrumRe_, spectrumIm_;
    std::vector<double> power_;
};

}  // namespace doveded
