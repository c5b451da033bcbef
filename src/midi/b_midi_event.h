#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace doveded {

// One event of a song, in ticks of the song's resolution. The three kinds share this base and
// are told apart by eventType(); a sequence keeps them in typed stores, so the base needs no
// virtual functions (a cast after checking the type is all a reader needs).
class BMidiEvent {
  public:
    static constexpr std::int64_t kNote = 0;
    static constexpr std::int64_t kTempo = 1;
    static constexpr std::int64_t kChannel = 3;

    std::int64_t getStartTime() const { return startTime_; }
    std::int64_t startTime() const { return startTime_; }
    void setStartTime(std::int64_t ticks) { startTime_ = ticks; }
    // Times computed in floating point round to the nearest tick.
    void setStartTime(double ticks) { startTime_ = std::llround(ticks); }
    std::int64_t eventType() const { return eventType_; }

    // Orders by start time, ascending.
    static bool compare(const BMidiEvent& a, const BMidiEvent& b) {
        return a.startTime_ < b.startTime_;
    }

  protected:
    BMidiEvent(std::int64_t eventType, std::int64_t startTime)
        : startTime_(startTime), eventType_(static_cast<std::uint8_t>(eventType)) {}

  private:
    std::int64_t startTime_;
    std::uint8_t eventType_;
};

// A sounding note with its length.
class BMidiNote final : public BMidiEvent {
  public:
    // No voice assigned yet.
    static constexpr std::int32_t kNoSampler = -1;

    explicit BMidiNote(std::int64_t startTime = 0) : BMidiEvent(kNote, startTime) {}

    std::int64_t getDuration() const { return duration_; }
    std::int64_t duration() const { return duration_; }
    void setDuration(std::int64_t ticks) { duration_ = ticks; }
    void setDuration(double ticks) { duration_ = std::llround(ticks); }
    std::int64_t endTime() const { return startTime() + duration_; }

    std::uint8_t channel() const { return channel_; }
    void setChannel(std::uint8_t c) { channel_ = static_cast<std::uint8_t>(c & 0x0F); }
    std::uint8_t note() const { return note_; }
    void setNote(std::uint8_t n) { note_ = n; }
    std::uint8_t velocity() const { return velocity_; }
    void setVelocity(std::uint8_t v) { velocity_ = v; }
    std::uint8_t releaseVelocity() const { return releaseVelocity_; }
    void setReleaseVelocity(std::uint8_t v) { releaseVelocity_ = v; }

    // The track the note belongs to; -1 when it has none.
    std::int64_t track() const { return track_; }
    void setTrack(std::int64_t t) { track_ = static_cast<std::int32_t>(t); }
    // "t" + track and "c" + channel: the voice names the sampler graph looks notes up by.
    // Made on request rather than stored, which keeps a note small.
    std::string trackString() const { return std::string("t") + std::to_string(track_); }
    std::string channelString() const { return std::string("c") + std::to_string(channel_); }

    int noteType() const { return note_ % 12; }
    bool isWhiteNote() const {
        constexpr unsigned kWhite =
            (1u << 0) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 7) | (1u << 9) | (1u << 11);
        return ((kWhite >> noteType()) & 1u) != 0;
    }

    // The voice of the sampler graph that plays the note (an index the graph hands out), or
    // kNoSampler. The graph owns the voice; the note only names it.
    std::int32_t sampler() const { return sampler_; }
    void setSampler(std::int32_t s) { sampler_ = s; }

  private:
    std::int64_t duration_ = 0;
    std::int32_t track_ = -1;
    std::int32_t sampler_ = kNoSampler;
    std::uint8_t channel_ = 0;
    std::uint8_t note_ = 0;
    std::uint8_t velocity_ = 0;
    std::uint8_t releaseVelocity_ = 0;
};

// Time signature, tempo, resolution or metadata, told apart by type().
class BTempoEvent final : public BMidiEvent {
  public:
    static constexpr std::int64_t kTimeSignature = 0;
    static constexpr std::int64_t kTempoChange = 1;
    static constexpr std::int64_t kResolution = 2;
    static constexpr std::int64_t kMetaData = 3;

    explicit BTempoEvent(std::int64_t type = kTempoChange, std::int64_t startTime = 0)
        : BMidiEvent(kTempo, startTime), type_(type) {}

    std::int64_t type() const { return type_; }
    void setType(std::int64_t t) { type_ = t; }

    std::int64_t timeSignatureNumerator() const { return numerator_; }
    void setTimeSignatureNumerator(std::int64_t v) { numerator_ = v; }
    std::int64_t timeSignatureDenominator() const { return denominator_; }
    void setTimeSignatureDenominator(std::int64_t v) { denominator_ = v; }
    // MIDI clocks per metronome click.
    std::int64_t ticksPerQtr() const { return ticksPerQtr_; }
    void setTicksPerQtr(std::int64_t v) { ticksPerQtr_ = v; }
    std::int64_t thirtySecondNotesPerBeat() const { return thirtySeconds_; }
    void setThirtySecondNotesPerBeat(std::int64_t v) { thirtySeconds_ = v; }

    // Quarter notes per minute.
    float BPM() const { return bpm_; }
    void setBPM(float bpm) { bpm_ = bpm; }

    // The file's ticks per quarter note (always at time 0).
    std::int64_t PPNQ() const { return ppqn_; }
    void setPPNQ(std::int64_t v) { ppqn_ = v; }

    // The marker's fields, the marker itself first.
    const std::vector<std::string>& metaData() const { return metaData_; }
    void setMetaData(std::vector<std::string> fields) { metaData_ = std::move(fields); }

  private:
    std::int64_t type_;
    std::int64_t numerator_ = 0;
    std::int64_t denominator_ = 0;
    std::int64_t ticksPerQtr_ = 0;
    std::int64_t thirtySeconds_ = 0;
    std::int64_t ppqn_ = 0;
    float bpm_ = 0.0f;
    std::vector<std::string> metaData_;
};

// A channel message other than a note: program change, pitch bend, controllers and the rest.
class BChannelEvent final : public BMidiEvent {
  public:
    static constexpr std::int64_t kOther = 0;  // controllers and every other message
    static constexpr std::int64_t kProgramChange = 1;
    static constexpr std::int64_t kPitchBend = 4;

    explicit BChannelEvent(std::int64_t startTime = 0) : BMidiEvent(kChannel, startTime) {}

    std::uint8_t channel() const { return channel_; }
    void setChannel(std::uint8_t c) { channel_ = static_cast<std::uint8_t>(c & 0x0F); }
    std::uint8_t data1() const { return data1_; }
    void setData1(std::uint8_t v) { data1_ = v; }
    std::uint8_t data2() const { return data2_; }
    void setData2(std::uint8_t v) { data2_ = v; }
    std::int64_t type() const { return type_; }
    void setType(std::int64_t t) { type_ = static_cast<std::uint8_t>(t); }

    // The kind of event a status byte (0x80..0xEF) makes.
    static std::int64_t typeForStatus(std::uint8_t status) {
        switch (status & 0xF0) {
            case 0xE0:
                return kPitchBend;
            case 0xC0:
                return kProgramChange;
            default:
                return kOther;
        }
    }

  private:
    std::uint8_t channel_ = 0;
    std::uint8_t data1_ = 0;
    std::uint8_t data2_ = 0;
    std::uint8_t type_ = kOther;
};

}  // namespace doveded
