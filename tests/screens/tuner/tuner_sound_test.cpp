// The tuner against the instrument catalogue and the note players' real sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/main_queue.h"
#include "screens/tuner/offline_tuner.h"
#include "sound/sound_bank_player.h"
#include "sound/sound_font.h"
#include "support/test_support.h"
#include "tuner/tuner_catalogue.h"
#include "tuner/tuner_instrument.h"

namespace doveded {
namespace {

// Every open string of a guitar, a bass, a ukulele and a banjo, played by the instrument's note
// player through FluidSynth, reads as its note, octave and string once the pluck has settled.
TEST(TunerSoundTest, OpenStringsPlayedByTheNotePlayersReadAsTheirNoteAndString) {
    testing::TunerCatalogue world;
    SoundEngineConfig config;
    config.output.live = false;
    config.resources = testing::resourcesFolder();
    SoundFontSearch search;
    search.resources = config.resources;
    const SoundFontLocation bank = locateSoundFont(search);
    ASSERT_TRUE(bank.file.has_value()) << bank.problem;  // the set-up installs one
    config.soundFont = bank.file;

    ManualClock clock;
    ManualMainQueue mainQueue(clock);
    for (const std::string name : {"Electric Guitar", "Bass Guitar", "Ukulele", "Banjo"}) {
        const auto instrument = tunerInstrumentFor(world.catalogue, name);
        ASSERT_TRUE(instrument.has_value());
        SoundBankPlayer player(config, world.settings, clock, mainQueue, nullptr);
        player.setInstrument(world.catalogue.effectiveSoundIdentifier(name));
        OfflineTunerOptions options;
        options.instrument = *instrument;
        const auto& notes = instrument->openStringNotes;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const int note = notes[i];
            SCOPED_TRACE(name + ", string " + std::to_string(notes.size() - i) + " (note " +
                         std::to_string(note) + ")");
            player.noteOn(note, 0.8f);
            const std::vector<float> sound = player.renderMono(44100 * 6 / 5);
            player.noteOff(note);
            player.renderMono(44100 / 2);  // let it die away before the next string

            float peak = 0.0f;
            for (float v : sound) peak = std::max(peak, std::abs(v));
            ASSERT_GT(peak, 0.0f);
            std::vector<std::int16_t> samples(sound.size());
            for (std::size_t k = 0; k < sound.size(); ++k)
                samples[k] = static_cast<std::int16_t>(std::lround(sound[k] / peak * 20000.0f));

            const auto readings = tuneSamples(samples, options);
            ASSERT_GE(readings.size(), 10u);
            // The attack of a pluck may read off for a moment: the median of five outvotes it
            // by the third reading.
            for (std::size_t k = 2; k < readings.size(); ++k) {
                const TunerReading& r = readings[k].reading;
                EXPECT_EQ(r.midiNote, note) << "at " << readings[k].time << " s: " << r.frequency;
                EXPECT_EQ(r.octave, note / 12 - 1);
                EXPECT_EQ(r.string, static_cast<int>(notes.size() - i));
                EXPECT_LE(std::abs(r.cents), 20) << r.frequency;
            }
        }
    }
}

}  // namespace
}  // namespace doveded
