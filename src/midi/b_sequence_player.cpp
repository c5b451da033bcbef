/*
 * Hands a shared sequence's events to note and tempo handlers as a lazily made MIDI clock reaches
 * their start times. update() copies the sequence pointer under the mutex, then walks the list
 * from the atomic event counter, claiming each event with a compare-exchange so that a seek,
 * restart or stop storing a new counter on another thread takes over from there.
 */
#include "midi/b_sequence_player.h"

namespace doveded {

BSequencePlayer::BSequencePlayer(const Clock& clock)
    : clock_(clock), sequence_(std::make_shared<BSequence>()) {}

void BSequencePlayer::setSequence(std::shared_ptr<BSequence> sequence) {
    std::lock_guard lock(mutex_);
    // A null sequence becomes an empty one, so update() and initialiseSamplers() never dereference
    // null.
    sequence_ = sequence ? std::move(sequence) : std::make_shared<BSequence>();
    eventCount_.store(sequence_->eventCount());
}

std::shared_ptr<BSequence> BSequencePlayer::sequence() const {
    std::lock_guard lock(mutex_);
    return sequence_;
}

BMidiClock& BSequencePlayer::midiClock() {
    std::lock_guard lock(mutex_);
    // Made under the lock, so two threads asking at once still create only one clock.
    if (!midiClock_) midiClock_ = std::make_unique<BMidiClock>(clock_);
    return *midiClock_;
}

void BSequencePlayer::setupClock() {
    BMidiClock& clock = midiClock();
    clock.setTickResolution(1);
    clock.setupClock();
}

void BSequencePlayer::update() {
    const std::int64_t t = midiClock().getDiscreteTime();
    // This copy keeps the list alive for the whole loop even if setSequence swaps in another
    // meanwhile.
    const std::shared_ptr<BSequence> sequence = this->sequence();
    const auto& events = sequence->sequenceArray();
    const auto count = static_cast<std::int64_t>(events.size());
    eventCount_.store(count);
    std::int64_t i = eventCounter_.load();
    while (i >= 0 && i < count) {
        const BMidiEvent& event = *events[static_cast<std::size_t>(i)];
        if (event.startTime() > t) break;
        // Claim the event; a seek on another thread may have moved the counter meanwhile, and
        // then its value wins.
        if (!eventCounter_.compare_exchange_strong(i, i + 1)) continue;
        if (event.eventType() == BMidiEvent::kNote) {
            if (noteHandler_) noteHandler_->handleNoteEvent(static_cast<const BMidiNote&>(event));
        } else if (event.eventType() == BMidiEvent::kTempo) {
            if (tempoHandler_)
                tempoHandler_->handleTempoEvent(static_cast<const BTempoEvent&>(event));
        }
        // Read again, since a seek may have stored a new position while the handler ran.
        i = eventCounter_.load();
    }
}

void BSequencePlayer::restart() {
    eventCounter_.store(0);
    midiClock().restart();
}

void BSequencePlayer::stop() {
    eventCounter_.store(0);
    midiClock().pause();
}

void BSequencePlayer::initialiseSamplers(const BSamplerSource& samplers) {
    const std::shared_ptr<BSequence> sequence = this->sequence();
    for (BMidiNote& note : sequence->notes()) note.setSampler(samplers.getSamplerForNote(note));
}

}  // namespace doveded
