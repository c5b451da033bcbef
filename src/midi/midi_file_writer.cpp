/*
 * Builds a Standard MIDI File from events added in any order. Each Track collects encoded event
 * bytes with an absolute tick, an order rank and an insertion sequence. bytes() writes the MThd
 * header, then each track sorted by those three keys with delta times and a closing end-of-track
 * event, then any extra chunks. write() saves that output through a temporary file, and Options
 * choose running status and whether note-offs are written as zero-velocity note-ons.
 */
#include "midi/midi_file_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

namespace doveded {

namespace {

// Clamps to a valid data byte, e.g. 200 becomes 127 and -5 becomes 0.
std::uint8_t data7(int v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0, 127));
}

// Only the low four bits of the channel are used, e.g. channel 17 becomes channel 1.
std::uint8_t statusByte(int type, int channel) {
    return static_cast<std::uint8_t>(type | (channel & 0x0F));
}

void appendBe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void appendBe16(std::vector<std::uint8_t>& out, int v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

}  // namespace

// Writes seven bits per byte, most significant group first, with the high bit set on all but the
// last; only 28 bits are kept, so at most four bytes. E.g. 200 gives groups 0x48 and 0x01, written
// 0x81 0x48; 0 gives a single 0x00.
void MidiFileWriter::appendVariableLength(std::vector<std::uint8_t>& out, std::uint32_t value) {
    value &= 0x0FFFFFFF;
    std::uint8_t groups[4];
    int n = 0;
    do {
        groups[n++] = static_cast<std::uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 4);
    while (n > 1) out.push_back(static_cast<std::uint8_t>(groups[--n] | 0x80));
    out.push_back(groups[0]);
}

// Negative ticks are raised to 0. order ranks events sharing a tick (note-offs 0, everything else
// 1), and sequence, the insertion index, keeps equal ranks in the order added.
MidiFileWriter::Track& MidiFileWriter::Track::add(std::int64_t tick, int order,
                                                  std::vector<std::uint8_t> bytes) {
    events_.push_back(
        Event{std::max<std::int64_t>(tick, 0), order, events_.size(), std::move(bytes)});
    return *this;
}

MidiFileWriter::Track& MidiFileWriter::Track::noteOn(std::int64_t tick, int channel, int note,
                                                     int velocity) {
    return add(tick, 1, {statusByte(0x90, channel), data7(note), data7(velocity)});
}

MidiFileWriter::Track& MidiFileWriter::Track::noteOff(std::int64_t tick, int channel, int note,
                                                      int releaseVelocity) {
    // Rank 0 puts a note-off before any other event at the same tick, so a note that ends where
    // the same note starts again is released first.
    return add(tick, 0, {statusByte(0x80, channel), data7(note), data7(releaseVelocity)});
}

MidiFileWriter::Track& MidiFileWriter::Track::note(std::int64_t tick, std::int64_t duration,
                                                   int channel, int note, int velocity) {
    noteOn(tick, channel, note, velocity);
    // A negative duration becomes 0, and the release velocity is left at its default.
    return noteOff(tick + std::max<std::int64_t>(duration, 0), channel, note);
}

MidiFileWriter::Track& MidiFileWriter::Track::programChange(std::int64_t tick, int channel,
                                                            int program) {
    return add(tick, 1, {statusByte(0xC0, channel), data7(program)});
}

MidiFileWriter::Track& MidiFileWriter::Track::controlChange(std::int64_t tick, int channel,
                                                            int controller, int value) {
    return add(tick, 1, {statusByte(0xB0, channel), data7(controller), data7(value)});
}

MidiFileWriter::Track& MidiFileWriter::Track::pitchBend(std::int64_t tick, int channel, int value) {
    // Maps -8192..8191 to 0..16383 and writes the low seven bits, then the high seven; e.g. 0
    // gives 8192, bytes 0x00 0x40.
    const int v = std::clamp(value, -8192, 8191) + 8192;
    return add(tick, 1,
               {statusByte(0xE0, channel), static_cast<std::uint8_t>(v & 0x7F),
                static_cast<std::uint8_t>((v >> 7) & 0x7F)});
}

