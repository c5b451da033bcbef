/*
 * Helpers for tests that build Standard MIDI File bytes and look into the sequences read back from
 * them. bytesOf and append narrow ints to bytes, and rawFile wraps raw track bodies in an MThd
 * header and MTrk chunks with big-endian lengths. ReaderFixture owns the theory tables, key state
 * and chord recogniser, and its contexts point into those members, so the fixture must outlive
 * every context it hands out. metaRows and notesOf pick events out of a sequence's event array in
 * its order.
 */
#pragma once

// Small helpers for building MIDI files in the tests.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "midi/b_midi_manager.h"
#include "midi/b_sequence.h"
#include "midi/midi_file_writer.h"
#include "support/test_support.h"
#include "theory/chord_recogniser.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/theory_resources.h"

namespace doveded::testing {

// Each int keeps only its low 8 bits, so 256 becomes 0 and -1 becomes 0xFF.
inline std::vector<std::uint8_t> bytesOf(std::initializer_list<int> values) {
    std::vector<std::uint8_t> out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

inline void append(std::vector<std::uint8_t>& out, std::initializer_list<int> values) {
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
}

// The characters go in as they are, with no length prefix or terminator.
inline void appendText(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

// A header chunk followed by the given raw MTrk bodies (lengths filled in).
inline std::vector<std::uint8_t> rawFile(int format, int division,
                                         const std::vector<std::vector<std::uint8_t>>& tracks) {
    // Header length 6, then format, track count and division as 16-bit big-endian; format and
    // count get a zero high byte, so only values below 256 come out as given, while division is
    // split, e.g. 480 gives 0x01, 0xE0.
    std::vector<std::uint8_t> out =
        bytesOf({'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, format, 0, static_cast<int>(tracks.size()),
                 division >> 8, division & 0xFF});
    for (const auto& body : tracks) {
        append(out, {'M', 'T', 'r', 'k'});
        // The body length as 32-bit big-endian, e.g. 300 bytes gives 0, 0, 1, 0x2C.
        const auto n = static_cast<std::uint32_t>(body.size());
        append(out, {static_cast<int>(n >> 24), static_cast<int>((n >> 16) & 0xFF),
                     static_cast<int>((n >> 8) & 0xFF), static_cast<int>(n & 0xFF)});
        out.insert(out.end(), body.begin(), body.end());
    }
    return out;
}

// The reader with the repository's theory tables, a chord recogniser and a key state in C
// major held in memory.
struct ReaderFixture {
    TheoryResources resources{resourcesFolder()};
    KeyMemorySettings keySettings{"C", "Major"};
    KeyState keyState{keySettings};
    // Shared so that each context can hold the recogniser too.
    std::shared_ptr<const ChordRecogniser> recogniser =
        std::make_shared<ChordRecogniser>(ChordRecogniser::fromResources(resources));

    // The context holds raw pointers to the fixture's members; a folder is set only when a TempDir
    // is given, otherwise it keeps the Context's default.
    BMidiManager::Context context(const TempDir* songs = nullptr, const TempDir* inbox = nullptr) {
        BMidiManager::Context c;
        c.resources = &resources;
        c.keyState = &keyState;
        c.recogniser = recogniser;
        if (songs) c.songsFolder = songs->path();
        if (inbox) c.inboxFolder = inbox->path();
        return c;
    }
};

// The metadata events of a sequence as their field lists, with their times.
struct MetaRow {
    std::int64_t tick;
    std::vector<std::string> fields;
    bool operator==(const MetaRow&) const = default;
};

inline std::vector<MetaRow> metaRows(const BSequence& s) {
    std::vector<MetaRow> rows;
    for (const BMidiEvent* e : s.sequenceArray()) {
        // Only tempo-type events whose subtype is kMetaData count, each with its start tick.
        if (e->eventType() != BMidiEvent::kTempo) continue;
        const auto& t = static_cast<const BTempoEvent&>(*e);
        if (t.type() == BTempoEvent::kMetaData) rows.push_back({t.startTime(), t.metaData()});
    }
    return rows;
}

// The pointers point into s and are valid only while s lives and is not changed.
inline std::vector<const BMidiNote*> notesOf(const BSequence& s) {
    std::vector<const BMidiNote*> notes;
    for (const BMidiEvent* e : s.sequenceArray())
        if (e->eventType() == BMidiEvent::kNote) notes.push_back(static_cast<const BMidiNote*>(e));
    return notes;
}

}  // namespace doveded::testing
