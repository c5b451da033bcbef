/*
 * Wraps one FluidSynth synthesiser and its settings object behind Handles, which frees the synth
 * before the settings it was built from. The constructor fixes the channel count, sample rate,
 * polyphony and gain, and turns chorus off and reverb on at full group level. loadSoundFont swaps
 * in a bank and sets every channel's reverb send to full, so the reverb level is decided where
 * process() callers mix dry and wet buffers. Program, note, controller and tuning calls forward to
 * FluidSynth, some behind range checks. FluidSynth's log is routed once per process, and two
 * driver error texts also report a lost live output.
 */
#include "sound/synthesizer.h"

#include <fluidsynth.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <mutex>
#include <stdexcept>

#include "platform/log.h"
#include "sound/audio_output.h"

namespace doveded {

namespace {

// Every message is logged at debug level whatever its level. Only FLUID_ERR messages containing
// one of the two texts also report the output failure.
void fluidLog(int level, const char* message, void*) {
    std::string line = "fluidsynth: ";
    line += message ? message : "";
    log(LogLevel::Debug, line);
    // A driver whose server went away says so here and nowhere else: its thread just ends.
    if (level == FLUID_ERR && message &&
        (std::strstr(message, "Error writing to") ||
         std::strstr(message, "Lost the connection to the JACK server")))
        reportLiveOutputFailure();
}

}  // namespace

void routeFluidSynthLog() {
    static std::once_flag once;
    // call_once makes repeat calls cheap and installs the handler for all five levels a single
    // time.
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(level, fluidLog, nullptr);
    });
}

struct Synthesizer::Handles {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    // The synth goes before the settings it was created with. Either pointer may still be null
    // when the constructor threw partway.
    ~Handles() {
        if (synth) delete_fluid_synth(synth);
        if (settings) delete_fluid_settings(settings);
    }
};

Synthesizer::Synthesizer(SynthesizerOptions options)
    : options_(options), handles_(std::make_unique<Handles>()) {
    routeFluidSynthLog();
    // Rounds the channel count up to a multiple of 16, at least 16. A count of 20 gives (35 / 16)
    // * 16 = 32, and 0 or a negative count gives 16.
    options_.midiChannels = std::max(16, (options_.midiChannels + 15) / 16 * 16);
    handles_->settings = new_fluid_settings();
    // A throw here or below still frees what was made, because handles_ is already a constructed
    // member whose destructor runs.
    if (!handles_->settings) throw std::runtime_error("FluidSynth settings could not be created");
    fluid_settings_t* s = handles_->settings;
    fluid_settings_setnum(s, "synth.sample-rate", options_.sampleRate);
    fluid_settings_setint(s, "synth.midi-channels", options_.midiChannels);
    fluid_settings_setint(s, "synth.polyphony", options_.polyphony);
    fluid_settings_setnum(s, "synth.gain", options_.gain);
    fluid_settings_setint(s, "synth.chorus.active", 0);
    fluid_settings_setint(s, "synth.reverb.active", 1);
    // Locking sample memory needs privileges we do not ask for; without it the loader warns.
    fluid_settings_setint(s, "synth.lock-memory", 0);
    handles_->synth = new_fluid_synth(s);
    if (!handles_->synth) throw std::runtime_error("FluidSynth could not be created");
    // Group -1 addresses every reverb group.
    fluid_synth_reverb_on(handles_->synth, -1, 1);
    fluid_synth_set_reverb_group_level(handles_->synth, -1, 1.0);
}

Synthesizer::~Synthesizer() = default;

std::optional<std::string> Synthesizer::loadSoundFont(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return "no SoundFont file at " + file.string();
    if (!std::ifstream(file, std::ios::binary)) return "cannot read " + file.string();
    if (!fluid_is_soundfont(file.c_str())) return file.string() + " is not a SoundFont 2 bank";
    // The new bank is loaded before the old one is unloaded, so a failed load leaves the previous
    // bank and its id in place. The last argument 0 keeps current presets until the unload below
    // resets them.
    const int id = fluid_synth_sfload(handles_->synth, file.c_str(), 0);
    if (id == FLUID_FAILED) return "the SoundFont " + file.string() + " could not be loaded";
    if (soundFontId_ >= 0) fluid_synth_sfunload(handles_->synth, soundFontId_, 1);
    soundFontId_ = id;
    soundFontFile_ = file;
    // Reverb sends at full: the amount of reverb is the caller's wet/dry mix.
    for (int ch = 0; ch < options_.midiChannels; ++ch) controlChange(ch, 91, 127);
    return std::nullopt;
}