MidiFileWriter::Track& MidiFileWriter::Track::meta(std::int64_t tick, int type,
                                                   std::span<const std::uint8_t> data) {
    // The meta type is kept to seven bits, and the data length goes in front of the data as a
    // variable-length count.
    std::vector<std::uint8_t> bytes{0xFF, static_cast<std::uint8_t>(type & 0x7F)};
    appendVariableLength(bytes, static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return add(tick, 1, std::move(bytes));
}

MidiFileWriter::Track& MidiFileWriter::Track::meta(std::int64_t tick, int type,
                                                   std::string_view text) {
    return meta(tick, type,
                std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()),
                                              text.size()));
}

MidiFileWriter::Track& MidiFileWriter::Track::tempo(std::int64_t tick, double beatsPerMinute) {
    // Microseconds per quarter note, e.g. 120 beats per minute gives 500000, clamped to fit three
    // data bytes and to at least 1, since the reader keeps only nonzero tempos.
    const auto micros = static_cast<std::uint32_t>(
        std::clamp(std::lround(60'000'000.0 / beatsPerMinute), 1L, 0xFFFFFFL));
    const std::uint8_t data[] = {static_cast<std::uint8_t>(micros >> 16),
                                 static_cast<std::uint8_t>(micros >> 8),
                                 static_cast<std::uint8_t>(micros)};
    return meta(tick, 0x51, data);
}

MidiFileWriter::Track& MidiFileWriter::Track::timeSignature(std::int64_t tick, int numerator,
                                                            int denominator, int clocksPerClick,
                                                            int thirtySecondsPerQuarter) {
    // Finds the smallest power of two not below the denominator, capped at 7: 8 gives 3, and 6
    // rounds up to 3 as well.
    int power = 0;
    while ((1 << power) < denominator && power < 7) ++power;
    const std::uint8_t data[] = {static_cast<std::uint8_t>(numerator),
                                 static_cast<std::uint8_t>(power),
                                 static_cast<std::uint8_t>(clocksPerClick),
                                 static_cast<std::uint8_t>(thirtySecondsPerQuarter)};
    return meta(tick, 0x58, data);
}

MidiFileWriter::Track& MidiFileWriter::Track::keySignature(std::int64_t tick, int sharps,
                                                           bool minor) {
    // Negative counts are flats and are stored in two's complement, e.g. -3 as 0xFD.
    const std::uint8_t data[] = {static_cast<std::uint8_t>(static_cast<std::int8_t>(sharps)),
                                 static_cast<std::uint8_t>(minor ? 1 : 0)};
    return meta(tick, 0x59, data);
}

