#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "midi/b_midi_clock.h"
#include "midi/b_sequence.h"

namespace doveded {

// Receives the notes whose start time the clock has reached.
class BNoteEventHandler {
  public:
    virtual ~BNoteEventHandler() = default;
    virtual void handleNoteEvent(const BMidiNote& note) = 0;
};

// Receives tempo, time-signature, resolution and metadata events when they are reached.
class BTempoEventHandler {
  public:
    virtual ~BTempoEventHandler() = default;
    virtual void handleTempoEvent(const BTempoEvent& event) = 0;
};

// Chooses the voice that plays a note (the sampler graph does).
class BSamplerSource {
  public:
    virtual ~BSamplerSource() = default;
    virtual std::int32_t getSamplerForNote(const BMidiNote& note) const = 0;
};

// Plays a sequence against a clock: each update hands every event whose start time has been
// reached to its handler, once, in start-time order.
//
// update() runs on the owner's high-priority queue; seeks, tempo changes and new sequences
// come from the main thread. The event counter is atomic and the sequence is taken under a
// lock, so each may change between two updates. The handlers are not owned: the owner (which
// usually is the handler) keeps them alive while the player may call them.
class BSequencePlayer {
  public:
    explicit BSequencePlayer(const Clock& clock);

    void setSequence(std::shared_ptr<BSequence> sequence);
    std::shared_ptr<BSequence> sequence() const;
    void setNoteHandler(BNoteEventHandler* handler) { noteHandler_ = handler; }
    void setTempoHandler(BTempoEventHandler* handler) { tempoHandler_ = handler; }

    void setBPM(double bpm) { midiClock().setBPM(bpm); }
    double BPM() { return midiClock().BPM(); }
    void setPPQN(std::int64_t ppqn) { midiClock().setPPQN(ppqn); }
    std::int64_t PPQN() { return midiClock().PPQN(); }

    // Resolution 1 and a new time base for the clock.
    void setupClock();
    // Dispatches the events due at the clock's pulse count (the clock itself is not advanced).
    void update();
    // Event counter and pulses 0, running.
    void restart();
    // Event counter 0, clock paused.
    void stop();
    void pause() { midiClock().pause(); }
    void resume() { midiClock().resume(); }
    // After a jump back, dispatches the song again from its start up to the position.
    void resetEventCounter() { eventCounter_.store(0); }
    std::int64_t eventCounter() const { return eventCounter_.load(); }
    std::int64_t eventCount() const { return eventCount_.load(); }

    // Stores the voice that plays each note of the sequence.
    void initialiseSamplers(const BSamplerSource& samplers);

    // Created on first use.
    BMidiClock& midiClock();

  private:
    const Clock& clock_;
    mutable std::mutex mutex_;  // guards sequence_ and midiClock_ creation
    std::shared_ptr<BSequence> sequence_;
    std::unique_ptr<BMidiClock> midiClock_;
    BNoteEventHandler* noteHandler_ = nullptr;
    BTempoEventHandler* tempoHandler_ = nullptr;
    std::atomic<std::int64_t> eventCounter_{0};
    std::atomic<std::int64_t> eventCount_{0};
};

}  // namespace doveded
