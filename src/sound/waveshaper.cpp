#include "sound/waveshaper.h"

#include <algorithm>
#include <cmath>

namespace doveded {

namespace {
// A single note of the synthesiser peaks at about a tenth of full scale: the knee sits well below
// that, so notes are driven hard into the curve, and the clipped wave comes out at about the
// level of a clean note. The offset makes the two halves of the wave clip unevenly, which adds
// the even harmonics of a torn cone.
constexpr float kKnee = 0.01f;
constexpr float kOffset = 0.003f;
constexpr float kLevel = 0.1f;
}  // namespace

void Waveshaper::setMix(float mix) {
    mix_.store(std::isfinite(mix) ? std::clamp(mix, 0.0f, 1.0f) : 0.0f);
}

float Waveshaper::shape(float x) {
    static const float rest = std::tanh(kOffset / kKnee);
    return kLevel * (std::tanh((x + kOffset) / kKnee) - rest);
}

void Waveshaper::process(int frames, float* left, float* right) const {
    const float mix = mix_.load();
    if (mix <= 0.0f) return;
    const float gain = std::pow(10.0f, preGainDb_.load() / 20.0f);
    for (float* channel : {left, right}) {
        if (!channel) continue;
        for (int i = 0; i < frames; ++i) {
            const float clean = channel[i];
            channel[i] = clean + mix * (shape(clean * gain) - clean);
        }
    }
}

}  // namespace doveded