MidiFileWriter::Track& MidiFileWriter::Track::sysex(std::int64_t tick,
                                                    std::span<const std::uint8_t> data) {
    // An F0 event: the length as a variable-length count, then the data as given.
    std::vector<std::uint8_t> bytes{0xF0};
    appendVariableLength(bytes, static_cast<std::uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return add(tick, 1, std::move(bytes));
}

MidiFileWriter::Track& MidiFileWriter::Track::endAt(std::int64_t tick) {
    // Can only move a track's end later: bytes() never places end-of-track before the last event.
    end_ = tick;
    return *this;
}

MidiFileWriter::MidiFileWriter(int format, int division)
    : format_(format), division_(std::clamp(division, 1, 0x7FFF)) {}

MidiFileWriter::Track& MidiFileWriter::addTrack() {
    return tracks_.emplace_back();
}

// The id is cut or padded with spaces to four characters. Chunks are written after all tracks and
// are not in the header's track count, so the reader skips them.
void MidiFileWriter::addChunk(std::string_view id, std::span<const std::uint8_t> data) {
    std::string name(id.substr(0, 4));
    name.resize(4, ' ');
    chunks_.emplace_back(std::move(name), std::vector<std::uint8_t>(data.begin(), data.end()));
}

std::vector<std::uint8_t> MidiFileWriter::bytes(Options options) const {
    std::vector<std::uint8_t> out{'M', 'T', 'h', 'd'};
    appendBe32(out, 6);
    appendBe16(out, format_);
    appendBe16(out, static_cast<int>(tracks_.size()));
    appendBe16(out, division_);

    for (const Track& track : tracks_) {
        // Sorted through pointers so the stored events keep their insertion order and are not
        // copied for sorting.
        std::vector<const Track::Event*> order;
        order.reserve(track.events_.size());
        for (const auto& e : track.events_) order.push_back(&e);
        std::sort(order.begin(), order.end(), [](const Track::Event* a, const Track::Event* b) {
            if (a->tick != b->tick) return a->tick < b->tick;
            if (a->order != b->order) return a->order < b->order;
            return a->sequence < b->sequence;
        });

        std::vector<std::uint8_t> body;
        std::int64_t now = 0;
        std::uint8_t running = 0;
        for (const Track::Event* e : order) {
            // Deltas come from the sorted ticks, so each is the non-negative gap to the previous
            // event.
            appendVariableLength(body, static_cast<std::uint32_t>(e->tick - now));
            now = e->tick;
            // Copied because the note-off rewrite below changes the bytes.
            std::vector<std::uint8_t> bytes = e->bytes;
            // A note-off becomes a note-on of the same channel with velocity 0, which the reader
            // treats as a note-off; it can then share running status with surrounding note-ons.
            if ((bytes[0] & 0xF0) == 0x80 && options.noteOffAsZeroVelocity) {
                bytes[0] = static_cast<std::uint8_t>(0x90 | (bytes[0] & 0x0F));
                bytes[2] = 0;
            }
            const std::uint8_t status = bytes[0];
            if (status < 0xF0) {
                // The status byte is dropped when it repeats the previous channel status.
                const bool omit = options.runningStatus && status == running;
                body.insert(body.end(), bytes.begin() + (omit ? 1 : 0), bytes.end());
                running = status;
            } else {
                body.insert(body.end(), bytes.begin(), bytes.end());
                running = 0;  // meta and SysEx events cancel running status
            }
        }
        // The end-of-track event sits at endAt's tick when that is later than the last event,
        // otherwise at the last event.
        const std::int64_t end = std::max(now, track.end_.value_or(now));
        appendVariableLength(body, static_cast<std::uint32_t>(end - now));
        body.insert(body.end(), {0xFF, 0x2F, 0x00});

        out.insert(out.end(), {'M', 'T', 'r', 'k'});
        // The chunk length is written only after the whole body has been built.
        appendBe32(out, static_cast<std::uint32_t>(body.size()));
        out.insert(out.end(), body.begin(), body.end());
    }
    for (const auto& [id, data] : chunks_) {
        out.insert(out.end(), id.begin(), id.end());
        appendBe32(out, static_cast<std::uint32_t>(data.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

std::optional<std::string> MidiFileWriter::write(const std::filesystem::path& path,
                                                 Options options) const {
    const auto data = bytes(options);
    // Written beside the final name and moved into place, so that a failed write never leaves
    // half a file where a good one was.
    auto temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot write " + temporary.string();
        out.write(reinterpret_cast<const char*>(data.data()),
                  static_cast<std::streamsize>(data.size()));
        if (!out) return "cannot write " + temporary.string();
    }
    std::error_code ec;
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        // On a failed rename the temporary file is removed, so no .part file is left behind.
        std::filesystem::remove(temporary, ec);
        return "cannot move the file into place at " + path.string();
    }
    return std::nullopt;
}

}  // namespace doveded

namespace doveded {

// Writes with default Options.
std::optional<std::string> MidiFileWriter::write(const std::filesystem::path& path) const {
    return write(path, Options{});
}

}  // namespace doveded
