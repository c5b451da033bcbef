// How loud the program plays at full volume: a strummed six-string chord, the metronome's
// clicks and built-in songs, each alone, and all three sounding together on the one mix the
// live output plays.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <span>
#include <vector>

#include "cli/midi_commands.h"
#include "metronome/click_stream.h"
#include "midi/b_midi_manager.h"
#include "platform/platform.h"
#include "sound/audio_output.h"
#include "sound/sound_bank_player.h"
#include "sound/sound_player.h"
#include "sound/sound_test_support.h"
#include "store/settings.h"

namespace doveded {
namespace {

constexpr int kRate = testing::kRate;

struct Stereo {
    std::vector<float> left, right;
    std::size_t frames() const { return left.size(); }
};

double dbfs(double v) {
    return 20.0 * std::log10(std::max(v, 1e-9));
}

double peakOf(const Stereo& s) {
    double p = 0.0;
    for (std::size_t i = 0; i < s.frames(); ++i)
        p = std::max({p, std::abs(static_cast<double>(s.left[i])),
                      std::abs(static_cast<double>(s.right[i]))});
    return p;
}

double rmsOf(const Stereo& s) {
    return std::sqrt(0.5 *
                     (std::pow(testing::rms(s.left), 2) + std::pow(testing::rms(s.right), 2)));
}

std::size_t peakFrame(const Stereo& s) {
    std::size_t at = 0;
    float p = 0.0f;
    for (std::size_t i = 0; i < s.frames(); ++i)
        if (std::max(std::abs(s.left[i]), std::abs(s.right[i])) > p) {
            p = std::max(std::abs(s.left[i]), std::abs(s.right[i]));
            at = i;
        }
    return at;
}

void report(const char* what, const Stereo& s) {
    std::cout << what << ": peak " << dbfs(peakOf(s)) << " dBFS, RMS " << dbfs(rmsOf(s))
              << " dBFS\n";
}

// A recording played back into the mix so that its loudest frame falls on the given frame of
// the mix, turned over if need be so that its peak goes upwards (the worst case for a sum).
class Recorded final : public AudioRenderer {
  public:
    Recorded(const Stereo& sound, std::size_t peakAt) : sound_(sound) {
        const std::size_t own = peakFrame(sound);
        start_ = peakAt - own;
        sign_ = std::abs(sound.left[own]) >= std::abs(sound.right[own])
                    ? (sound.left[own] < 0 ? -1.0f : 1.0f)
                    : (sound.right[own] < 0 ? -1.0f : 1.0f);
    }
    void render(int frames, float* left, float* right) override {
        for (int i = 0; i < frames; ++i, ++position_) {
            if (position_ < start_ || position_ - start_ >= sound_.frames()) continue;
            left[i] += sign_ * sound_.left[position_ - start_];
            right[i] += sign_ * sound_.right[position_ - start_];
        }
    }

  private:
    const Stereo& sound_;
    std::size_t start_ = 0;
    float sign_ = 1.0f;
    std::size_t position_ = 0;
};

struct LevelsTest : ::testing::Test {
    TestPlatform platform;
    Settings settings{&platform.defaults()};
    SoundEngineConfig config = testing::offlineSoundConfig();

    // E major strummed on a guitar's six strings, as a note player plays a string.
    Stereo chord() {
        SoundBankPlayer player(config, settings, platform.clock(), platform.mainQueue(), nullptr);
        player.setInstrument("Acoustic");
        Stereo out;
        auto renderFor = [&](std::size_t frames) {
            const std::size_t at = out.frames();
            out.left.resize(at + frames);
            out.right.resize(at + frames);
            player.render(static_cast<int>(frames), out.left.data() + at, out.right.data() + at);
        };
        for (int note : {40, 47, 52, 56, 59, 64}) {
            player.noteOn(note, 0.5f);
            renderFor(kRate * 3 / 100);  // 30 ms between the strings
        }
        renderFor(2 * kRate);
        return out;
    }

    // A bar of 4/4 at 120 bpm with the default sounds at full click volume.
    Stereo clicks() {
        SoundPlayer::setVolume(1.0f);
        auto stream = ClickStream::offline(
            std::make_shared<ClickSounds>(offlineClickConfig(testing::resourcesFolder())), 0.0);
        const char* sounds[] = {"Kick", "HiHat", "HiHat", "HiHat"};
        for (int beat = 0; beat < 4; ++beat) stream->scheduleClick(0.5 * beat, sounds[beat]);
        Stereo out;
        out.left.resize(2 * kRate);
        out.right.resize(2 * kRate);
        stream->render(2 * kRate, out.left.data(), out.right.data());
        SoundPlayer::setVolume(0.5f);
        return out;
    }

