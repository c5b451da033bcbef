#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "cli/cli.h"
#include "midi/b_sequence.h"
#include "sound/sound_bank_player.h"

namespace doveded::cli {

// midi and render: what a MIDI file holds as the Jam screen reads it, and the song played
// through the sequence player and the sampler graph into a WAV file.
std::vector<Command> midiCommands();

// The Jam screen's playback rules, shared by render and its tests.
// A transposition moves the song by -6 to +5 semitones: the interval to the new key, folded.
int foldTransposition(int semitones);
// The speed slider snaps values strictly between 0.95 and 1.05 to 1.0.
double snapSpeed(double speed);

struct RenderOptions {
    int transpose = 0;   // semitones, folded as the Jam screen does
    double speed = 1.0;  // snapped as the Jam screen's slider does
    // The track rows to play (nothing else sounds); when absent, every enabled track and the
    // notes that belong to no row.
    std::optional<std::vector<int>> rows;
    double tailSeconds = 1.5;  // let the last notes ring out
    int sampleRate = 44100;
    double maximumSeconds = 20 * 60.0;
};

struct RenderResult {
    std::vector<float> samples;  // mono
    int sampleRate = 44100;
    int noteModifier = 0;
    double speed = 1.0;
    std::int64_t notesQueued = 0;
    std::vector<int> rows;  // the rows played
};

// Seconds from the start of the song to a tick, with the song's tempo changes and the speed.
double secondsAtTick(const BSequence& sequence, std::int64_t tick, double speed);

// Plays the song on virtual time: the player's clock advances one audio block at a time, due
// events go to the sampler graph as the Jam screen hands them on, and the graph's sound is
// pulled block by block. Throws Failure when the song cannot be rendered (no SoundFont, a row
// that does not exist, longer than the limit).
RenderResult renderSequence(const std::shared_ptr<BSequence>& sequence,
                            const SoundEngineConfig& engine, const RenderOptions& options);

}  // namespace doveded::cli
