#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "platform/work_queue.h"
#include "sound/sound_bank_player.h"

namespace doveded::cli {

// render-notes: notes played through a note player into a WAV file, offline.
std::vector<Command> soundCommands();

struct NoteRenderOptions {
    // The sound identifier, as a note player takes it ("Bass", "Overdrive", "Piano" …).
    std::string sound;
    std::vector<int> notes;
    // From one note's start to the next; 0 sounds them together, as a chord.
    int gapMilliseconds = 500;
    float referenceFrequency = 440.0f;
};

struct NoteRenderResult {
    std::vector<float> samples;  // mono
    int sampleRate = 44100;
    std::string soundPlayed;  // the sound the note player chose for the identifier
};

// Each note starts gap after the one before and is held until the next one starts (a lone
// note or a chord for one second), then a second of release follows. Throws Failure when no
// SoundFont can be used.
NoteRenderResult renderNotes(const NoteRenderOptions& options, const SoundEngineConfig& engine,
                             Settings& settings, const Clock& clock, MainQueue& mainQueue,
                             WorkQueue& notePlayQueue);

}  // namespace doveded::cli
