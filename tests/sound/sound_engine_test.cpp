/*
 * Renders notes offline through SoundBankPlayer and measures the result with the helpers in
 * sound_test_support.h: level by RMS, pitch by the tuner's analyser or a harmonic-sum search, and
 * partials by Goertzel levels. The fixture builds every player over one TestPlatform, so players
 * share its defaults-backed Settings, clock, main queue and notification centre. A value changed
 * through Settings therefore reaches players made afterwards, and a posted notification reaches
 * each player given the centre. The tests cover preset lookup, reference pitch, gain to velocity,
 * stopping, note range, reverb and distortion, the tuner's stop and restart, program reloading,
 * the hold watchdog and unusable banks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "platform/notification_names.h"
#include "platform/platform.h"
#include "platform/property_list.h"
#include "sound/sound_bank_player.h"
#include "sound/synthesizer.h"
#include "sound_test_support.h"
#include "store/settings.h"

namespace doveded {
namespace {

using testing::centsBetween;
using testing::frequencyOf;
using testing::kRate;
using testing::pitchAt;
using testing::rms;

// Truncates to whole frames at kRate, so 0.05 s gives 2205 frames and 0.15 s gives 6615.
std::size_t frames(double seconds) {
    return static_cast<std::size_t>(seconds * kRate);
}

// Settings reads and writes the platform's defaults, the same store one test writes to directly;
// config comes from offlineSoundConfig, so output is not live and the located SoundFont is used.
struct SoundEngineTest : ::testing::Test {
    TestPlatform platform;
    Settings settings{&platform.defaults()};
    SoundEngineConfig config = testing::offlineSoundConfig();

    // Each call builds an independent player, so two players compared in a test start from the
    // same fresh state; the instrument is set before any note is played.
    std::unique_ptr<SoundBankPlayer> make(const std::string& sound) {
        auto p = std::make_unique<SoundBankPlayer>(config, settings, platform.clock(),
                                                   platform.mainQueue(), &platform.notifications());
        p->setInstrument(sound);
        return p;
    }
    // One note, rendered for the given time.
    std::vector<float> pluck(SoundBankPlayer& p, int note, float gain, double seconds) {
        // The note is not released, so the samples cover only its start, and it keeps sounding for
        // any later render.
        p.noteOn(note, gain);
        return p.renderMono(frames(seconds));
    }
};

// The note each sound is heard at in the test: in the middle of the instrument's range.
int testNote(const std::string& sound) {
    // Sounds missing from this table are played at note 57.
    static const std::map<std::string, int> notes = {
        {"Bass", 45}, {"Piano", 60}, {"Banjo", 62}, {"Mandolin", 69}, {"Ukulele", 69}};
    auto it = notes.find(sound);
    return it == notes.end() ? 57 : it->second;
}

// Every identifier in SoundNames.plist must resolve to a program present in the SoundFont, be the
// player's current bank after setInstrument, and sound at its test note.
TEST_F(SoundEngineTest, EverySoundIdentifierHasAPresetThatSoundsAtTheNotesPitch) {
    const auto& programs = SoundPrograms::shared(config.resources);
    auto soundNames = readPropertyList(config.resources / "SoundNames.plist");
    ASSERT_TRUE(soundNames && soundNames->dict());
    ASSERT_FALSE(soundNames->dict()->empty());
    Synthesizer bank;
    ASSERT_FALSE(bank.loadSoundFont(*config.soundFont));
    for (const auto& [sound, icon] : *soundNames->dict()) {
        SCOPED_TRACE(sound);
        ASSERT_TRUE(programs.hasSound(sound));
        const SoundProgram preset = programs.programFor(sound);
        EXPECT_TRUE(bank.hasPreset(preset.bank, preset.program));

        auto player = make(sound);
        EXPECT_EQ(player->currentSoundBank(), preset);
        const int note = testNote(sound);
        const auto audio = pluck(*player, note, 0.8f, 1.0);
        // Level is taken from 0.05 s for 0.5 s (2205 frames on, 22050 long), past the onset, and
        // must exceed 0.01 RMS.
        EXPECT_GT(rms(std::span(audio).subspan(frames(0.05), frames(0.5))), 0.01);
        // notePitch needs 16384 frames from 0.15 s, up to frame 22999, well inside the one second
        // rendered; the expected frequency only centres its search within a tritone.
        auto heard = testing::notePitch(audio, frames(0.15), frequencyOf(note));
        ASSERT_TRUE(heard);
        // 35 cents is well under the 100 cents of a neighbouring semitone, so a wrong note fails.
        EXPECT_NEAR(centsBetween(frequencyOf(note), *heard), 0.0, 35.0) << *heard << " Hz";
    }
}

TEST_F(SoundEngineTest, ReferencePitchMovesTheWholeInstrument) {
    for (int note : {45, 57, 69}) {
        SCOPED_TRACE(note);
        auto at440 = make("Piano");
        const auto a = pluck(*at440, note, 0.5f, 0.5);
        // Changed through Settings rather than on a player: the second player must pick the value
        // up when it is made.
        settings.setReferenceFrequency(442.0f);
        auto at442 = make("Piano");
        EXPECT_FLOAT_EQ(at442->referenceFrequency(), 442.0f);
        const auto b = pluck(*at442, note, 0.5f, 0.5);
        // Restores 440 so the next loop's first player starts at A440; without it that loop would
        // compare 442 with 442.
        settings.setReferenceFrequency(440.0f);
        auto fa = pitchAt(a, frames(0.1));
        auto fb = pitchAt(b, frames(0.1));
        ASSERT_TRUE(fa && fb);
        // The expected shift is 1200 × log2(442/440), about 7.85 cents, with 1 cent of slack.
        EXPECT_NEAR(centsBetween(*fa, *fb), 1200.0 * std::log2(442.0 / 440.0), 1.0);
    }
}

TEST_F(SoundEngineTest, ReferencePitchChangeReachesASoundingNoteAndBadValuesMeanA440) {
    // Against the same note left alone, over the same stretch.
    auto p = make("Piano");
    // Both players get the same note and render the same 0.3 s before only p is retuned, so a
    // difference in the next 0.3 s can only come from the change reaching a note already sounding.
    auto control = make("Piano");
    p->noteOn(69, 0.8f);
    control->noteOn(69, 0.8f);
    p->renderMono(frames(0.3));
    control->renderMono(frames(0.3));
    p->setReferenceFrequency(430.0f);
    auto f0 = pitchAt(control->renderMono(frames(0.3)), frames(0.1));
    auto f1 = pitchAt(p->renderMono(frames(0.3)), frames(0.1));
    ASSERT_TRUE(f0 && f1);
    // 430 against 440 is 1200 × log2(430/440), about −39.8 cents.
    EXPECT_NEAR(centsBetween(*f0, *f1), 1200.0 * std::log2(430.0 / 440.0), 1.0);

    // Zero, values outside the accepted range on either side, and NaN set the reference to 440
    // rather than keeping the previous 430.
    for (float bad : {0.0f, 300.0f, 2000.0f, std::nanf("")}) {
        p->setReferenceFrequency(bad);
        EXPECT_FLOAT_EQ(p->referenceFrequency(), 440.0f) << bad;
    }
    // Writes an out-of-range value straight into the defaults, past Settings' setter, so the
    // player must reject it when loading; this player has no notification centre.
    platform.defaults().set("referenceFrequency", Value(900.0));
    Settings damaged(&platform.defaults());
    SoundBankPlayer fromDamaged(config, damaged, platform.clock(), platform.mainQueue(), nullptr);
    fromDamaged.setInstrument("Piano");
    EXPECT_FLOAT_EQ(fromDamaged.referenceFrequency(), 440.0f);
}

TEST_F(SoundEngineTest, GainIsVelocityAndLouderGainSoundsLouder) {
    // 0.5 and 0.8 land on 63 and 101, gain × 127 rounded down (63.5 and 101.6); gains above 1 stop
    // at 127, a tiny positive gain still gives 1, and zero, negative and NaN give 0.
    const std::vector<std::pair<float, int>> cases = {{0.5f, 63},  {0.8f, 101},       {1.0f, 127},
                                                      {1.7f, 127}, {0.004f, 1},       {0.0f, 0},
                                                      {-1.0f, 0},  {std::nanf(""), 0}};
    for (auto [gain, velocity] : cases)
        EXPECT_EQ(SoundBankPlayer::velocityForGain(gain), velocity) << gain;

    auto soft = make("Acoustic");
    auto loud = make("Acoustic");
    const auto a = pluck(*soft, 57, 0.5f, 0.6);
    const auto b = pluck(*loud, 57, 0.8f, 0.6);
    // Same sound and note; the louder gain must raise RMS over 0.6 s by more than 20 percent.
    EXPECT_GT(rms(b), rms(a) * 1.2);

    auto silent = make("Acoustic");
    // Gain 0 maps to velocity 0, which must start no note and render exact silence.
    silent->noteOn(57, 0.0f);
    EXPECT_TRUE(silent->playingNotes().empty());
    EXPECT_EQ(rms(silent->renderMono(frames(0.3))), 0.0);
}

TEST_F(SoundEngineTest, StoppedNotesFallSilent) {
    // Each way of stopping, against a note left to ring over the same stretch.
    auto ringing = make("Electric");
    auto kept = pluck(*ringing, 52, 0.8f, 0.3);
    auto tail = ringing->renderMono(frames(1.2));
    const double ringingLevel = rms(std::span(tail).subspan(frames(0.9)));
    ASSERT_GT(ringingLevel, 0.002);

    // Way 0 releases the one note, way 1 releases all notes, way 2 shuts the engine down; each
    // must empty playingNotes and bring the same late stretch below 5 percent of the ringing
    // level.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        auto p = make("Electric");
        pluck(*p, 52, 0.8f, 0.3);
        if (way == 0) p->noteOff(52);
        if (way == 1) p->allNotesOff();
        if (way == 2) p->shutdownEngine();
        EXPECT_TRUE(p->playingNotes().empty());
        auto after = p->renderMono(frames(1.2));
        EXPECT_LT(rms(std::span(after).subspan(frames(0.9))), ringingLevel * 0.05);
    }
}

// Notes below 0 or above 127 start nothing and render silence.
TEST_F(SoundEngineTest, NotesOutsideTheMidiRangeAreIgnored) {
    auto p = make("Piano");
    for (int note : {-1, 128, 200}) p->noteOn(note, 0.8f);
    EXPECT_TRUE(p->playingNotes().empty());
    EXPECT_EQ(rms(p->renderMono(frames(0.2))), 0.0);
    p->noteOff(500);  // harmless
}

TEST_F(SoundEngineTest, ReverbAndDistortionFollowTheirAmounts) {
    auto p = make("Piano");
    // The reverb value is the amount × 100 held within 0 to 100, with negatives and NaN at 0, so
    // 0.35 gives 35.
    const std::vector<std::pair<float, float>> reverb = {{0.0f, 0.0f},   {0.35f, 35.0f},
                                                         {1.0f, 100.0f}, {2.5f, 100.0f},
                                                         {-1.0f, 0.0f},  {std::nanf(""), 0.0f}};
    for (auto [amount, value] : reverb) {
        p->setReverb(amount);
        EXPECT_FLOAT_EQ(p->reverbValue(), value) << amount;
    }
    // The distortion value is the amount × 20 held at 100, while the pre-gain is half the amount
    // and is not held: 9.0 gives 100 and 4.5.
    const std::vector<std::tuple<float, float, float>> distortion = {
        {0.0f, 0.0f, 0.0f}, {0.5f, 10.0f, 0.25f}, {1.0f, 20.0f, 0.5f}, {9.0f, 100.0f, 4.5f}};
    for (auto [amount, value, preGain] : distortion) {
        p->setDistortionWithOverall(amount);
        EXPECT_FLOAT_EQ(p->distortionValue(), value) << amount;
        EXPECT_FLOAT_EQ(p->distortionPreGain(), preGain) << amount;
    }
}

TEST_F(SoundEngineTest, ReverbLeavesATailAndDistortionRoughensTheSound) {
    // Holds note 60 for 0.4 s, releases all notes, then appends 1.0 s of tail, so frame 0 of the
    // result is the note's start.
    auto renderStopped = [&](float reverb, float distortion) {
        auto p = make("Piano");
        p->setReverb(reverb);
        p->setDistortionWithOverall(distortion);
        auto audio = pluck(*p, 60, 0.8f, 0.4);
        p->allNotesOff();
        auto tail = p->renderMono(frames(1.0));
        audio.insert(audio.end(), tail.begin(), tail.end());
        return audio;
    };
    const auto dry = renderStopped(0.0f, 0.0f);
    const auto wet = renderStopped(0.8f, 0.0f);
    // 17640 + 26460 frames, 0.6 s after the release; the reverberant tail there must be more than
    // five times the dry one.
    const auto late = frames(0.4) + frames(0.6);
    EXPECT_GT(rms(std::span(wet).subspan(late)), 5.0 * rms(std::span(dry).subspan(late)));

    // Distortion adds partials: the upper harmonics gain on the fundamental.
    auto brightness = [](std::span<const float> s) {
        // Brightness is the summed Goertzel level of harmonics 3 to 10 divided by the level of the
        // fundamental, each over 8192 frames from 0.05 s.
        const double f = frequencyOf(60);
        double low = 0.0, high = 0.0;
        low += testing::levelAt(s, frames(0.05), 8192, f);
        for (int k = 3; k <= 10; ++k) high += testing::levelAt(s, frames(0.05), 8192, k * f);
        return high / low;
    };
    // An amount of 5 gives distortion value 100 and pre-gain 2.5 under the mapping checked above.
    const auto distorted = renderStopped(0.0f, 5.0f);
    EXPECT_GT(brightness(distorted), 1.5 * brightness(dry));
}

// Sets reverb, distortion and reference before the first note, so the restart can be checked to
// keep all three along with the sound.
TEST_F(SoundEngineTest, TunerStopsTheEngineAndTheNextNoteRestartsItAsItWas) {
    auto p = make("Bass");
    p->setReverb(0.4f);
    p->setDistortionWithOverall(0.5f);
    p->setReferenceFrequency(445.0f);
    p->noteOn(45, 0.8f);
    ASSERT_TRUE(p->engineRunning());

    // Posted through the platform's notification centre, which make() hands to the player.
    platform.notifications().post(kOpenTuner);
    EXPECT_FALSE(p->engineRunning());
    EXPECT_TRUE(p->playingNotes().empty());
    EXPECT_EQ(rms(p->renderMono(frames(0.1))), 0.0);

    auto audio = pluck(*p, 45, 0.8f, 0.6);
    EXPECT_TRUE(p->engineRunning());
    EXPECT_EQ(p->currentSoundBank(), SoundPrograms::shared(config.resources).programFor("Bass"));
    EXPECT_EQ(p->lastSoundName(), "Bass");
    EXPECT_FLOAT_EQ(p->reverbValue(), 40.0f);
    EXPECT_FLOAT_EQ(p->distortionValue(), 10.0f);
    EXPECT_FLOAT_EQ(p->distortionPreGain(), 0.25f);
    EXPECT_FLOAT_EQ(p->referenceFrequency(), 445.0f);
    EXPECT_GT(rms(audio), 0.005);
    // At reference 445, note 45 is 445 × 2^(−24/12) = 111.25 Hz.
    auto heard = testing::notePitch(audio, frames(0.15), frequencyOf(45, 445.0));
    ASSERT_TRUE(heard);
    EXPECT_NEAR(centsBetween(frequencyOf(45, 445.0), *heard), 0.0, 35.0);
}

TEST_F(SoundEngineTest, SameProgramIsNotReloadedAndAnotherOneIs) {
    auto p = make("Ukulele");
    p->setSoundBank("Balalaika");  // the same preset: nothing changes
    EXPECT_EQ(p->lastSoundName(), "Ukulele");
    p->setSoundBank("Banjo");
    EXPECT_EQ(p->lastSoundName(), "Banjo");
    EXPECT_EQ(p->currentSoundBank(), SoundPrograms::shared(config.resources).programFor("Banjo"));
    // An unknown name falls back to the Acoustic program.
    p->setSoundBank("No Such Sound");
    EXPECT_EQ(p->currentSoundBank(),
              SoundPrograms::shared(config.resources).programFor("Acoustic"));
}

// Note 60 starts at 0 s and note 64 at 3.5 s, so each is dropped once it has been held for more
// than 7 s.
TEST_F(SoundEngineTest, WatchdogStopsANoteHeldLongerThanSevenSeconds) {
    auto p = make("Piano");
    p->noteOn(60, 0.5f);
    platform.advance(3.5);
    p->noteOn(64, 0.5f);  // started later, stopped later
    platform.advance(3.5);
    EXPECT_EQ(p->playingNotes().size(), 2u);  // 7.0 s is not more than 7 s
    // At 8.0 s note 60 has been held 8.0 s and is dropped, while note 64 has been held only 4.5 s.
    platform.advance(1.0);
    auto left = p->playingNotes();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left.begin()->first, 64);
    // At 11.5 s note 64 has been held 8.0 s as well.
    platform.advance(3.5);
    EXPECT_TRUE(p->playingNotes().empty());
}

TEST_F(SoundEngineTest, UnusableBanksLeaveASilentPlayerAndSayWhy) {
    testing::TempDir dir;
    testing::writeFile(dir / "notes.sf2", "this is not a SoundFont");
    std::filesystem::create_directory(dir / "folder.sf2");
    // Four unusable banks: a path that does not exist, a text file named .sf2, a directory named
    // .sf2, and no path at all.
    const std::vector<std::optional<std::filesystem::path>> banks = {
        dir / "missing.sf2", dir / "notes.sf2", dir / "folder.sf2", std::nullopt};
    for (const auto& bank : banks) {
        SCOPED_TRACE(bank ? bank->string() : "no bank");
        testing::LogCapture log;
        SoundEngineConfig broken = config;
        broken.soundFont = bank;
        broken.soundFontProblem = "No SoundFont found (test)";
        // The player is still built and reports its engine running but renders silence; the log
        // calls a bad path unusable and, with no path, repeats soundFontProblem.
        SoundBankPlayer p(broken, settings, platform.clock(), platform.mainQueue(), nullptr);
        p.setInstrument("Piano");
        p.noteOn(60, 0.8f);
        EXPECT_EQ(rms(p.renderMono(frames(0.3))), 0.0);
        EXPECT_TRUE(p.engineRunning());
        EXPECT_TRUE(log.contains(bank ? "Sound bank not usable" : "No SoundFont found"));
    }
}

}  // namespace
}  // namespace doveded
