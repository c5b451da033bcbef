/*
 * Reads Standard MIDI File bytes into tracks of time-ordered events and answers questions about
 * the result. MidiFile::read checks and loads a file from disk, and parse hands the bytes to
 * MidiFileParser. Its run walks the MThd header and the chunks, and calls readTrack on each MTrk
 * chunk. The MidiFile keeps the bytes, so a meta event stores only an offset and length into them,
 * which metaBytes and infoDictionary later read through. Note pairing uses head_ and tail_ tables
 * on the parser that are emptied after each track, and SMPTE-timed files have every tick rescaled
 * once all tracks are read.
 */
#include "midi/midi_file.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <system_error>

namespace doveded {

namespace {

// Reads four bytes as a big-endian unsigned number, the byte order of every multi-byte field in a
// MIDI file; the caller must already have checked that four bytes exist.
std::uint32_t be32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Big-endian 16-bit read; e.g. bytes 0x01 0xE0 give 480.
std::uint16_t be16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

// Formats the low eight bits as "0x" and two upper-case hex digits for error messages, e.g. 9
// gives "0x09".
std::string hexByte(unsigned b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", b & 0xFFu);
    return buf;
}

// Accepts only well-formed UTF-8: the lead byte fixes how many continuation bytes follow, and each
// sequence must decode to a code point that is not overlong, not above U+10FFFF and not a
// surrogate.
bool isValidUtf8(std::span<const std::uint8_t> s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const std::uint8_t c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t n = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The sequence occupies positions i to i + n, so i + n must still be inside the span; a
        // lead byte at the very end fails here.
        if (i + n >= s.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (s[i + k] & 0x3F);
        }
        // Smallest code point each sequence length may encode; e.g. C0 80 decodes to 0, below the
        // two-byte minimum of 0x80, so it is refused as overlong.
        static constexpr std::uint32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMinimum[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace

// Valid UTF-8 is copied unchanged; otherwise every byte is taken as a Latin-1 character and
// encoded, so byte 0xE9 becomes C3 A9. Each byte yields one or two output bytes, which the reserve
// of twice the size covers.
std::string textFromBytes(std::span<const std::uint8_t> bytes) {
    if (isValidUtf8(bytes)) return std::string(bytes.begin(), bytes.end());
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

// Reads the chunks and tracks of one file into a MidiFile. Every read is checked against the
// end of the bytes before it happens.
class MidiFileParser {
  public:
    // Holds a reference to the file being filled, so the parser must not outlive it; run reads its
    // bytes_ and sets its format, resolution, SMPTE flag and tracks.
    explicit MidiFileParser(MidiFile& file) : file_(file) {}

    // Nothing on success, the reason otherwise.
    std::optional<std::string> run() {
        const auto& bytes = file_.bytes_;
        const std::size_t size = bytes.size();
        if (size == 0) return "the file is empty";
        if (size < 8 || std::memcmp(bytes.data(), "MThd", 4) != 0)
            return "not a Standard MIDI File: it does not begin with an MThd header";
        // The header length comes from the file, so it is checked against the six fields read next
        // and against the bytes actually present before any of them is read.
        const std::uint32_t headerLength = be32(bytes.data() + 4);
        if (headerLength < 6)
            return std::string("the MThd header is ") + std::to_string(headerLength) +
                   " bytes long; it needs at least 6";
        // size is at least 8 here, so size - 8 cannot wrap.
        if (headerLength > size - 8)
            return std::string("the file is truncated: its MThd header claims ") +
                   std::to_string(headerLength) + " bytes but only " + std::to_string(size - 8) +
                   " follow";
        // Format, track count and division sit at offsets 8, 10 and 12, inside the six header
        // bytes just guaranteed.
        const int format = be16(bytes.data() + 8);
        const int trackCount = be16(bytes.data() + 10);
        const std::uint16_t division = be16(bytes.data() + 12);
        if (format > 2)
            return std::string("MIDI file format ") + std::to_string(format) +
                   " does not exist (0, 1 or 2)";
        file_.format_ = format;

        double smpteTicksPerSecond = 0.0;
        // Bit 15 set means SMPTE timing: the high byte is the negative frame rate in two's
        // complement and the low byte is ticks per frame. E.g. 0xE728 has high byte 0xE7, which is
        // -25, so 25 frames, and 0x28 = 40 ticks per frame, giving 1000 ticks per second.
        if (division & 0x8000) {
            const int frames = -static_cast<int>(static_cast<std::int8_t>(division >> 8));
            const int ticksPerFrame = division & 0xFF;
            double framesPerSecond = 0.0;
            switch (frames) {
                case 24:
                case 25:
                case 30:
                    framesPerSecond = frames;
                    break;
                case 29:
                    framesPerSecond = 30000.0 / 1001.0;  // drop-frame
                    break;
                default:
                    return std::string("SMPTE time division with ") + std::to_string(frames) +
                           " frames per second (only 24, 25, 29 and 30 exist)";
            }
            if (ticksPerFrame == 0) return "SMPTE time division with 0 ticks per frame";
            smpteTicksPerSecond = framesPerSecond * ticksPerFrame;
            file_.smpte_ = true;
            // Only the resolution is set here; the ticks are rescaled to it by convertSmpte after
            // every track has been read.
            file_.resolution_ = MidiFile::kSmpteResolution;
        } else {
            if (division == 0) return "the time division is 0 ticks per quarter note";
            file_.resolution_ = division;
        }

        // Tracks start right after the header's declared length, so header bytes beyond the six
        // fields are passed over.
        std::size_t pos = 8 + std::size_t{headerLength};
        // Reserve no more tracks than the bytes left could hold.
        file_.tracks_.reserve(std::min<std::size_t>(trackCount, (size - pos) / 8));
        int found = 0;
        // Only MTrk chunks count toward the announced track count; other chunks pass the same
        // length check and are stepped over, and nothing after the last announced track is looked
        // at.
        while (found < trackCount) {
            if (pos == size)
                return std::string("the file is truncated: its header announces ") +
                       std::to_string(trackCount) + " tracks but it ends after " +
                       std::to_string(found);
            if (size - pos < 8)
                return std::string("the file is truncated inside a chunk header at byte ") +
                       std::to_string(pos);
            const std::uint32_t length = be32(bytes.data() + pos + 4);
            // Compared as length > remaining rather than pos + 8 + length > size, so the sum
            // cannot overflow for a length near 2^32.
            if (length > size - pos - 8)
                return std::string("the file is truncated: the chunk at byte ") +
                       std::to_string(pos) + " claims " + std::to_string(length) +
                       " bytes but only " + std::to_string(size - pos - 8) + " remain";
            if (std::memcmp(bytes.data() + pos, "MTrk", 4) == 0) {
                // readTrack's message already names its byte offset; only the track number is
                // prefixed.
                if (auto error = readTrack(pos + 8, pos + 8 + length))
                    return std::string("track ") + std::to_string(found) + ": " + *error;
                ++found;
            }
            pos += 8 + std::size_t{length};
        }
        // Runs last because it rescales every track's ticks and removes tempo events from all
        // tracks.
        if (file_.smpte_) convertSmpte(smpteTicksPerSecond);
        return std::nullopt;
    }

  private:
    // Decodes the events between begin and end into a new Track appended to the file, pairing
    // note-ons with note-offs into Note events that carry durations. tick accumulates deltas into
    // an absolute time; running holds the last channel status for messages that arrive without
    // one.
    std::optional<std::string> readTrack(std::size_t begin, std::size_t end) {
        const std::uint8_t* const base = file_.bytes_.data();
        const std::uint8_t* p = base + begin;
        const std::uint8_t* const stop = base + end;
        const auto at = [&](const std::uint8_t* q) {
            return std::string(" at byte ") + std::to_string(static_cast<std::size_t>(q - base));
        };

        MidiFile::Track& track = file_.tracks_.emplace_back();
        auto& events = track.events;
        // A note pair takes at least six bytes; other events at least three.
        events.reserve((end - begin) / 6);

        std::int64_t tick = 0;
        std::uint8_t running = 0;
        // touched_ lists the keys whose note queues this track uses; it starts empty so
        // closeHeldNotes visits only keys of this track.
        touched_.clear();

        while (p < stop) {
            // Delta time: at most four bytes of seven bits.
            std::uint32_t delta = 0;
            // Seven bits per byte, high bit set on all but the last; four bytes give at most 28
            // bits, e.g. 0x81 0x48 is 128 + 72 = 200.
            for (int i = 0;; ++i) {
                if (p >= stop) return "the track ends inside a delta time" + at(p);
                if (i == 4) return "a delta time is longer than four bytes" + at(p);
                const std::uint8_t c = *p++;
                delta = (delta << 7) | (c & 0x7Fu);
                if (!(c & 0x80)) break;
            }
            tick += delta;
            if (p >= stop) return "the track ends after a delta time, without an event" + at(p);

            // A byte with the high bit set is a new status and is consumed; otherwise it is the
            // first data byte of a message repeating the running status, and it is left in place
            // for the data read below.
            std::uint8_t status = *p;
            if (status & 0x80) {
                ++p;
            } else {
                if (running == 0)
                    return "a data byte " + hexByte(status) + " has no status" + at(p);
                status = running;
            }

            // Channel messages (0x80 to 0xEF) set the running status. Program change and channel
            // pressure carry one data byte, the rest two.
            if (status < 0xF0) {
                running = status;
                const std::uint8_t type = status & 0xF0;
                const std::size_t need = (type == 0xC0 || type == 0xD0) ? 1 : 2;
                if (static_cast<std::size_t>(stop - p) < need)
                    return "the track ends inside a channel message" + at(p);
                const std::uint8_t d1 = p[0];
                const std::uint8_t d2 = need == 2 ? p[1] : 0;
                // Both bytes are checked together; for a one-byte message d2 is 0 and cannot fail
                // the check.
                if ((d1 | d2) & 0x80) return "a channel message has a data byte above 127" + at(p);
                p += need;
                // A note-on with velocity 0 is handled as a note-off with release velocity 0.
                if (type == 0x90 && d2 != 0) {
                    noteOn(events, tick, status, d1, d2);
                } else if (type == 0x80 || type == 0x90) {
                    noteOff(events, tick, status, d1, type == 0x80 ? d2 : 0);
                } else {
                    // Polyphonic pressure, control change, program change, channel pressure and
                    // pitch bend are kept as their raw status and data bytes.
                    MidiFileEvent& e = events.emplace_back();
                    e.tick = tick;
                    e.kind = MidiFileEvent::Kind::Channel;
                    e.status = status;
                    e.data1 = d1;
                    e.data2 = d2;
                }
                continue;
            }

            if (status == 0xFF) {
                if (p >= stop) return "the track ends inside a meta event" + at(p);
                const std::uint8_t metaType = *p++;
                std::uint32_t length = 0;
                // readLength moves p past the length and guarantees that length bytes remain, so
                // the data reads below stay inside the track.
                if (auto error = readLength(p, stop, length, base)) return error;
                // End of track stops this track: any bytes left in the chunk after it are ignored,
                // and its tick becomes endTick.
                if (metaType == 0x2F) {
                    p += length;
                    break;
                }
                if (metaType == 0x51) {
                    // Set tempo: three bytes of microseconds per quarter note. A tempo of zero
                    // would make time stand still; it is left out.
                    if (length >= 3) {
                        // E.g. 07 A1 20 is 500000 microseconds per quarter note, 120 beats per
                        // minute; data bytes beyond the third are ignored.
                        const std::uint32_t micros =
                            (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
                        if (micros > 0) {
                            MidiFileEvent& e = events.emplace_back();
                            e.tick = tick;
                            e.kind = MidiFileEvent::Kind::Tempo;
                            e.value = micros;
                        }
                    }
                } else {
                    MidiFileEvent& e = events.emplace_back();
                    e.tick = tick;
                    e.kind = MidiFileEvent::Kind::Meta;
                    e.status = metaType;
                    // Only the data's offset within the whole file is kept, not a copy; metaBytes
                    // turns offset and length back into bytes.
                    e.value = static_cast<std::uint32_t>(p - base);
                    e.length = length;
                }
                p += length;
                continue;
            }

            if (status == 0xF0 || status == 0xF7) {
                // SysEx and escaped data: skipped. They cancel running status.
                running = 0;
                std::uint32_t length = 0;
                if (auto error = readLength(p, stop, length, base)) return error;
                p += length;
                continue;
            }

            // Any other status from 0xF1 to 0xFE is refused, with the offset of the status byte
            // that p has already passed.
            return "status byte " + hexByte(status) + " (a system message) cannot stand in a file" +
                   at(p - 1);
        }
        // Without an end-of-track event this is the time of the last delta read.
        track.endTick = tick;
        closeHeldNotes(events, tick);
        return std::nullopt;
    }

    // Reads a variable-length count and checks that that many bytes are left.
    static std::optional<std::string> readLength(const std::uint8_t*& p, const std::uint8_t* stop,
                                                 std::uint32_t& length, const std::uint8_t* base) {
        length = 0;
        for (int i = 0;; ++i) {
            if (p >= stop)
                return std::string("the track ends inside a length at byte ") +
                       std::to_string(static_cast<std::size_t>(p - base));
            if (i == 4)
                return std::string("a length is longer than four bytes at byte ") +
                       std::to_string(static_cast<std::size_t>(p - base));
            const std::uint8_t c = *p++;
            length = (length << 7) | (c & 0x7Fu);
            if (!(c & 0x80)) break;
        }
        // Checked against the bytes left in the track, not the file, so a meta or SysEx event
        // cannot reach into the next chunk.
        if (length > static_cast<std::size_t>(stop - p))
            return std::string("an event claims ") + std::to_string(length) + " bytes but only " +
                   std::to_string(stop - p) + " remain in its track at byte " +
                   std::to_string(static_cast<std::size_t>(p - base));
        return std::nullopt;
    }

    // Held notes of each key and channel wait in a first-in, first-out list threaded through
    // the events (the link, index + 1, sits in the note's unused value field).
    void noteOn(std::vector<MidiFileEvent>& events, std::int64_t tick, std::uint8_t status,
                std::uint8_t note, std::uint8_t velocity) {
        // index + 1 is stored so that 0 can mean an empty queue in head_ and tail_ and the end of
        // a chain in value.
        const auto index = static_cast<std::uint32_t>(events.size());
        MidiFileEvent& e = events.emplace_back();
        e.tick = tick;
        e.kind = MidiFileEvent::Kind::Note;
        // Normalised to 0x90 plus the channel, whichever status byte arrived.
        e.status = static_cast<std::uint8_t>(0x90 | (status & 0x0F));
        e.data1 = note;
        e.data2 = velocity;
        // One queue per channel and note: channel in bits 7 to 10, note in bits 0 to 6, e.g.
        // channel 2, note 60 gives 2 * 128 + 60 = 316.
        const unsigned key = ((status & 0x0Fu) << 7) | note;
        // An empty queue takes this note as its head and records the key for cleanup; otherwise
        // the current tail note's link is pointed at this note.
        if (head_[key] == 0) {
            head_[key] = index + 1;
            touched_.push_back(static_cast<std::uint16_t>(key));
        } else {
            events[tail_[key] - 1].value = index + 1;
        }
        tail_[key] = index + 1;
    }

    void noteOff(std::vector<MidiFileEvent>& events, std::int64_t tick, std::uint8_t status,
                 std::uint8_t note, std::uint8_t releaseVelocity) {
        const unsigned key = ((status & 0x0Fu) << 7) | note;
        const std::uint32_t first = head_[key];
        if (first == 0) return;  // a note-off for a note that is not held: nothing to end
        // The oldest held note of the key ends here: its link becomes the new head and its value
        // goes back to 0. tail_ is left as is when the queue empties; noteOn looks at head_ first
        // and then overwrites tail_.
        MidiFileEvent& e = events[first - 1];
        head_[key] = e.value;
        e.value = 0;
        // E.g. a note-on at tick 100 and its note-off at tick 340 give duration 240.
        e.duration = tick - e.tick;
        e.releaseVelocity = releaseVelocity;
    }

    // Gives every note still queued in this track a duration up to endTick and clears head_ and
    // tail_ for those keys, so the next track starts with empty tables.
    void closeHeldNotes(std::vector<MidiFileEvent>& events, std::int64_t endTick) {
        for (const std::uint16_t key : touched_) {
            std::uint32_t i = head_[key];
            while (i != 0) {
                MidiFileEvent& e = events[i - 1];
                i = e.value;
                e.value = 0;
                e.duration = endTick - e.tick;
            }
            head_[key] = 0;
            tail_[key] = 0;
        }
        touched_.clear();
    }

    // Rescales ticks from SMPTE ticks per second to kSmpteResolution ticks per quarter note at a
    // fixed 120 beats per minute. With 1000 ticks per second the scale is 2 * 480 / 1000 = 0.96,
    // so tick 1000, one second, becomes 960, two quarter notes.
    void convertSmpte(double ticksPerSecond) {
        // A quarter note at 120 beats per minute lasts half a second.
        const double scale = 2.0 * static_cast<double>(MidiFile::kSmpteResolution) / ticksPerSecond;
        const auto convert = [scale](std::int64_t t) {
            return static_cast<std::int64_t>(std::llround(static_cast<double>(t) * scale));
        };
        for (auto& track : file_.tracks_) {
            auto& ev = track.events;
            // Tempo events are dropped because the converted ticks no longer depend on any tempo.
            ev.erase(std::remove_if(ev.begin(), ev.end(),
                                    [](const MidiFileEvent& e) {
                                        return e.kind == MidiFileEvent::Kind::Tempo;
                                    }),
                     ev.end());
            for (auto& e : ev) {
                const std::int64_t start = convert(e.tick);
                if (e.kind == MidiFileEvent::Kind::Note)
                    e.duration = convert(e.tick + e.duration) - start;
                e.tick = start;
            }
            track.endTick = convert(track.endTick);
        }
    }

    MidiFile& file_;
    // Per channel and note, head_ and tail_ hold index + 1 of the oldest and newest held note in
    // the current track's events, 0 when none.
    std::array<std::uint32_t, 16 * 128> head_{};
    std::array<std::uint32_t, 16 * 128> tail_{};
    std::vector<std::uint16_t> touched_;
};

// Takes ownership of the bytes so the MidiFile keeps them for metaBytes; result.file is set only
// when run reports no error, otherwise only error is filled.
MidiFileResult MidiFile::parse(std::vector<std::uint8_t> bytes) {
    MidiFileResult result;
    MidiFile file;
    file.bytes_ = std::move(bytes);
    MidiFileParser parser(file);
    if (auto error = parser.run()) {
        result.error = std::move(*error);
        return result;
    }
    result.file = std::move(file);
    return result;
}

// Copies the bytes, since the parsed file must own them.
MidiFileResult MidiFile::parse(std::span<const std::uint8_t> bytes) {
    return parse(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

// Refuses missing, non-regular and oversized files before allocating, then reads exactly file_size
// bytes and refuses a short read; parse errors get the path prefixed.
MidiFileResult MidiFile::read(const std::filesystem::path& path) {
    MidiFileResult result;
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) {
        result.error = "no such file: " + path.string();
        return result;
    }
    if (!std::filesystem::is_regular_file(status)) {
        result.error = "not a regular file: " + path.string();
        return result;
    }
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) {
        result.error = "cannot read the size of " + path.string() + ": " + ec.message();
        return result;
    }
    if (size > kMaximumFileSize) {
        result.error = path.string() + " is " + std::to_string(size) +
                       " bytes, larger than any MIDI file we read (" +
                       std::to_string(kMaximumFileSize) + ")";
        return result;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        result.error = "cannot open " + path.string();
        return result;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) {
        result.error = "cannot read all of " + path.string();
        return result;
    }
    result = parse(std::move(bytes));
    if (!result.file) result.error = path.string() + ": " + result.error;
    return result;
}

std::size_t MidiFile::eventCount() const {
    std::size_t n = 0;
    for (const auto& t : tracks_) n += t.events.size();
    return n;
}

// Returns an empty span for an event that is not Meta, and for an offset or length that does not
// fit this file's bytes.
std::span<const std::uint8_t> MidiFile::metaBytes(const MidiFileEvent& event) const {
    if (event.kind != MidiFileEvent::Kind::Meta) return {};
    const std::size_t begin = event.value;
    // Written as length > size - begin after checking begin, so the check cannot overflow.
    if (begin > bytes_.size() || event.length > bytes_.size() - begin) return {};
    return std::span<const std::uint8_t>(bytes_).subspan(begin, event.length);
}

// Scans tracks in order and each track's events in order, so "first" means first in the file, not
// earliest in time; title comes only from track 0, and lyrics from all tracks joined in file
// order.
Value::Dict MidiFile::infoDictionary() const {
    std::optional<double> tempo;
    std::optional<std::string> timeSignature, keySignature, title, copyright;
    std::string lyrics;
    for (std::size_t t = 0; t < tracks_.size(); ++t) {
        for (const auto& e : tracks_[t].events) {
            if (e.kind == MidiFileEvent::Kind::Tempo) {
                if (!tempo) tempo = e.beatsPerMinute();
                continue;
            }
            if (e.kind != MidiFileEvent::Kind::Meta) continue;
            const auto data = metaBytes(e);
            switch (e.status) {
                case 0x58:
                    // data[1] is the power of two of the denominator, kept below 16 so the shift
                    // stays in range; e.g. data 6, 3 gives "6/8".
                    if (!timeSignature && data.size() >= 2 && data[1] < 16)
                        timeSignature =
                            std::to_string(data[0]) + "/" + std::to_string(1u << data[1]);
                    break;
                case 0x59:
                    if (!keySignature && data.size() >= 2) {
                        static constexpr std::array<const char*, 15> kMajor = {
                            "C♭", "G♭", "D♭", "A♭", "E♭", "B♭", "F", "C",
                            "G",  "D",  "A",  "E",  "B",  "F♯", "C♯"};
                        static constexpr std::array<const char*, 15> kMinor = {
                            "A♭", "E♭", "B♭", "F",  "C",  "G",  "D", "A",
                            "E",  "B",  "F♯", "C♯", "G♯", "D♯", "A♯"};
                        // The first byte is a signed count, negative for flats; -7 to 7 map to
                        // table indexes 0 to 14. E.g. -3 gives index 4, "E♭" major; 0 with the
                        // minor flag gives "A minor".
                        const int sharps = static_cast<std::int8_t>(data[0]);
                        if (sharps >= -7 && sharps <= 7) {
                            const auto i = static_cast<std::size_t>(sharps + 7);
                            keySignature = data[1] ? std::string(kMinor[i]) + " minor"
                                                   : std::string(kMajor[i]);
                        }
                    }
                    break;
                case 0x03:
                    if (!title && t == 0) title = textFromBytes(data);
                    break;
                case 0x02:
                    if (!copyright) copyright = textFromBytes(data);
                    break;
                case 0x05:
                    lyrics += textFromBytes(data);
                    break;
                default:
                    break;
            }
        }
    }
    Value::Dict info;
    // SMPTE files report 120 whatever tempo events they had.
    info.insert_or_assign("tempo", Value(smpte_ ? 120.0 : tempo.value_or(120.0)));
    info.insert_or_assign("time signature", Value(timeSignature.value_or("4/4")));
    if (keySignature) info.insert_or_assign("key signature", Value(*keySignature));
    if (title) info.insert_or_assign("title", Value(*title));
    if (copyright) info.insert_or_assign("copyright", Value(*copyright));
    if (!lyrics.empty()) info.insert_or_assign("lyrics", Value(lyrics));
    return info;
}

}  // namespace doveded
