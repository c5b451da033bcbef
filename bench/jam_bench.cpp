// The Jam screen: how long a large MIDI file takes from opening to its first note, how far the
// song clock strays from the audio over an hour, and what a display frame of a playing song
// costs with the fretboard following it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "midi/b_midi_clock.h"
#include "midi/midi_file_writer.h"
#include "screen_bench_rig.h"
#include "screens/jam/rozazidevi_view_controller.h"
#include "sound/audio_manager.h"

namespace doveded {
namespace {

using Rig = bench::ScreenBenchRig<RozazideviViewController>;

// A song of about `bytes` bytes: eight tracks of chords and runs with chord markers, at 480
// ticks per quarter note.
std::filesystem::path writeLargeSong(const std::filesystem::path& dir, std::size_t bytes) {
    MidiFileWriter writer(1, 480);
    auto& conductor = writer.addTrack();
    conductor.tempo(0, 120).timeSignature(0, 4, 4).keySignature(0, 0, false);
    std::vector<MidiFileWriter::Track*> tracks;
    for (int t = 0; t < 8; ++t) {
        auto& track = writer.addTrack();
        track.trackName(0, "Part " + std::to_string(t + 1)).programChange(0, t, t * 8);
        tracks.push_back(&track);
    }
    // About 4 bytes a note-on or note-off with running status.
    const std::size_t notes = bytes * 10 / 62;
    const char* chords[] = {"Major:C", "Minor:A", "Major:F", "7:G"};
    for (std::size_t i = 0; i < notes; ++i) {
        const auto tick = static_cast<std::int64_t>(i / 8) * 120;
        const int t = static_cast<int>(i % 8);
        tracks[static_cast<std::size_t>(t)]->note(tick, 110, t, 48 + static_cast<int>((i * 7) % 36),
                                                  90);
        if (i % 256 == 0) tracks[0]->text(tick, std::string("@IMP_CHORD:") + chords[(i / 256) % 4]);
    }
    std::filesystem::create_directories(dir);
    const auto path = dir / "large.mid";
    writer.write(path);
    return path;
}

// From the file to the first note sent to the sampler graph: reading, key estimation, chord
// recognition, the sampler graph's set-up, the player's start and its first frame.
void BM_OpenLargeSongToFirstNote(benchmark::State& state) {
    Rig rig("jam_open", "Electric Guitar");
    rig.show(0.1);
    const auto path = writeLargeSong(rig.dir, static_cast<std::size_t>(state.range(0)) << 10);
    bool sounded = false;
    for (auto _ : state) {
        sounded = false;
        if (!rig.screen->openMidiFileWithFullPath(path)) {
            state.SkipWithError("the song could not be opened");
            return;
        }
        rig.screen->audioManager().setNoteObserver(
            [&](std::uint8_t status, std::uint8_t, std::uint8_t, std::int32_t) {
                sounded = sounded || status == 144;
            });
        rig.screen->playCurrentTrack();
        for (int frame = 0; frame < 10 && !sounded; ++frame) rig.platform.advance(1.0 / 60);
        rig.screen->stop();
    }
    if (!sounded) state.SkipWithError("no note sounded");
    state.counters["file_kb"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}
BENCHMARK(BM_OpenLargeSongToFirstNote)->Arg(1024)->ArgName("kb")->Unit(benchmark::kMillisecond);

// The clock as the screen runs it: read on every display frame (60 a second) while the audio
// advances in periods of 512 frames at 44.1 kHz, for an hour of sound. The drift is where the
// clock's pulses put the song against the audio's own time; it stays within one pulse when
// nothing accumulates.
void BM_SongClockAgainstAudioOverAnHour(benchmark::State& state) {
    double worst = 0.0, last = 0.0;
    for (auto _ : state) {
        ManualClock clock;
        BMidiClock midi(clock);
        midi.setPPQN(480);
        midi.setBPM(119.999);
        midi.restart();
        constexpr int kRate = 44100, kPeriod = 512;
        std::int64_t samples = 0;
        double nextFrame = 0.0;
        worst = 0.0;
        const std::int64_t hour = std::int64_t{kRate} * 3600;
        while (samples < hour) {
            samples += kPeriod;
            const double audioTime = static_cast<double>(samples) / kRate;
            // Display frames due within this period read the clock at their time.
            while (nextFrame <= audioTime) {
                clock.set(nextFrame);
                const std::int64_t pulses = midi.update();
                const double songTime = static_cast<double>(pulses) * midi.tickDuration();
                // A pulse lasts tickDuration: within that the clock is exact.
                last = (nextFrame - songTime) * 1000.0;
                worst = std::max(worst, std::abs(last) - midi.tickDuration() * 1000.0);
                nextFrame += 1.0 / 60.0;
            }
        }
        benchmark::DoNotOptimize(samples);
    }
    state.counters["drift_beyond_one_pulse_ms"] = std::max(0.0, worst);
    state.counters["drift_at_end_ms"] = last;
}
BENCHMARK(BM_SongClockAgainstAudioOverAnHour)->Unit(benchmark::kMillisecond)->Iterations(1);

// One display frame of a playing song in each display mode: the clock, the player's events,
// the sampler graph's queue and the fretboard following the song. The share of one core is
// this time times 60 frames a second (the drawing of the window comes on top).
void BM_PlayingFrame(benchmark::State& state) {
    Rig rig("jam_frame", "Electric Guitar");
    rig.show(0.1);
    const auto song = rig.platform.paths().resources / "Rozazidevi" / "Twelve Bar Blues.mid";
    if (!rig.screen->openMidiFileWithFullPath(song)) {
        state.SkipWithError("the built-in song could not be opened");
        return;
    }
    rig.screen->modeSelected(static_cast<int>(state.range(0)));
    rig.screen->repeatButtonPushed();
    rig.screen->playCurrentTrack();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) rig.platform.advance(1.0 / 60);
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    state.counters["core_share_percent"] =
        spent.count() / static_cast<double>(state.iterations()) * 60.0 * 100.0;
}
BENCHMARK(BM_PlayingFrame)->DenseRange(0, 3)->ArgName("mode")->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace doveded

BENCHMARK_MAIN();
