#pragma once

#include <atomic>

namespace doveded {

// Our distortion: a lop-sided soft clipper (a speaker pushed past its travel) fed through a
// pre-gain, mixed with the clean signal. Parameters may change from any thread while the
// audio thread processes.
class Waveshaper {
  public:
    // Pre-gain in decibels before the shaper.
    void setPreGainDb(float db) { preGainDb_.store(db); }
    float preGainDb() const { return preGainDb_.load(); }
    // Wet share of the output, 0 (clean) to 1 (all distorted).
    void setMix(float mix);
    float mix() const { return mix_.load(); }

    // The shaper's curve for one sample (after the pre-gain).
    static float shape(float x);
    // Distorts the buffers in place; does nothing when the mix is zero.
    void process(int frames, float* left, float* right) const;

  private:
    std::atomic<float> preGainDb_{0.0f};
    std::atomic<float> mix_{0.0f};
};

}  // namespace doveded
