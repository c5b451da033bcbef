/*
 * Computes a window's autocorrelation with two forward real FFTs. The constructor builds every
 * table for one fixed length n: twiddles for a radix-2 complex transform of length m = n/2, split
 * factors that turn that transform into the spectrum of a real sequence of length n, and the
 * bit-reversal permutation. compute zero-pads the window, transforms it, forms the power spectrum
 * mirrored to full length, transforms that, then scales and rounds the real parts. The working
 * arrays are members, so each call overwrites them.
 */
#include "tuner/autocorrelation_fft.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <utility>

namespace doveded {

AutocorrelationFft::AutocorrelationFft(std::size_t length) : n_(length), m_(length / 2) {
    // length & (length − 1) clears the lowest set bit and is zero only for powers of two. Length 8
    // gives m = 4 and two twiddles.
    if (length < 8 || (length & (length - 1)) != 0)
        throw std::invalid_argument("transform length must be a power of two of at least 8");
    // Twiddles from the library's sine and cosine, each to the last bit: a recurrence would
    // let errors grow along the table.
    twiddleRe_.resize(m_ / 2);
    twiddleIm_.resize(m_ / 2);
    for (std::size_t j = 0; j < m_ / 2; ++j) {
        const double angle =
            2.0 * std::numbers::pi * static_cast<double>(j) / static_cast<double>(m_);
        twiddleRe_[j] = std::cos(angle);
        twiddleIm_[j] = -std::sin(angle);
    }
    splitRe_.resize(m_ + 1);
    splitIm_.resize(m_ + 1);
    for (std::size_t k = 0; k <= m_; ++k) {
        const double angle =
            2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n_);
        splitRe_[k] = std::cos(angle);
        splitIm_[k] = -std::sin(angle);
    }
    bitReverse_.resize(m_);
    std::size_t bits = 0;
    while ((std::size_t{1} << bits) < m_) ++bits;
    for (std::size_t i = 0; i < m_; ++i) {
        std::size_t r = 0;
        for (std::size_t b = 0; b < bits; ++b)
            if (i & (std::size_t{1} << b)) r |= std::size_t{1} << (bits - 1 - b);
        bitReverse_[i] = r;
    }
    zRe_.resize(m_);
    zIm_.resize(m_);
    spectrumRe_.resize(m_ + 1);
    spectrumIm_.resize(m_ + 1);
    power_.resize(n_);
}

void AutocorrelationFft::complexFft(double* re, double* im) const {
    for (std::size_t i = 0; i < m_; ++i) {
        const std::size_t r = bitReverse_[i];
        // Swapping only when r > i exchanges each pair once instead of twice.
        if (r > i) {
            std::swap(re[i], re[r]);
            std::swap(im[i], im[r]);
        }
    }
    for (std::size_t half = 1; half < m_; half *= 2) {
        // Each stage combines spans of 2·half and needs the roots e^(−2πi·j/(2·half)), which are
        // every stride-th entry of the table.
        const std::size_t stride = m_ / (2 * half);
        for (std::size_t start = 0; start < m_; start += 2 * half) {
            for (std::size_t j = 0; j < half; ++j) {
                const double wr = twiddleRe_[j * stride];
                const double wi = twiddleIm_[j * stride];
                const std::size_t a = start + j;
                const std::size_t b = a + half;
                const double tr = re[b] * wr - im[b] * wi;
                const double ti = re[b] * wi + im[b] * wr;
                re[b] = re[a] - tr;
                im[b] = im[a] - ti;
                re[a] += tr;
                im[a] += ti;
            }
        }
    }
}

void AutocorrelationFft::realForward(const double* x, double* outRe, double* outIm) {
    // The even samples as the real part and the odd ones as the imaginary part of a transform
    // half as long, then split into the spectrum of the whole.
    for (std::size_t k = 0; k < m_; ++k) {
        zRe_[k] = x[2 * k];
        zIm_[k] = x[2 * k + 1];
    }
    complexFft(zRe_.data(), zIm_.data());
    for (std::size_t k = 0; k <= m_; ++k) {
        // For k = m both indices wrap to 0, so the value at index m comes from Z[0].
        const std::size_t i = k % m_;
        const std::size_t j = (m_ - k) % m_;
        const double ar = zRe_[i], ai = zIm_[i];
        const double br = zRe_[j], bi = -zIm_[j];  // conj(Z[m − k])
        // E is the spectrum of the even samples and O that of the odd ones, both taken from Z[k]
        // and conj(Z[m − k]).
        const double er = 0.5 * (ar + br), ei = 0.5 * (ai + bi);
        // (a − b) / 2i
        const double orr = 0.5 * (ai - bi), oi = -0.5 * (ar - br);
        // X[k] = E[k] + e^(−2πik/n)·O[k], written out in real and imaginary parts.
        outRe[k] = er + splitRe_[k] * orr - splitIm_[k] * oi;
        outIm[k] = ei + splitRe_[k] * oi + splitIm_[k] * orr;
    }
}

void AutocorrelationFft::compute(const double* x, std::size_t count, double* out,
                                 std::size_t lags) {
    // With count + lags ≤ n, every product that wraps around for τ < lags lands on a padded zero,
    // so the circular result equals the linear sum.
    if (count + lags > n_) throw std::invalid_argument("window and lags exceed the transform");
    // The window, zero-padded so that no lag wraps around.
    for (std::size_t i = 0; i < count; ++i) power_[i] = x[i];
    for (std::size_t i = count; i < n_; ++i) power_[i] = 0.0;
    realForward(power_.data(), spectrumRe_.data(), spectrumIm_.data());
    // The power spectrum, even in k; its transform is n times the autocorrelation.
    for (std::size_t k = 0; k <= m_; ++k)
        power_[k] = spectrumRe_[k] * spectrumRe_[k] + spectrumIm_[k] * spectrumIm_[k];
    // Mirrors indices 1 to m − 1 into m + 1 to n − 1. Indices 0 and m are their own mirrors, and
    // the input values they replace have already been consumed.
    for (std::size_t k = 1; k < m_; ++k) power_[n_ - k] = power_[k];
    // The power spectrum is real and even, so its forward transform is n times the inverse
    // transform and is real; only the real parts are read.
    realForward(power_.data(), spectrumRe_.data(), spectrumIm_.data());
    const double scale = 1.0 / static_cast<double>(n_);
    for (std::size_t tau = 0; tau < lags; ++tau) out[tau] = std::round(spectrumRe_[tau] * scale);
}

}  // namespace doveded
