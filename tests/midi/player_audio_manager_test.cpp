// The song sampler graph: voices from a song's programs, choosing a note's voice, starting and
// stopping notes on clock pulses, flushing, transposition, and the sound it makes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <thread>

#include "sound/audio_manager.h"
#include "sound/sound_font.h"
#include "support/test_support.h"
#include "tuner/pitch_analyzer.h"

namespace doveded {
namespace {

using ::testing::ElementsAre;
using Def = AudioManager::VoiceDef;

// No live output, and the SoundFont found from the test resources; when none is found the file is
// empty and the problem is kept, which tests use to skip.
SoundEngineConfig offline() {
    SoundEngineConfig config;
    config.output.live = false;
    config.resources = testing::resourcesFolder();
    SoundFontSearch search;
    search.resources = config.resources;
    const auto found = locateSoundFont(search);
    config.soundFont = found.file;
    config.soundFontProblem = found.problem;
    return config;
}

BChannelEvent program(std::int64_t t, int channel, int number) {
    BChannelEvent e(t);
    e.setChannel(static_cast<std::uint8_t>(channel));
    e.setType(BChannelEvent::kProgramChange);
    e.setData1(static_cast<std::uint8_t>(number));
    return e;
}

// Velocity is always 100; the track defaults to -1 unless given.
BMidiNote note(std::int64_t start, std::int64_t length, int channel, int number,
               std::int64_t track = -1) {
    BMidiNote n(start);
    n.setDuration(length);
    n.setChannel(static_cast<std::uint8_t>(channel));
    n.setNote(static_cast<std::uint8_t>(number));
    n.setVelocity(100);
    n.setTrack(track);
    return n;
}

// What the graph sent to its voices: 'on'/'off', note, voice.
struct Sent {
    char kind;
    int note;
    int voice;
    bool operator==(const Sent&) const = default;
};

class AudioManagerTest : public ::testing::Test {
  protected:
    // Status 144 is recorded as on and any other status as off; the mutex guards the list because
    // the callback and takeSent may run on different threads.
    void SetUp() override {
        audio.setNoteObserver(
            [this](std::uint8_t status, std::uint8_t n, std::uint8_t, std::int32_t voice) {
                std::lock_guard lock(sentMutex);
                sent.push_back({status == 144 ? 'n' : 'f', n, voice});
            });
    }
    // The Jam screen's set-up for a song.
    void setUpFor(const BSequence& song) {
        audio.setup();
        audio.configureForGeneralMidi("chorium", song);
        audio.enablePercussion("chorium", 0, 1.0f);
        audio.addDefaultVoice("chorium", 0, 1.0f);
        audio.startAudioGraph();
    }
    void queue(BMidiNote n) {
        // The voice is chosen before queueing, so the queued note carries its sampler index.
        n.setSampler(audio.getSamplerForNote(n));
        audio.queueNoteForPlay(n);
    }
    std::vector<Sent> takeSent() {
        std::lock_guard lock(sentMutex);
        // Returns what was collected and leaves the list empty for the next step.
        return std::exchange(sent, {});
    }

