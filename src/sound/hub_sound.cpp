// The hub's note players, click sounds and MIDI object live with the sound library, so that
// the hub library needs neither FluidSynth nor RtMidi; only their users link them.
#include "sound/hub_sound.h"

#include <array>

#include "midi/midi_output.h"
#include "platform/log.h"
#include "sound/doveded_audio_player.h"
#include "sound/sound_font.h"
#include "sound/sound_player.h"
#include "store/doveded_shared_data.h"

namespace doveded {

SoundEngineConfig defaultSoundEngine(const std::filesystem::path& resources,
                                     const Settings& settings) {
    SoundEngineConfig config;
    config.output = AudioOutputConfig::fromEnvironment(settings.audioDriver());
    config.output.live = true;
    config.resources = resources;
    SoundFontSearch search;
    search.resources = resources;
    search.configured = settings.soundFont();
    const SoundFontLocation found = locateSoundFont(search);
    config.soundFont = found.file;
    config.soundFontProblem = found.problem;
    return config;
}

namespace {

constexpr std::array<const char*, 5> kClickSounds = {"WoodBlock", "Kick", "HiHat", "Bongo",
                                                     "Snare"};

std::string withoutExtension(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

void DovededSharedData::setAudioFactories(AudioFactories factories) {
    std::lock_guard lock(audioMutex_);
    audioFactories_ = std::move(factories);
    // Players made before keep theirs; whatever asks from now on gets the new configuration.
    soundEngine_.reset();
}

const SoundEngineConfig& DovededSharedData::soundEngineLocked() {
    if (!soundEngine_)
        soundEngine_ = std::make_shared<SoundEngineConfig>(
            audioFactories_.soundEngine
                ? audioFactories_.soundEngine()
                : defaultSoundEngine(platform_.paths().resources, settings()));
    return *soundEngine_;
}

SoundEngineConfig DovededSharedData::soundEngine() {
    std::lock_guard lock(audioMutex_);
    return soundEngineLocked();
}

std::shared_ptr<DovededAudioPlayer> DovededSharedData::getAudioPlayer(
    std::optional<std::string_view> instrument) {
    InstrumentCatalogue& catalogue = instrumentCatalogue();
    const std::string name = instrument ? std::string(*instrument) : catalogue.currentInstrument();
    std::string sound = catalogue.effectiveSoundIdentifier(name);
    if (sound.empty()) sound = name;  // an instrument the catalogue lacks plays under its name
    auto player = notePlayer(sound);
    // The instrument's own reverb and distortion (its record, as the instrument chooser keeps
    // them) win over the global amounts of the settings; instruments sharing a sound each
    // bring their own.
    const double reverb = catalogue.instrumentReverb(name);
    const double distortion = catalogue.instrumentDistortion(name);
    player->useAmounts(
        reverb > 0 ? static_cast<float>(reverb) : settings().reverbAmount(),
        distortion > 0 ? static_cast<float>(distortion) : settings().distortionAmount());
    return player;
}

std::shared_ptr<DovededAudioPlayer> DovededSharedData::notePlayer(const std::string& sound) {
    bool first = false;
    std::shared_ptr<DovededAudioPlayer> player;
    {
        std::lock_guard lock(audioMutex_);
        const SoundEngineConfig& engine = soundEngineLocked();
        auto& slot = audioPlayers_[sound];
        if (!slot) {
            first = audioPlayers_.size() == 1;
            slot = DovededAudioPlayer::create(
                sound, NotePlayerContext{settings(), platform_.clock(), platform_.mainQueue(),
                                         queuePlayNotes(), &platform_.notifications(), engine,
                                         [this](const std::string& click) {
                                             if (!audioClosed_.load()) playSound(click);
                                         },
                                         [this](std::span<const std::uint8_t> bytes) {
                                             if (!audioClosed_.load()) midi().sendBytes(bytes);
                                         }});
        }
        player = slot;
    }
    if (first) installSoundHooks();
    // Memory pressure releases the players' voices; the next note builds them again.
    if (first)
        addClearUnusedHook([this] {
            std::vector<std::shared_ptr<DovededAudioPlayer>> players;
            {
                std::lock_guard lock(audioMutex_);
                for (auto& [id, p] : audioPlayers_) players.push_back(p);
            }
            for (auto& p : players) p->clearPlayers();
        });
    return player;
}

std::shared_ptr<DovededAudioPlayer> DovededSharedData::existingAudioPlayer(
    const std::string& instrument) {
    std::string sound = instrumentCatalogue().effectiveSoundIdentifier(instrument);
    if (sound.empty()) sound = instrument;
    std::lock_guard lock(audioMutex_);
    const auto it = audioPlayers_.find(sound);
    return it == audioPlayers_.end() ? nullptr : it->second;
}

void DovededSharedData::installSoundHooks() {
    // Until a note player exists there is nothing to silence or to retune.
    settings().setInstrumentLeavingHook([this](const std::string& leaving) {
        // The instrument being left stops: its scheduled notes and the ones still sounding.
        if (auto player = existingAudioPlayer(leaving)) player->clearTimers();
    });
    instrumentCatalogue().setSoundChangedHook([this](const std::string& name) {
        // Whoever wrote the instrument's reverb or distortion, its player takes them now.
        auto player = existingAudioPlayer(name);
        if (!player) return;
        const double reverb = instrumentCatalogue().instrumentReverb(name);
        const double distortion = instrumentCatalogue().instrumentDistortion(name);
        player->useAmounts(
            reverb > 0 ? static_cast<float>(reverb) : settings().reverbAmount(),
            distortion > 0 ? static_cast<float>(distortion) : settings().distortionAmount());
    });
}

void DovededSharedData::retuneAudioPlayers(float hz) {
    std::vector<std::shared_ptr<DovededAudioPlayer>> players;
    {
        std::lock_guard lock(audioMutex_);
        for (auto& [id, p] : audioPlayers_) players.push_back(p);
    }
    // A player without an engine would build one just to retune it; it reads the setting
    // when its next note builds it.
    for (auto& p : players)
        if (p->hasPlayer()) p->setReferenceFrequency(hz);
}

void DovededSharedData::playSound(const std::string& fileName) {
    const std::string name = withoutExtension(fileName);
    std::shared_ptr<SoundPlayer> player;
    {
        std::lock_guard lock(audioMutex_);
        if (soundPlayers_.empty()) {
            clickKit_ = std::make_shared<ClickKit>(soundEngineLocked());
            for (const char* click : kClickSounds)
                soundPlayers_.emplace(click, std::make_shared<SoundPlayer>(click, clickKit_));
        }
        const auto it = soundPlayers_.find(name);
        if (it == soundPlayers_.end()) return;
        player = it->second;
    }
    player->play();
}

MIDI& DovededSharedData::midi() {
    std::lock_guard lock(audioMutex_);
    if (!midi_) {
        auto backends = audioFactories_.midiBackends ? audioFactories_.midiBackends()
                                                     : MidiConnection::systemBackends("Doveded");
        midi_ = std::make_shared<MIDI>(platform_.mainQueue(), std::move(backends));
        midi_->setNetworkEnabled(settings().midiUseNetwork());
    }
    return *midi_;
}

void DovededSharedData::enableMidi(bool on) {
    if (on) midi().setNetworkEnabled(settings().midiUseNetwork());
    settings().setMidiMode(on);
}

}  // namespace doveded
