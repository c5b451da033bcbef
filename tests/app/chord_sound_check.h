#pragma once

// Whether the Chords screen's shown fingering is what the instrument's note player sounded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "../sound/sound_test_support.h"
#include "fretboard/fretboard_view.h"
#include "screens/chords/chords_view_controller.h"
#include "sound/doveded_audio_player.h"
#include "sound/sound_bank_player.h"
#include "store/doveded_shared_data.h"
#include "ui/app_frame.h"

namespace doveded::testing {

// Turns a wheel to an entry as a finished turn reports it.
inline void turnWheel(QQuickItem* wheel, const QString& entry) {
    ASSERT_NE(wheel, nullptr);
    const QStringList entries = wheel->property("model").toStringList();
    const int index = static_cast<int>(entries.indexOf(entry));
    ASSERT_GE(index, 0) << entry.toStdString();
    wheel->setProperty("currentIndex", index);
    QMetaObject::invokeMethod(wheel, "moved", Q_ARG(int, index));
}

// The note player of the instrument in use.
inline std::shared_ptr<DovededAudioPlayer> currentInstrumentPlayer(AppFrame& frame,
                                                                   DovededSharedData& hub) {
    return frame.players().playerFor(
        hub.instrumentCatalogue().effectiveSoundIdentifier(hub.currentInstrument()));
}

// The notes the shown fingering sounds, from the board's own strings (tuning included).
inline std::vector<int> shownChordNotes(DovededSharedData& hub, ChordsViewController& presenter,
                                        FretboardView& board) {
    const auto chord = presenter.chordValueArrayForRow(hub.currentlySelectedChord());
    std::vector<int> notes;
    if (!chord) return notes;
    for (int s = 0; s < chord->count(); ++s) {
        const int fret = chord->noteAtIndex(s);
        if (fret >= 0) notes.push_back(board.openNoteForString(s) + fret);
    }
    return notes;
}

// How a test reaches the screen: the player of the instrument in use, a wait for the screen to
// settle, and the notes of the fingering it shows.
struct ChordSoundProbe {
    std::function<std::shared_ptr<DovededAudioPlayer>()> player;
    std::function<bool()> settled;
    std::function<std::vector<int>()> shownNotes;
};

// Silence, then the action; what the player of the instrument then in use renders must hold
// every note of the fingering shown (its fundamental clearly above the semitone beside it), and
// those notes must all be of the chord's pitch classes.
inline void expectChordHeard(const ChordSoundProbe& probe, const std::function<void()>& action,
                             const std::set<int>& pitchClasses, const std::string& what) {
    SCOPED_TRACE(what);
    {
        auto before = probe.player();
        before->stopAllNotes();
        before->player().allNotesOff();
        before->player().renderMono(kRate);
    }
    action();
    ASSERT_TRUE(probe.settled());
    auto p = probe.player();
    const std::vector<int> notes = probe.shownNotes();
    ASSERT_GE(notes.size(), 2u);
    std::set<int> sounding;
    for (const auto& [note, start] : p->player().playingNotes()) sounding.insert(note);
    for (int note : notes) {
        EXPECT_THAT(pitchClasses, ::testing::Contains(note % 12)) << "note " << note;
        EXPECT_THAT(sounding, ::testing::Contains(note)) << "note " << note;
    }
    // Long enough to tell a bass's low E from its F.
    const auto samples = p->player().renderMono(static_cast<std::size_t>(kRate * 2));
    const std::size_t from = 2205, count = 65536;
    auto level = [&](int note) { return levelAt(samples, from, count, frequencyOf(note)); };
    for (int note : notes) {
        const int beside = pitchClasses.count((note + 1) % 12) ? note - 1 : note + 1;
        EXPECT_GT(level(note), 3 * level(beside)) << "note " << note;
    }
}

}  // namespace doveded::testing