bool Synthesizer::hasPreset(int bank, int program) const {
    if (soundFontId_ < 0) return false;
    fluid_sfont_t* font = fluid_synth_get_sfont_by_id(handles_->synth, soundFontId_);
    return font && fluid_sfont_get_preset(font, bank, program) != nullptr;
}

bool Synthesizer::selectProgram(int channel, int bank, int program) {
    // The preset check runs before the channel check, and both run before anything reaches
    // FluidSynth. A bad channel or missing preset leaves the channel's current program unchanged.
    if (!hasPreset(bank, program) || channel < 0 || channel >= options_.midiChannels) return false;
    return fluid_synth_program_select(handles_->synth, channel, soundFontId_, bank, program) ==
           FLUID_OK;
}

void Synthesizer::noteOn(int channel, int key, int velocity) {
    // A velocity of 0 is ignored here rather than passed on.
    if (key < 0 || key > 127 || velocity < 1 || velocity > 127) return;
    fluid_synth_noteon(handles_->synth, channel, key, velocity);
}

void Synthesizer::noteOff(int channel, int key) {
    if (key < 0 || key > 127) return;
    fluid_synth_noteoff(handles_->synth, channel, key);
}

void Synthesizer::controlChange(int channel, int controller, int value) {
    // Values are clamped, so 200 is sent as 127 and -5 as 0.
    fluid_synth_cc(handles_->synth, channel, controller, std::clamp(value, 0, 127));
}

void Synthesizer::allNotesOff(int channel) {
    fluid_synth_all_notes_off(handles_->synth, channel);
}

void Synthesizer::allSoundsOff(int channel) {
    fluid_synth_all_sounds_off(handles_->synth, channel);
}

void Synthesizer::setTuningCents(int channel, double cents) {
    if (channel < 0 || channel >= options_.midiChannels) return;
    std::array<double, 128> pitch{};
    // Each key is tuned to its equal-tempered pitch plus the offset. With cents = 50, key 60 sits
    // at 6050 cents, a quarter tone sharp.
    for (int key = 0; key < 128; ++key) pitch[key] = key * 100.0 + cents;
    // One tuning program per channel: bank channel / 128, program channel % 128.
    const int bank = channel / 128, program = channel % 128;
    // The final argument 1 applies the tuning to notes already sounding, and activate_tuning does
    // the same for the channel.
    fluid_synth_activate_key_tuning(handles_->synth, bank, program, "reference", pitch.data(), 1);
    fluid_synth_activate_tuning(handles_->synth, channel, bank, program, 1);
}

void Synthesizer::setReverbEnabled(bool on) {
    fluid_synth_reverb_on(handles_->synth, -1, on ? 1 : 0);
}

void Synthesizer::setReverbShape(double roomSize, double damping, double width) {
    fluid_synth_set_reverb_group_roomsize(handles_->synth, -1, roomSize);
    fluid_synth_set_reverb_group_damp(handles_->synth, -1, damping);
    fluid_synth_set_reverb_group_width(handles_->synth, -1, width);
}

void Synthesizer::setGain(float gain) {
    fluid_synth_set_gain(handles_->synth, gain);
}

void Synthesizer::process(int frames, float* dryLeft, float* dryRight, float* wetLeft,
                          float* wetRight) {
    if (frames <= 0) return;
    float* out[2] = {dryLeft, dryRight};
    // Effect buffers: reverb left/right, then chorus left/right (off, so nothing lands there).
    float* fx[4] = {wetLeft ? wetLeft : dryLeft, wetRight ? wetRight : dryRight, nullptr, nullptr};
    // FluidSynth adds into these buffers, so callers must clear them for each block or the sound
    // accumulates.
    fluid_synth_process(handles_->synth, frames, 4, fx, 2, out);
}

int Synthesizer::activeVoiceCount() const {
    return fluid_synth_get_active_voice_count(handles_->synth);
}

}  // namespace doveded
