#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "screens/song_writer/song.h"

namespace doveded {

class DovededSharedData;

// A song's chords as sounding notes: each chord entry's fingering on the song's instrument.
// Chords without a fingering are left out of what sounds.
using ChordNotesLookup = std::function<std::optional<std::vector<int>>(const std::string& chord)>;

// The timing of exported songs: 480 ticks per quarter note at 120 beats per minute, so a
// second is 960 ticks.
inline constexpr int kSongMidiDivision = 480;
inline constexpr double kSongMidiTicksPerSecond = 960.0;

// A standard MIDI file (format 1: a tempo track and the song's track). Every chord and note
// starts at its time and lasts until the next entry (at most two seconds, one second for the
// last); each chord's name is a text event at its start. Rests sound nothing.
std::vector<std::uint8_t> songMidiBytes(const SongUnmanaged& song, const ChordNotesLookup& notes,
                                        int program);

// One chord diagram of the sheet: the frets per string (−99 muted) or, for a single note, the
// one string and fret.
struct ChordSheetEntry {
    std::string name;
    std::vector<int> frets;  // empty: no fingering found, the name alone is shown
};

// A printable chord sheet as PDF: the title lines, then each entry's name and diagram in
// order, five to a row, as many pages as needed. Answers the number of pages written.
std::vector<std::uint8_t> chordSheetPdf(const std::vector<std::string>& titleLines,
                                        const std::vector<ChordSheetEntry>& entries,
                                        int* pages = nullptr);

// The chords of a song on its instrument (a song without a known instrument uses the current
// one), as the MIDI file and the sheet use them.
ChordNotesLookup songChordNotes(DovededSharedData& hub, const std::string& instrument);
std::vector<ChordSheetEntry> songSheetEntries(DovededSharedData& hub, const SongUnmanaged& song);

// Written to a file; an error text on failure.
std::optional<std::string> writeSongMidi(DovededSharedData& hub, const SongUnmanaged& song,
                                         const std::filesystem::path& path);
std::optional<std::string> writeSongChordSheet(DovededSharedData& hub, const SongUnmanaged& song,
                                               const std::filesystem::path& path,
                                               int* pages = nullptr);

}  // namespace doveded