    AudioManager audio{offline()};
    std::mutex sentMutex;
    std::vector<Sent> sent;
};

TEST_F(AudioManagerTest, VoicesComeFromTheSongsProgramChanges) {
    BSequence song;
    song.addEvent(program(0, 2, 0));
    song.addEvent(program(0, 9, 25));  // the percussion channel gets no program voice
    song.addEvent(program(0, 3, 33));
    song.addEvent(program(0, 4, 33));  // the same program: shares channel 3's voice
    // Channel 2 program 0 and channel 3 program 33 each get a voice; channel 4 repeats program 33
    // and channel 9 is percussion, so neither adds one.
    setUpFor(song);
    EXPECT_THAT(audio.voiceDefs(),
                ElementsAre(Def{"chorium", "c2", 0, 121, 1.0f}, Def{"chorium", "c3", 33, 121, 1.0f},
                            Def{"chorium", "percussion", 0, 120, 1.0f}));
    const auto& v = audio.voiceChannels();
    EXPECT_EQ(v.at("c2"), 0);
    EXPECT_EQ(v.at("c3"), 1);
    EXPECT_EQ(v.at("c4"), 1);
    EXPECT_EQ(v.at("percussion"), 2);
    EXPECT_EQ(v.at("default"), 0);  // program 0 again: the piano of channel 2
    EXPECT_TRUE(audio.started());
    EXPECT_TRUE(audio.percussionEnabled());

    // A note's voice: percussion, its track's voice, its channel's voice, the default.
    EXPECT_EQ(audio.getSamplerForNote(note(0, 1, 9, 36)), 2);
    // Channel 4 maps to voice 1, the one it shares with channel 3.
    EXPECT_EQ(audio.getSamplerForNote(note(0, 1, 4, 40)), 1);
    // Channel 7 has no voice of its own, so it gets the default, voice 0.
    EXPECT_EQ(audio.getSamplerForNote(note(0, 1, 7, 60)), 0);
    EXPECT_TRUE(audio.addVoice("t5", "chorium", 40, 0.5f));
    // setup drops every voice, including the one just added, and stops the graph, so no note finds
    // a voice.
    audio.setup();
    EXPECT_TRUE(audio.voiceDefs().empty());
    EXPECT_FALSE(audio.started());
    EXPECT_EQ(audio.getSamplerForNote(note(0, 1, 7, 60)), BMidiNote::kNoSampler);
}

TEST_F(AudioManagerTest, NotesStartWhenUpdatedAndStopAtTheirEnd) {
    BSequence song;
    song.addEvent(program(0, 0, 24));
    setUpFor(song);
    queue(note(0, 10, 0, 60));
    queue(note(0, 20, 0, 64));
    EXPECT_EQ(audio.queuedNoteCount(), 2u);
    // Both notes start on pulse 0 on voice 0, in queue order.
    audio.update(0);
    EXPECT_THAT(takeSent(), ElementsAre(Sent{'n', 60, 0}, Sent{'n', 64, 0}));
    EXPECT_EQ(audio.playingNoteCount(), 2u);

    // Nothing new is queued, yet the note that has ended stops (one pulse early, as its
    // note-off must reach the voice before the next note of the same key).
    audio.update(8);
    EXPECT_TRUE(takeSent().empty());
    // The note from 0 lasting 10 pulses ends at 10, so it stops at pulse 9; the one lasting 20
    // stops at 19.
    audio.update(9);
    EXPECT_THAT(takeSent(), ElementsAre(Sent{'f', 60, 0}));
    queue(note(19, 5, 9, 38));
    audio.update(19);
    // At one pulse the ending note stops before the new percussion note on voice 1 starts.
    EXPECT_THAT(takeSent(), ElementsAre(Sent{'f', 64, 0}, Sent{'n', 38, 1}));
    // Flushing clears both the sounding and the queued notes.
    audio.flushAudio();
    EXPECT_EQ(audio.playingNoteCount(), 0u);
    EXPECT_EQ(audio.queuedNoteCount(), 0u);
}

TEST_F(AudioManagerTest, TranspositionMovesEveryNoteButPercussion) {
    BSequence song;
    song.addEvent(program(0, 0, 0));
    setUpFor(song);
    audio.setNoteModifier(2);
    queue(note(0, 4, 0, 60));
    queue(note(0, 4, 9, 38));
    audio.update(0);
    audio.setNoteModifier(-3);  // a note already sounding stops on the key it started on
    audio.update(4);
    // +2 moves 60 to 62 while percussion stays on 38; both stop at pulse 4, percussion first.
    EXPECT_THAT(takeSent(), ElementsAre(Sent{'n', 62, 0}, Sent{'n', 38, 1}, Sent{'f', 38, 1},
                                        Sent{'f', 62, 0}));
}

TEST_F(AudioManagerTest, NotesWithoutAVoiceAreSkipped) {
    BSequence song;
    setUpFor(song);
    // The second setup removes the voices the first set-up made, so the queued note has no sampler
    // and nothing is sent.
    audio.setup();  // no voices at all
    audio.startAudioGraph();
    queue(note(0, 4, 0, 60));
    audio.update(0);
    EXPECT_TRUE(takeSent().empty());
    EXPECT_EQ(audio.playingNoteCount(), 0u);
}

TEST_F(AudioManagerTest, AFlushWaitsForARunningUpdate) {
    BSequence song;
    song.addEvent(program(0, 0, 0));
    setUpFor(song);
    // The observer blocks inside the first update until released, so the flush is tested while an
    // update is running.
    std::promise<void> inUpdate, release;
    auto released = release.get_future().share();
    bool first = true;
    audio.setNoteObserver([&](std::uint8_t, std::uint8_t, std::uint8_t, std::int32_t) {
        // exchange makes only the first call block; later calls return at once.
        if (!std::exchange(first, false)) return;
        inUpdate.set_value();
        released.wait();
    });
    queue(note(0, 100, 0, 60));
    std::thread updater([&] { audio.update(0); });
    inUpdate.get_future().wait();
    auto flushed = std::async(std::launch::async, [&] { audio.flushAudio(); });
    // After 50 ms the flush is still waiting for the blocked update.
    EXPECT_EQ(flushed.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    // An update that finds another running returns at once.
    queue(note(0, 100, 0, 62));
    audio.update(1);
    // The second note stays queued, which shows the update returned without playing it.
    EXPECT_EQ(audio.queuedNoteCount(), 1u);
    release.set_value();
    updater.join();
    flushed.get();
    // Once released, the update ends, the flush runs, and nothing is left sounding or queued.
    EXPECT_EQ(audio.playingNoteCount(), 0u);
    EXPECT_EQ(audio.queuedNoteCount(), 0u);
}

TEST_F(AudioManagerTest, RendersTheNotesItPlaysAtTheirPitch) {
    if (!offline().soundFont) GTEST_SKIP() << "no General MIDI SoundFont installed";
    BSequence song;
    song.addEvent(program(0, 0, 0));
    setUpFor(song);
    ASSERT_FALSE(audio.soundFontFile().empty());
    audio.setNoteModifier(2);
    // 69 plus 2 is 71, B4 at about 493.88 Hz, and the check allows 1% either way.
    queue(note(0, 1000, 0, 69));  // A4, sounding as B4
    audio.update(0);
    std::vector<float> left(8192), right(8192);
    audio.render(8192, left.data(), right.data());
    std::vector<std::int16_t> mono(8192);
    for (std::size_t i = 0; i < mono.size(); ++i)
        mono[i] = static_cast<std::int16_t>(std::lround(16000.0f * (left[i] + right[i])));
    PitchAnalyzer analyzer(44100.0f, 60.0f, 2000.0f);
    const auto hz = analyzer.analyse(mono);
    ASSERT_TRUE(hz);
    EXPECT_NEAR(*hz, 493.88, 493.88 * 0.01);

    // With volume 0, only the 512 frames just rendered are checked.
    audio.setVolume(0.0f);
    std::fill(left.begin(), left.end(), 0.0f);
    audio.render(512, left.data(), right.data());
    EXPECT_EQ(*std::max_element(left.begin(), left.begin() + 512), 0.0f);
}

// A bank that is damaged (cut short, its header only, not a bank at all) is found out when the
// song starts: the graph starts without throwing, says why, and the song is silent.
TEST(AudioManagerBanks, ADamagedSoundFontAtSongStartLeavesTheSongSilentAndSaysWhy) {
    const auto good = offline().soundFont;
    if (!good) GTEST_SKIP() << "no General MIDI SoundFont installed";
    testing::TempDir dir;
    const std::string whole = testing::readFile(*good);
    ASSERT_GT(whole.size(), 65536u);
    // A third of the bank, its first 12 bytes, and plain text.
    const std::vector<std::pair<std::string, std::string>> banks = {
        {"cut.sf2", whole.substr(0, whole.size() / 3)},
        {"header.sf2", whole.substr(0, 12)},
        {"text.sf2", "this is not a SoundFont"}};
    for (const auto& [name, bytes] : banks) {
        SCOPED_TRACE(name);
        testing::writeFile(dir / name, bytes);
        testing::LogCapture log;
        SoundEngineConfig config = offline();
        config.soundFont = dir / name;
        AudioManager audio(config);
        BSequence song;
        song.addEvent(program(0, 0, 0));
        audio.configureForGeneralMidi("chorium", song);
        audio.addDefaultVoice("chorium", 0, 1.0f);
        ASSERT_NO_THROW(audio.startAudioGraph());
        // A bank that fails to load leaves no SoundFont file and logs why, and the rendered left
        // channel is all zeros, neither above nor below.
        EXPECT_TRUE(audio.soundFontFile().empty());
        EXPECT_TRUE(log.contains("songs stay silent"));

        BMidiNote n = note(0, 1000, 0, 69);
        n.setSampler(audio.getSamplerForNote(n));
        audio.queueNoteForPlay(n);
        audio.update(0);
        std::vector<float> left(4096), right(4096);
        audio.render(4096, left.data(), right.data());
        EXPECT_EQ(*std::max_element(left.begin(), left.end()), 0.0f);
        EXPECT_EQ(*std::min_element(left.begin(), left.end()), 0.0f);
    }
}

}  // namespace
}  // namespace doveded