    // A built-in song as the Jam screen plays it, at full song volume.
    Stereo song(const std::string& name) {
        BMidiManager reader(BMidiManager::Context{});
        const auto sequence = reader.processMidiFile(
            testing::resourcesFolder() / "Rozazidevi" / (name + ".mid"), name);
        EXPECT_TRUE(sequence) << reader.lastError();
        if (!sequence) return {};
        const auto rendered = cli::renderSequence(sequence, config, cli::RenderOptions{});
        return {rendered.samples, rendered.samples};
    }
};

// At full volume a strummed chord and a song peak near -3 dBFS, the clicks a little below:
// loud enough beside other music programs, with room left.
TEST_F(LevelsTest, ChordsClicksAndSongsPlayAtAUsefulLevel) {
    const Stereo strum = chord();
    report("six-string chord", strum);
    EXPECT_GT(dbfs(peakOf(strum)), -6.0);
    EXPECT_LT(dbfs(peakOf(strum)), -1.0);

    const Stereo bar = clicks();
    report("metronome clicks", bar);
    EXPECT_GT(dbfs(peakOf(bar)), -10.0);
    EXPECT_LT(dbfs(peakOf(bar)), -2.0);

    for (const std::string name : {"Twelve Bar Blues", "Ballad in F", "Mixolydian Rock"}) {
        SCOPED_TRACE(name);
        const Stereo tune = song(name);
        ASSERT_GT(tune.frames(), static_cast<std::size_t>(kRate));
        report(("song \"" + name + "\"").c_str(), tune);
        EXPECT_GT(dbfs(peakOf(tune)), -6.0);
        EXPECT_LE(peakOf(tune), PeakLimiter::kCeiling + 1e-4);  // never clipped alone
    }
}

// A chord, a click and a song whose loudest moments fall on the same frame would go over full
// scale summed; on the mix no sample reaches it, and the mix is not made quiet to get there.
TEST_F(LevelsTest, ChordMetronomeAndSongTogetherDoNotClip) {
    const Stereo strum = chord(), bar = clicks(), tune = song("Mixolydian Rock");
    ASSERT_GT(tune.frames(), static_cast<std::size_t>(4 * kRate));
    const std::size_t at = std::max({peakFrame(tune), peakFrame(strum), peakFrame(bar)});
    Recorded a(tune, at), b(strum, at), c(bar, at);
    double plainPeak = 0.0;
    {
        Recorded pa(tune, at), pb(strum, at), pc(bar, at);
        std::vector<float> l(at + kRate), r(at + kRate);
        for (AudioRenderer* s : std::initializer_list<AudioRenderer*>{&pa, &pb, &pc})
            s->render(static_cast<int>(l.size()), l.data(), r.data());
        for (std::size_t i = 0; i < l.size(); ++i)
            plainPeak = std::max({plainPeak, std::abs(static_cast<double>(l[i])),
                                  std::abs(static_cast<double>(r[i]))});
    }
    ASSERT_GT(plainPeak, 1.0) << "the three together should go over full scale unmixed";

    PeakLimiter limiter(kRate);
    Stereo mixed;
    mixed.left.assign(at + kRate, 0.0f);
    mixed.right.assign(at + kRate, 0.0f);
    for (std::size_t done = 0; done < mixed.frames(); done += 512) {
        const int n = static_cast<int>(std::min<std::size_t>(512, mixed.frames() - done));
        AudioBus::mix({&a, &b, &c}, limiter, n, mixed.left.data() + done,
                      mixed.right.data() + done);
    }
    report("chord + clicks + song, mixed", mixed);
    std::cout << "  (unmixed sum peaks at " << dbfs(plainPeak) << " dBFS)\n";
    const auto clipped = std::count_if(mixed.left.begin(), mixed.left.end(),
                                       [](float v) { return std::abs(v) >= 1.0f; }) +
                         std::count_if(mixed.right.begin(), mixed.right.end(),
                                       [](float v) { return std::abs(v) >= 1.0f; });
    EXPECT_EQ(clipped, 0);
    EXPECT_LE(peakOf(mixed), PeakLimiter::kCeiling + 1e-4);
    EXPECT_GT(dbfs(peakOf(mixed)), -2.0);
}

}  // namespace
}  // namespace doveded
