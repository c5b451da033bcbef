#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace doveded {

// Writes Standard MIDI Files. The built-in songs are made with it, and the tests and
// benchmarks build their files with it.
//
// Events are given with absolute ticks in any order; each track is written sorted by time,
// note-offs before other events of the same tick (so a note that ends where the next one of
// the same key starts does not swallow it), everything else in the order given.
class MidiFileWriter {
  public:
    struct Options {
        bool runningStatus = true;          // omit repeated status bytes
        bool noteOffAsZeroVelocity = true;  // note-off as note-on with velocity 0
    };

    class Track {
      public:
        Track& noteOn(std::int64_t tick, int channel, int note, int velocity);
        Track& noteOff(std::int64_t tick, int channel, int note, int releaseVelocity = 0);
        // A note-on and its note-off.
        Track& note(std::int64_t tick, std::int64_t duration, int channel, int note, int velocity);
        Track& programChange(std::int64_t tick, int channel, int program);
        Track& controlChange(std::int64_t tick, int channel, int controller, int value);
        // value -8192..8191, 0 is the centre.
        Track& pitchBend(std::int64_t tick, int channel, int value);
        Track& meta(std::int64_t tick, int type, std::span<const std::uint8_t> data);
        Track& meta(std::int64_t tick, int type, std::string_view text);
        Track& text(std::int64_t tick, std::string_view text) { return meta(tick, 0x01, text); }
        Track& trackName(std::int64_t tick, std::string_view name) {
            return meta(tick, 0x03, name);
        }
        Track& tempo(std::int64_t tick, double beatsPerMinute);
        // denominator a power of two; clocks per click and 32nd notes per quarter as written.
        Track& timeSignature(std::int64_t tick, int numerator, int denominator,
                             int clocksPerClick = 24, int thirtySecondsPerQuarter = 8);
        // sharps -7..7 (negative for flats), minor or major.
        Track& keySignature(std::int64_t tick, int sharps, bool minor);
        Track& sysex(std::int64_t tick, std::span<const std::uint8_t> data);
        // The end-of-track event's time; by default the time of the last event.
        Track& endAt(std::int64_t tick);

      private:
        friend class MidiFileWriter;
        struct Event {
            std::int64_t tick;
            int order;  // 0 for note-offs, 1 for the rest: note-offs first at one tick
            std::size_t sequence;
            std::vector<std::uint8_t> bytes;  // status byte first
        };
        Track& add(std::int64_t tick, int order, std::vector<std::uint8_t> bytes);
        std::vector<Event> events_;
        std::optional<std::int64_t> end_;
    };

    // division: ticks per quarter note (1..32767).
    MidiFileWriter(int format, int division);

    Track& addTrack();
    // A chunk of another kind, written after the tracks (readers must skip it).
    void addChunk(std::string_view id, std::span<const std::uint8_t> data);

    std::vector<std::uint8_t> bytes(Options options) const;
    std::vector<std::uint8_t> bytes() const { return bytes(Options{}); }
    // Writes the file; an error text on failure, nothing on success.
    std::optional<std::string> write(const std::filesystem::path& path, Options options) const;
    std::optional<std::string> write(const std::filesystem::path& path) const;

    // A number in the variable-length form of delta times and lengths.
    static void appendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value);

  private:
    int format_;
    int division_;
    std::deque<Track> tracks_;  // addTrack hands out references that must stay valid
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> chunks_;
};

}  // namespace doveded
