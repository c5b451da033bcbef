#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "midi/b_midi_event.h"
#include "midi/stable_store.h"

namespace doveded {

// A song as one list of events ordered by start time, with its track names, the tracks the
// user has enabled, its scale and key information and its time base.
//
// The sequence owns its events (kept in typed stores whose elements never move) and lists them
// in sequenceArray(). It is built on one thread; afterwards the player reads the list while the
// track list changes the enabled tracks from another thread, so the track map is atomic.
class BSequence {
  public:
    // Track numbers 0 to 16 own a bit of the track map.
    static constexpr std::int64_t kHighestMappedTrack = 16;

    BSequence() = default;
    BSequence(const BSequence&) = delete;
    BSequence& operator=(const BSequence&) = delete;

    // Appends an event (stored by the sequence) and counts it; returns the stored event.
    BMidiNote& addEvent(const BMidiNote& note);
    BTempoEvent& addEvent(BTempoEvent event);
    BChannelEvent& addEvent(const BChannelEvent& event);
    // A note made in place, for the reader to fill in: a note built beside the list and then
    // copied in costs the copy.
    BMidiNote& addNote(std::int64_t startTime);
    // Room for this many more events, of which so many notes and channel messages, so that
    // building a song allocates once for each kind.
    void reserve(std::size_t events, std::size_t notes, std::size_t channelMessages);

    // Sorts by start time; events with equal start times keep the order they were added in.
    void sortSequenceByStartTime();

    const std::vector<const BMidiEvent*>& sequenceArray() const { return events_; }
    // The notes in the order they were added, for assigning their voices.
    StableStore<BMidiNote>& notes() { return notes_; }
    const StableStore<BMidiNote>& notes() const { return notes_; }
    std::int64_t eventCount() const { return eventCount_; }

    // --- tracks and rows
    // The new row is the current number of names; it maps to the track, which is enabled.
    void addTrackName(const std::string& name, std::int64_t trackNumber);
    const std::vector<std::string>& trackNames() const { return trackNames_; }
    // The row's track number; -1 for a row that does not exist.
    std::int64_t trackNumberForRow(std::int64_t row) const;
    // Whether the track's bit is set; false for tracks that own no bit.
    bool checkTrack(std::int64_t trackNumber) const;
    bool checkRow(std::int64_t row) const { return checkTrack(trackNumberForRow(row)); }
    void addTrackToMap(std::int64_t trackNumber);
    void removeTrackFromMap(std::int64_t trackNumber);
    void selectRow(std::int64_t row) { addTrackToMap(trackNumberForRow(row)); }
    void deselectRow(std::int64_t row) { removeTrackFromMap(trackNumberForRow(row)); }
    std::uint64_t trackMap() const { return trackMap_.load(std::memory_order_relaxed); }
    // Whether a note of this track should sound: tracks that own a bit follow it; notes of no
    // switchable track (a format-0 channel that never chose a program, or a track numbered
    // beyond the map) cannot be turned off, so they always sound.
    bool isTrackAudible(std::int64_t trackNumber) const;

    // --- length
    // Start of the last event, 0 when empty; also brings eventCount up to date.
    std::int64_t getSequenceLength();
    // The length in seconds at the song's tempo and resolution; 0 when either is not positive.
    double getSequenceLengthInSeconds();
    // The latest end of any event (a note's end, any other event's start): how long the song
    // sounds.
    std::int64_t endOfLastNote() const;

    // --- scale and key
    // Scale type -> key name, from the file's scale markers.
    const std::map<std::string, std::string>& scaleNames() const { return scaleNames_; }
    void setScaleName(const std::string& scaleType, const std::string& keyName) {
        scaleNames_[scaleType] = keyName;
    }
    // The scale type the key estimation chose (kept apart from the markers' names).
    const std::optional<std::string>& estimatedScaleType() const { return estimatedScaleType_; }
    void setEstimatedScaleType(std::string scaleType) {
        estimatedScaleType_ = std::move(scaleType);
    }
    // "Major" until set.
    const std::string& rootScaleType() const { return rootScaleType_; }
    void setRootScaleType(std::string t) {
        rootScaleType_ = std::move(t);
        rootScaleTypeSet_ = true;
    }
    bool hasRootScaleType() const { return rootScaleTypeSet_; }
    const std::string& rootNote() const { return rootNote_; }
    void setRootNote(std::string n) { rootNote_ = std::move(n); }
    bool isMinor() const { return isMinor_; }
    void setIsMinor(bool m) { isMinor_ = m; }

    std::int64_t PPQN() const { return ppqn_; }
    void setPPQN(std::int64_t v) { ppqn_ = v; }
    double BPM() const { return bpm_; }
    void setBPM(double v) { bpm_ = v; }

  private:
    static bool hasBit(std::int64_t trackNumber) {
        return trackNumber >= 0 && trackNumber <= kHighestMappedTrack;
    }

    StableStore<BMidiNote> notes_;
    StableStore<BTempoEvent> tempos_;
    StableStore<BChannelEvent> channels_;
    std::vector<const BMidiEvent*> events_;
    std::int64_t eventCount_ = 0;

    std::vector<std::string> trackNames_;
    std::vector<std::int64_t> rowMap_;
    std::atomic<std::uint64_t> trackMap_{0};

    std::map<std::string, std::string> scaleNames_;
    std::optional<std::string> estimatedScaleType_;
    std::string rootScaleType_ = "Major";
    bool rootScaleTypeSet_ = false;
    std::string rootNote_;
    bool isMinor_ = false;
    std::int64_t ppqn_ = 96;
    double bpm_ = 120.0;
};

}  // namespace doveded
