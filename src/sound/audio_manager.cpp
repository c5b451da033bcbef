/*
 * Drives song playback: voices are gathered by name into definitions keyed by sound, patch and
 * bank, then startAudioGraph() turns each definition into one channel of a single synthesiser and
 * joins the shared live output bus. Notes come in through queueNoteForPlay() under the queue
 * mutex. Each update() pulse first stops the playing notes that have ended, then moves the queue
 * into the playing list and sends their note-ons. setup() comes before the voices are added and
 * startAudioGraph() after them, and the updating_ flag keeps update(), flushAudio() and setup()
 * from running at once.
 */
#include "sound/audio_manager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/log.h"
#include "sound/sound_font.h"
#include "sound/synthesizer.h"
#include "store/doveded_shared_data.h"

namespace doveded {

namespace {

// MIDI channel 10 in one-based numbering, which General MIDI keeps for percussion: its notes are
// never transposed and its program changes make no voice.
constexpr int kPercussionChannel = 9;
constexpr std::uint8_t kNoteOn = 144;
constexpr std::uint8_t kNoteOff = 128;
// The synthesiser's master gain for songs: the built-in ones peak near -3 dBFS at full volume.
constexpr float kSongGain = 0.8f;

// The sampler's bank numbers as SoundFont banks: its default melodic bank is bank 0, its
// percussion bank the SoundFont's percussion bank 128.
int soundFontBank(std::uint8_t bank) {
    if (bank == AudioManager::kMelodicBank) return 0;
    if (bank == AudioManager::kPercussionBank) return 128;
    // Any other bank number reaches the synthesiser unchanged.
    return bank;
}

}  // namespace

AudioManager::AudioManager(SoundEngineConfig config)
    : config_(std::move(config)), limiter_(config_.output.sampleRate) {}

AudioManager::~AudioManager() {
    releaseGraph();
}

// A function-local static, so the manager is built on the first call and lives until the process
// exits.
AudioManager& AudioManager::sharedInstance() {
    // The hub's sound configuration: the songs use the driver and SoundFont the note players
    // and the clicks use.
    static AudioManager manager(DovededSharedData::sharedInstance().soundEngine());
    return manager;
}

// Every call returns the same object, and setup() empties it, so whatever an earlier user added is
// gone.
AudioManager& AudioManager::newAudioManager() {
    AudioManager& manager = sharedInstance();
    manager.setup();
    return manager;
}

// Spins with short sleeps until it owns the flag, whereas update() gives up at once when the flag
// is held, so the waiting side only ever waits out the pass already running.
void AudioManager::waitAndHoldUpdating() {
    while (updating_.test_and_set(std::memory_order_acquire))
        std::this_thread::sleep_for(std::chrono::microseconds(100));
}

void AudioManager::releaseGraph() {
    // The output's thread renders from the synthesiser: stop it first.
    output_.reset();
    // Dropping the output takes this manager off the bus, so the audio thread stops calling
    // render() before the synthesiser it reads from is destroyed.
    synth_.reset();
}

void AudioManager::setup() {
    // Held through the whole reset so that no update() starts notes on a graph being torn down.
    waitAndHoldUpdating();
    releaseGraph();
    voiceDefs_.clear();
    voiceNames_.clear();
    voiceChannels_.clear();
    addedVoices_.clear();
    {
        std::lock_guard lock(queueMutex_);
        notesToPlay_.clear();
        notesToStart_.clear();
    }
    {
        std::lock_guard lock(playingMutex_);
        playingNotes_.clear();
    }
    // Clearing started_ lets the next startAudioGraph() build a new synthesiser for the new voice
    // set.
    started_ = false;
    percussionEnabled_ = false;
    noteModifier_.store(0);
    updating_.clear(std::memory_order_release);
}

void AudioManager::configureForGeneralMidi(const std::string& sound, const BSequence& sequence) {
    // Only program changes make voices. Two different programs on one channel make two
    // definitions, and the name "c<channel>" ends on the later one.
    for (const BMidiEvent* e : sequence.sequenceArray()) {
        if (e->eventType() != BMidiEvent::kChannel) continue;
        const auto& ce = static_cast<const BChannelEvent&>(*e);
        if (ce.type() != BChannelEvent::kProgramChange || ce.channel() == kPercussionChannel)
            continue;
        // Our General MIDI bank keeps every program where the standard puts it, program 0
        // (the grand piano) included.
        addVoice(std::string("c") + std::to_string(ce.channel()), sound, ce.data1(), kMelodicBank,
                 1.0f);
    }
}

void AudioManager::enablePercussion(const std::string& sound, std::uint8_t patch, float volume) {
    percussionEnabled_ = true;
    addVoice("percussion", sound, patch, kPercussionBank, volume);
}

void AudioManager::addDefaultVoice(const std::string& sound, std::uint8_t patch, float volume) {
    addVoice("default", sound, patch, kMelodicBank, volume);
}

bool AudioManager::addVoice(const std::string& name, const std::string& sound, std::uint8_t patch,
                            float volume) {
    return addVoice(name, sound, patch, kMelodicBank, volume);
}

bool AudioManager::addVoice(const std::string& name, const std::string& sound, std::uint8_t patch,
                            std::uint8_t bank, float volume) {
    // Example: sound "piano", patch 0, bank 121 gives the key "piano 0-121". A later voice with
    // the same three values reuses the first one's index, and its own volume is ignored.
    const std::string key = sound + " " + std::to_string(patch) + "-" + std::to_string(bank);
    auto [it, isNew] = addedVoices_.try_emplace(key, voiceDefs_.size());
    if (isNew) voiceDefs_.push_back({sound, name, patch, bank, std::clamp(volume, 0.0f, 1.0f)});
    // A name given again takes its latest voice; a voice already made is shared.
    voiceNames_[name] = it->second;
    return true;
}

std::filesystem::path AudioManager::bankFor(const std::string& sound) const {
    // A sound gets a bank of its own only when it is a plain name. One containing a slash or ".."
    // is not looked up in the resources and falls back to the General MIDI bank.
    if (!config_.resources.empty() && sound.find('/') == std::string::npos &&
        sound.find("..") == std::string::npos) {
        std::error_code ec;
        const auto own = config_.resources / (sound + ".sf2");
        // The error_code overload makes a missing or unreadable path count as no file rather than
        // throw.
        if (std::filesystem::is_regular_file(own, ec)) return own;
    }
    // An empty path means no bank at all, which startAudioGraph() reports once.
    return config_.soundFont.value_or(std::filesystem::path());
}

void AudioManager::startAudioGraph() {
    // started_ is set before anything can fail, so a failed build is not retried until setup()
    // clears it.
    if (started_) return;
    started_ = true;
    SynthesizerOptions options;
    options.sampleRate = config_.output.sampleRate;
    // One MIDI channel per voice definition, and never fewer than the standard 16.
    options.midiChannels = static_cast<int>(std::max<std::size_t>(16, voiceDefs_.size()));
    options.gain = kSongGain;
    std::unique_ptr<Synthesizer> synth;
    try {
        synth = std::make_unique<Synthesizer>(options);
    } catch (const std::exception& e) {
        logWarning(std::string("The song player's synthesiser could not be made (") + e.what() +
                   "); songs stay silent");
        return;
    }
    // Samplers feed the mixer dry.
    synth->setReverbEnabled(false);

    std::filesystem::path bank;
    for (const VoiceDef& v : voiceDefs_) {
        const auto wanted = bankFor(v.sound);
        // The first voice that resolves to a bank decides it for all of them, since the
        // synthesiser loads one SoundFont.
        if (bank.empty()) {
            bank = wanted;
        } else if (wanted != bank) {
            logOnce("audio-manager.one-bank", LogLevel::Warning,
                    "Songs play from one SoundFont; the voice \"" + v.name + "\" asks for " +
                        wanted.string() + " and plays from " + bank.string());
        }
    }
    // Voices but no bank: one warning. The synthesiser is still installed, so notes are accepted
    // and stay silent.
    if (bank.empty() && !voiceDefs_.empty()) {
        logOnce("audio-manager.no-bank", LogLevel::Warning,
                config_.soundFontProblem.empty() ? "No SoundFont: songs stay silent"
                                                 : config_.soundFontProblem);
    } else if (!bank.empty()) {
        if (auto error = synth->loadSoundFont(bank)) {
            logOnce("audio-manager.bad-bank:" + bank.string(), LogLevel::Warning,
                    *error + "; songs stay silent");
        }
    }
    // Definition i plays on channel i, so a voice index is also its channel and its sampler
    // number.
    for (std::size_t i = 0; i < voiceDefs_.size(); ++i) {
        const VoiceDef& v = voiceDefs_[i];
        const int channel = static_cast<int>(i);
        if (synth->hasSoundFont() && !synth->selectProgram(channel, soundFontBank(v.bank), v.patch))
            logWarning(std::string("The SoundFont has no preset ") + std::to_string(v.patch) +
                       " in bank " + std::to_string(soundFontBank(v.bank)) + ": the voice \"" +
                       v.name + "\" stays silent");
        // Controller 7 is channel volume, set even without a preset. Example: the volume 0.5 maps
        // to lround(63.5) = 64.
        synth->controlChange(channel, 7, static_cast<int>(std::lround(v.volume * 127.0f)));
    }
    // Names that share a definition map to the same channel.
    for (const auto& [name, index] : voiceNames_)
        voiceChannels_[name] = static_cast<std::int32_t>(index);
    // Installed before the output connects, so the bus's first call to render() already finds it.
    synth_ = std::move(synth);
    // After an outage the song carries on from where it is: what piled up is not heard late.
    if (config_.output.live)
        output_ = AudioBus::connect(config_.output, *this,
                                    [synth = synth_.get()] { synth->allSoundsOff(); });
}

std::int32_t AudioManager::getSamplerForNote(const BMidiNote& note) const {
    const auto find = [this](const std::string& name) -> std::int32_t {
        auto it = voiceChannels_.find(name);
        return it == voiceChannels_.end() ? BMidiNote::kNoSampler : it->second;
    };
    // A percussion-channel note without a percussion voice falls through to the usual lookup.
    if (percussionEnabled_ && note.channel() == kPercussionChannel) {
        const auto s = find("percussion");
        if (s != BMidiNote::kNoSampler) return s;
    }
    // A voice named after the note's track wins over one named after its channel.
    for (const std::string& name : {note.trackString(), note.channelString()}) {
        const auto s = find(name);
        if (s != BMidiNote::kNoSampler) return s;
    }
    return find("default");
}

void AudioManager::queueNoteForPlay(const BMidiNote& note) {
    std::lock_guard lock(queueMutex_);
    // played stays 0 until update() computes it at note-on time, so a transposition set in between
    // still applies.
    notesToPlay_.push_back(
        {note.endTime(), note.sampler(), note.note(), note.channel(), note.velocity(), 0});
}

std::uint8_t AudioManager::playedNote(const QueuedNote& n) const {
    if (n.channel == kPercussionChannel) return n.note;
    return static_cast<std::uint8_t>(n.note + noteModifier_.load());
}

void AudioManager::update(std::int64_t pulse) {
    // A pulse that finds the flag held is skipped. Its stops and queued starts wait for the next
    // pulse.
    if (updating_.test_and_set(std::memory_order_acquire)) return;
    // Stop pass: every note whose end has come, whether or not anything new starts.
    {
        std::lock_guard lock(playingMutex_);
        // Walks backwards so that erasing entry i leaves the entries still to visit where they
        // were.
        for (std::size_t i = playingNotes_.size(); i-- > 0;) {
            const QueuedNote& n = playingNotes_[i];
            // Notes stop one pulse ahead of their end: a note ending at pulse 100 gets its
            // note-off from update(99), since 99 + 1 ≥ 100.
            if (pulse + 1 >= n.endTime) {
                playMIDINote(kNoteOff, n.played, 0, n.sampler);
                playingNotes_.erase(playingNotes_.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
    }
    {
        std::lock_guard lock(queueMutex_);
        // The swap empties the queue within one short lock, so queueNoteForPlay() is not held up
        // while the note-ons go out.
        notesToStart_.swap(notesToPlay_);
        notesToPlay_.clear();
    }
    if (!notesToStart_.empty()) {
        std::lock_guard lock(playingMutex_);
        for (QueuedNote n : notesToStart_) {
            // Notes that no voice claims are dropped here and never enter the playing list.
            if (n.sampler == BMidiNote::kNoSampler) continue;
            // The transposed number is kept, so the note-off hits the same pitch even if the
            // modifier changes while the note sounds.
            n.played = playedNote(n);
            playingNotes_.push_back(n);
            playMIDINote(kNoteOn, n.played, n.velocity, n.sampler);
        }
        notesToStart_.clear();
    }
    updating_.clear(std::memory_order_release);
}

void AudioManager::flushAudio() {
    waitAndHoldUpdating();
    {
        std::lock_guard lock(queueMutex_);
        notesToPlay_.clear();
    }
    {
        std::lock_guard lock(playingMutex_);
        playingNotes_.clear();
    }
    // Because the lists are emptied first, no later pulse sends note-offs for these notes. The
    // synthesiser is then silenced channel by channel.
    if (synth_)
        for (std::size_t i = 0; i < voiceDefs_.size(); ++i)
            synth_->allNotesOff(static_cast<int>(i));
    updating_.clear(std::memory_order_release);
}

void AudioManager::setVolume(float volume) {
    volume_.store(std::clamp(volume, 0.0f, 1.0f));
}

void AudioManager::playMIDINote(std::uint8_t status, std::uint8_t note, std::uint8_t velocity,
                                std::int32_t sampler) {
    // Indices outside the voice list, kNoSampler included, are ignored before the observer sees
    // anything.
    if (sampler < 0 || static_cast<std::size_t>(sampler) >= voiceDefs_.size()) return;
    if (observer_) observer_(status, note, velocity, sampler);
    if (!synth_) return;
    // A note-on with velocity 0 counts as a note-off, as in MIDI. The observer has already heard
    // it, even without a synthesiser.
    if (status == kNoteOn && velocity > 0) {
        // Waking the bus lets a closed output retry as soon as there is a note to hear.
        if (output_) output_->wake();
        synth_->noteOn(sampler, note, velocity);
    } else if (status == kNoteOff || status == kNoteOn)
        synth_->noteOff(sampler, note);
}

void AudioManager::render(int frames, float* left, float* right) {
    if (!synth_ || frames <= 0) return;
    synth_->process(frames, left, right);
    // Volume scales the signal after synthesis and before the limiter, so the limiter works on the
    // scaled level. At exactly 1 the multiply is skipped.
    const float v = volume_.load();
    if (v != 1.0f) {
        for (int i = 0; i < frames; ++i) {
            left[i] *= v;
            right[i] *= v;
        }
    }
    limiter_.process(frames, left, right);
}

std::size_t AudioManager::playingNoteCount() const {
    std::lock_guard lock(playingMutex_);
    return playingNotes_.size();
}

std::size_t AudioManager::queuedNoteCount() const {
    std::lock_guard lock(queueMutex_);
    return notesToPlay_.size();
}

std::string AudioManager::soundFontFile() const {
    // An empty string when no graph has been built.
    return synth_ ? synth_->soundFontFile().string() : std::string();
}

int AudioManager::activeVoiceCount() const {
    return synth_ ? synth_->activeVoiceCount() : 0;
}

}  // namespace doveded
