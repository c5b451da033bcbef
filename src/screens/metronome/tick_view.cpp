/*
 * Works out the colours, positions and lit state of the beat lights. setupTickTypes rebuilds the
 * row from the beat kinds and lays it out, and setWidth lays the same lights out again. setOn and
 * clear move the single lit light, and tap steps a light's kind on. A status outside the beat
 * kinds is treated as tick 1 both when coloured and when tapped, so the colour shown and the next
 * step always agree.
 */
#include "screens/metronome/tick_view.h"

#include "metronome/metronome_model.h"

namespace doveded {

namespace {
// Reference red, tick-1 green, tick-2 amber, silent grey.
constexpr LightColour kOn[] = {
    {0.90f, 0.16f, 0.14f, 1.0f},
    {0.20f, 0.78f, 0.30f, 1.0f},
    {0.98f, 0.70f, 0.10f, 1.0f},
    {0.55f, 0.55f, 0.58f, 1.0f},
};
}  // namespace

LightColour TickLight::onColour() const {
    // Indexing kOn with an unchecked status could read past the four-entry table, so any status
    // outside the kinds falls back to tick 1.
    const int kind =
        status >= beat_kind::kAccent && status <= beat_kind::kSilent ? status : beat_kind::kTick1;
    return kOn[kind];
}

LightColour TickLight::offColour() const {
    LightColour c = onColour();
    c.alpha = kOffAlpha;
    return c;
}

void TickView::setWidth(double width) {
    width_ = width;
    layout();
}

void TickView::layout() {
    const auto n = static_cast<double>(lights_.size());
    for (std::size_t i = 0; i < lights_.size(); ++i) {
        // The lights sit centred in n equal cells of the width less one light's size. For example,
        // width 460 with 4 lights gives cells of 108.75, so x runs 54.375, 163.125, 271.875,
        // 380.625. With no lights the loop body never runs, so nothing is divided by zero.
        lights_[i].x = (static_cast<double>(i) + 0.5) * ((width_ - TickLight::kSize) / n);
        lights_[i].y = 0.0;
    }
}

void TickView::setupTickTypes(const std::vector<int>& kinds,
                              const std::vector<std::string>& soundNames) {
    lights_.clear();
    lit_.reset();
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        TickLight light;
        light.itemNumber = static_cast<int>(i) + 1;
        light.status = kinds[i];
        light.soundNames = soundNames;
        lights_.push_back(std::move(light));
    }
    layout();
}

void TickView::setOn(int beatIndex) {
    if (beatIndex < 0 || static_cast<std::size_t>(beatIndex) >= lights_.size()) return;
    // The light lit before is put out only when it differs from the new one, so repeating the same
    // beat keeps it lit.
    if (lit_ && *lit_ != beatIndex) lights_[static_cast<std::size_t>(*lit_)].lit = false;
    lights_[static_cast<std::size_t>(beatIndex)].lit = true;
    lit_ = beatIndex;
}

void TickView::clear() {
    for (auto& l : lights_) l.lit = false;
    lit_.reset();
}

std::optional<int> TickView::tap(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= lights_.size()) return std::nullopt;
    TickLight& light = lights_[static_cast<std::size_t>(index)];
    // A status outside the kinds shows as tick 1, so it steps on from there.
    const int shown = light.status >= beat_kind::kAccent && light.status <= beat_kind::kSilent
                          ? light.status
                          : beat_kind::kTick1;
    // The modulo wraps kind 3 back to 0, so repeated taps cycle through the four kinds.
    light.status = (shown + 1) % 4;
    return light.status;
}

}  // namespace doveded
