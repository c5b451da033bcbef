// The small choosers' views, each loaded on its own over its real adapter and a hub on
// temporary folders, driven by clicks, checked for QML warnings, and saved as a screenshot.
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlContext>
#include <QSignalSpy>
#include <QTest>
#include <memory>

#include "app/pickers/instrument_chooser_screen.h"
#include "app/pickers/instrument_list_screen.h"
#include "app/pickers/key_chooser_screen.h"
#include "app/pickers/scale_table_screen.h"
#include "app/pickers/string_tuner_screen.h"
#include "app/pickers/user_type_editor_screen.h"
#include "quick_test_support.h"
#include "sound/doveded_audio_player.h"
#include "store/doveded_shared_data.h"
#include "theory/spelling.h"

namespace doveded {
namespace {

using testing::click;
using testing::findItem;
using testing::screenshot;

// Returns the item's text property, or a marker string when findItem found nothing, so a missing
// item fails the comparison with a readable value instead of dereferencing null.
QString textOf(QQuickItem* item) {
    return item ? item->property("text").toString() : QStringLiteral("<no item>");
}

// Each test gets a fresh harness, with its hub on temporary folders and its own QML engine, and
// then one view shown over its adapter. The context and window live in members so that TearDown
// can destroy them in a set order.
class PickersViewTest : public ::testing::Test {
  protected:
    // The shared application must exist before the harness builds any Qt object. Draining the
    // warnings here means TearDown sees only those raised by this test.
    void SetUp() override {
        testing::quickApplication();
        testing::takeQtWarnings();
        harness_ = std::make_unique<testing::AppHarness>();
    }

    // Teardown runs in reverse of setup: the window first, then the context it was created in,
    // then the harness that owns the engine and hub. Warnings are taken only after all three are
    // gone, so a warning raised while destroying the view also fails the test.
    void TearDown() override {
        window_.reset();
        context_.reset();
        harness_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }

    DovededSharedData& hub() { return harness_->hub(); }

    // The view in a window of its own size, bound to the adapter.
    QQuickWindow* show(const QString& view, QObject* model) {
        auto& engine = harness_->engine();
        // A child of the engine's root context, so the adapter is visible as pickerModel only to
        // this view. Resetting destroys any context from an earlier show.
        context_ = std::make_unique<QQmlContext>(engine.rootContext());
        context_->setContextProperty(QStringLiteral("pickerModel"), model);
        QQmlComponent component(&engine);
        // The view's name is used both as the window title and as the QML type to instantiate. The
        // window takes the view's implicit size, so a screenshot shows the view at its natural
        // layout.
        component.setData(
            QStringLiteral("import QtQuick\n"
                           "Window {\n"
                           "  visible: true; title: \"%1\"\n"
                           "  width: view.implicitWidth; height: view.implicitHeight\n"
                           "  %1 { id: view; anchors.fill: parent; model: pickerModel }\n"
                           "}\n")
                .arg(view)
                .toUtf8(),
            QUrl(QStringLiteral("qrc:/PickersTestWindow.qml")));
        // create returns null on QML errors, and qobject_cast returns null if the root is not a
        // Window. Either way errorString is reported below, and callers assert on the result.
        window_.reset(qobject_cast<QQuickWindow*>(component.create(context_.get())));
        EXPECT_NE(window_, nullptr) << component.errorString().toStdString();
        if (window_) {
            // Clicks and grabWindow need an exposed window. A window that never appears fails here
            // rather than giving empty screenshots later.
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        }
        return window_.get();
    }

    QQuickItem* item(const QString& name) { return findItem(window_.get(), name); }
    // An ASSERT failure inside this void helper returns only from tap. The test carries on and
    // fails on its next check.
    void tap(const QString& name) {
        QQuickItem* target = item(name);
        ASSERT_NE(target, nullptr) << name.toStdString();
        click(window_.get(), target);
    }

    std::unique_ptr<testing::AppHarness> harness_;
    std::unique_ptr<QQmlContext> context_;
    std::unique_ptr<QQuickWindow> window_;
};

// Ukulele is last in the chooser's order and 5-string bass first, so Next from Ukulele wraps to
// the start. Two Previous steps from the first reach the one before Ukulele, Tenor Banjo, and one
// Next brings Ukulele back.
TEST_F(PickersViewTest, InstrumentChooserWrapsSetsReverbAndOkWritesAndSoundsIt) {
    hub().setCurrentInstrument("Ukulele");
    InstrumentChooserScreen chooser(hub(), 1);
    QSignalSpy selected(&chooser, &InstrumentChooserScreen::instrumentSelected);
    QSignalSpy closed(&chooser, &InstrumentChooserScreen::closed);
    ASSERT_NE(show("InstrumentChooserView", &chooser), nullptr);

    EXPECT_EQ(textOf(item("instrumentName")), "UKULELE");
    tap("instrumentNext");
    EXPECT_EQ(textOf(item("instrumentName")), "5-STRING BASS") << "after the last, the first";
    tap("instrumentPrevious");
    tap("instrumentPrevious");
    EXPECT_EQ(textOf(item("instrumentName")), "TENOR BANJO");
    tap("instrumentNext");
    ASSERT_EQ(textOf(item("instrumentName")), "UKULELE");
    // Nothing reaches the catalogue before OK; the frets value written is checked after chooserOk.
    EXPECT_EQ(textOf(item("fretWidth")), "05");
    tap("fretWidthPlus");
    EXPECT_EQ(textOf(item("fretWidth")), "06");
    // Four reverb steps from the Ukulele's starting reverb reach 0.2.
    for (int i = 0; i < 4; ++i) tap("reverbKnobPlus");
    EXPECT_NEAR(chooser.reverb(), 0.2, 1e-9);
    // Two toggles leave the piano sound off.
    tap("pianoSoundButton");
    tap("pianoSoundButton");
    EXPECT_FALSE(chooser.pianoSound());
    screenshot(window_.get(), "instrument_chooser");

    // OK emits instrumentSelected with the instrument name and the slot given to the constructor,
    // emits closed, and writes the chooser's settings into the catalogue.
    tap("chooserOk");
    ASSERT_EQ(selected.count(), 1);
    EXPECT_EQ(selected.at(0).at(0).toString(), "Ukulele");
    EXPECT_EQ(selected.at(0).at(1).toInt(), 1);
    EXPECT_EQ(closed.count(), 1);
    auto& catalogue = hub().instrumentCatalogue();
    EXPECT_NEAR(catalogue.instrumentReverb("Ukulele"), 0.2, 1e-9);
    EXPECT_EQ(catalogue.instrumentFretsToDisplay("Ukulele"), 10);
    // The instrument's note player sounds with the new reverb at once.
    EXPECT_NEAR(hub().getAudioPlayer("Ukulele")->player().reverbValue(), 20.0f, 1e-3);
}

// The whole catalogue record is compared before and after, so any field written on Cancel would
// show.
TEST_F(PickersViewTest, InstrumentChooserCancelChangesNothing) {
    InstrumentChooserScreen chooser(hub(), 2);
    QSignalSpy cancelled(&chooser, &InstrumentChooserScreen::instrumentSelectionCancelled);
    QSignalSpy selected(&chooser, &InstrumentChooserScreen::instrumentSelected);
    ASSERT_NE(show("InstrumentChooserView", &chooser), nullptr);
    EXPECT_EQ(textOf(item("instrumentName")), "UKULELE") << "the second slot's instrument";
    const auto before = hub().instrumentCatalogue().record("Ukulele");
    tap("distortionKnobPlus");
    // The woods read as words, whatever their stored keys; one turn round comes back.
    QStringList seen;
    // Three Next steps visit each wood once whatever the starting wood; sorting makes the check
    // independent of where the cycle begins.
    for (int i = 0; i < 3; ++i) {
        seen << textOf(item("materialName"));
        tap("materialNext");
    }
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"EBONY", "ROSEWOOD", "WALNUT"}));
    // A fourth step leaves the material different from the stored one, so Cancel is tested against
    // a real change.
    tap("materialNext");
    tap("chooserCancel");
    EXPECT_EQ(cancelled.count(), 1);
    EXPECT_EQ(selected.count(), 0);
    EXPECT_EQ(hub().instrumentCatalogue().record("Ukulele"), before);
}

// Row taps only toggle the list's own copy; visibility reaches the catalogue on OK.
TEST_F(PickersViewTest, InstrumentListHidesAndShowsInstrumentsOnOkOnly) {
    InstrumentListScreen list(hub());
    QSignalSpy closed(&list, &InstrumentListScreen::closed);
    ASSERT_NE(show("InstrumentListView", &list), nullptr);
    auto& catalogue = hub().instrumentCatalogue();
    const auto offered = catalogue.sortedInstrumentList().size();

    tap("instrumentRow_Acoustic Guitar");
    tap("instrumentRow_Ukulele");
    // Two unticked rows out of every offered instrument: the summary counts the ticked rows
    // against all rows.
    EXPECT_EQ(textOf(item("visibleSummary")),
              QString("%1 of %2 shown").arg(offered - 2).arg(list.rows().size()));
    screenshot(window_.get(), "instrument_list");
    tap("listOk");
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(catalogue.instrumentVisible("Acoustic Guitar"));
    EXPECT_FALSE(catalogue.instrumentVisible("Ukulele"));
    // A new chooser offers only visible instruments, so its count falls by the two hidden ones.
    EXPECT_EQ(InstrumentChooserScreen(hub(), 1).count(), static_cast<int>(offered - 2));

    // Opened again: a cancelled check changes nothing, a confirmed one shows it again.
    list.reload();
    tap("instrumentRow_Acoustic Guitar");
    tap("listCancel");
    EXPECT_FALSE(catalogue.instrumentVisible("Acoustic Guitar"));
    list.reload();
    tap("instrumentRow_Acoustic Guitar");
    tap("listOk");
    EXPECT_TRUE(catalogue.instrumentVisible("Acoustic Guitar"));
    // Each OK and the Cancel emit closed: OK, Cancel and OK make three.
    EXPECT_EQ(closed.count(), 3);
}

// String offsets are shown on the lower/raise buttons and applied to the instrument model only on
// OK.
TEST_F(PickersViewTest, StringTunerRetunesStringsAndOkHandsTheTuningOver) {
    StringTunerScreen tuner(hub(), 1);
    QSignalSpy complete(&tuner, &StringTunerScreen::tuneComplete);
    ASSERT_NE(show("StringTunerView", &tuner), nullptr);
    // String index 0 is the bottom row.
    ASSERT_NE(item("lower_0"), nullptr);
    ASSERT_NE(item("lower_5"), nullptr);
    // Scene y grows downward, so string 0, drawn at the bottom, has the larger y.
    EXPECT_GT(item("lower_0")->mapToScene({0, 0}).y(), item("lower_5")->mapToScene({0, 0}).y());

    // Two lowers give string 0 an offset of -2, shown as D. Two raises and one lower leave string
    // 5 at +1, shown as F.
    tap("lower_0");
    tap("lower_0");
    tap("raise_5");
    tap("raise_5");
    tap("lower_5");
    EXPECT_EQ(textOf(item("lower_0")), "-2");
    EXPECT_EQ(textOf(item("noteText_0")), "D");
    EXPECT_EQ(textOf(item("raise_5")), "+1");
    EXPECT_EQ(textOf(item("noteText_5")), "F");
    screenshot(window_.get(), "string_tuner");

    tap("tunerOk");
    ASSERT_EQ(complete.count(), 1);
    // The flag is true after a retune; after a reset to the instrument's own tuning it is false.
    EXPECT_TRUE(complete.at(0).at(0).toBool());
    InstrumentToolsModel& model = *hub().instrumentModel();
    EXPECT_EQ(model.stringNoteModifierForString(0), -2);
    EXPECT_EQ(model.stringNoteModifierForString(5), 1);

    // Opened again: reset and OK bring the instrument's own tuning back.
    tuner.reload();
    EXPECT_EQ(textOf(item("lower_0")), "-2");
    tap("tunerReset");
    tap("tunerOk");
    ASSERT_EQ(complete.count(), 2);
    EXPECT_FALSE(complete.at(1).at(0).toBool());
    EXPECT_EQ(model.stringNoteModifierForString(0), 0);
}

// Named tunings set every string at once, and hand changes make the tuning unnamed until saved
// under a new name.
TEST_F(PickersViewTest, StringTunerSetsNamedTuningsAndKeepsTheUsersOwn) {
    StringTunerScreen tuner(hub(), 1);
    ASSERT_NE(show("StringTunerView", &tuner), nullptr);
    QQuickItem* chooser = item("tuningChooser");
    ASSERT_NE(chooser, nullptr);
    const QStringList names = tuner.tuningNames();
    ASSERT_TRUE(names.contains("Open G")) << names.join(", ").toStdString();
    EXPECT_EQ(names.first(), "Standard");
    EXPECT_EQ(chooser->property("displayText").toString(), "Standard");

    // Choosing a tuning sets every string; nothing is applied before OK.
    QMetaObject::invokeMethod(chooser, "activated", Q_ARG(int, int(names.indexOf("Open G"))));
    EXPECT_EQ(textOf(item("noteText_0")), "D");
    EXPECT_EQ(textOf(item("lower_0")), "-2");
    EXPECT_EQ(textOf(item("noteText_1")), "G");
    EXPECT_EQ(chooser->property("displayText").toString(), "Open G");
    // The model is untouched until OK.
    EXPECT_EQ(hub().instrumentModel()->stringNoteModifierForString(0), 0);

    // Retuned by hand it is no named tuning until kept under a name.
    tap("lower_5");
    // A hand retune drops the named selection, and an unnamed tuning cannot be deleted.
    EXPECT_EQ(tuner.currentTuning(), -1);
    EXPECT_EQ(chooser->property("displayText").toString(), "Your own tuning");
    EXPECT_FALSE(item("tuningDelete")->isEnabled());
    QQuickItem* name = item("tuningName");
    ASSERT_NE(name, nullptr);
    name->setProperty("text", "Drop D");
    // A built-in name is refused with the reason, and nothing is saved.
    tap("tuningSave");
    EXPECT_EQ(textOf(item("tuningProblem")),
              "\"Drop D\" is a built-in tuning; choose another name.");
    name->setProperty("text", "Slide");
    tap("tuningSave");
    // A successful save clears the name field and hides the problem text; the kept tuning is
    // listed with a "(yours)" suffix.
    EXPECT_EQ(textOf(name), "");
    EXPECT_FALSE(item("tuningProblem")->isVisible());
    EXPECT_EQ(chooser->property("displayText").toString(), "Slide (yours)");
    EXPECT_TRUE(item("tuningDelete")->isEnabled());
    screenshot(window_.get(), "string_tuner_named");

    // Kept in the store: a new tuner offers it too, and Delete removes it.
    StringTunerScreen other(hub(), 1);
    EXPECT_TRUE(other.tuningNames().contains("Slide (yours)"));
    tap("tuningDelete");
    EXPECT_FALSE(tuner.tuningNames().contains("Slide (yours)"));
    EXPECT_EQ(tuner.currentTuning(), -1);
}

// Degree lists are spelled in the chosen key as they are typed. A name taken by a built-in type is
// refused before Save.
TEST_F(PickersViewTest, UserTypesAreSpelledLiveSavedAndRefusedWithTheReason) {
    UserTypeEditorScreen editor(hub());
    ASSERT_NE(show("UserTypesView", &editor), nullptr);
    // Clicking the field gives it focus, then each character goes in as a key click. The texts
    // typed here are plain ASCII, so toLatin1 keeps them.
    auto type = [&](const QString& field, const QString& text) {
        QQuickItem* f = item(field);
        ASSERT_NE(f, nullptr) << field.toStdString();
        click(window_.get(), f);
        for (const QChar c : text) QTest::keyClick(window_.get(), c.toLatin1());
    };
    EXPECT_FALSE(item("typeProblem")->isVisible()) << "nothing typed, nothing to refuse";
    type("typeName", "Mystic");
    type("typeDegrees", "1 #4 b7 3 6 9");
    // In C, the degrees 1, ♯4, ♭7, 3, 6 and 9 spell C, F♯, B♭, E, A and D.
    EXPECT_EQ(textOf(item("typeSpelling")), "C  F♯  B♭  E  A  D");
    editor.setKeyIndex(static_cast<int>(editor.keys().indexOf("D♭")));
    // Respelled in D♭, the ♭7 becomes C♭ rather than B, so each degree keeps its own letter.
    EXPECT_EQ(textOf(item("typeSpelling")), "D♭  G  C♭  F  B♭  E♭");
    EXPECT_TRUE(item("typeSave")->isEnabled());
    tap("typeSave");
    EXPECT_EQ(textOf(item("typeProblem")), "Saved the chord type \"Mystic\".");
    EXPECT_NE(hub().getChordTypeDefinition("Mystic"), nullptr);
    ASSERT_NE(item("delete_Mystic"), nullptr);

    tap("typeNew");
    tap("kindScale");
    type("typeName", "Major");
    type("typeDegrees", "1 2 3 4 5 6 7");
    // The refusal shows as soon as the name is typed, and Save is disabled before any tap.
    EXPECT_EQ(textOf(item("typeProblem")), "\"Major\" is a built-in scale; choose another name.");
    EXPECT_FALSE(item("typeSave")->isEnabled());
    screenshot(window_.get(), "user_types");

    // The delete row removes the type from the hub and from the list at once.
    tap("delete_Mystic");
    EXPECT_EQ(hub().getChordTypeDefinition("Mystic"), nullptr);
    EXPECT_EQ(item("delete_Mystic"), nullptr);
}

TEST_F(PickersViewTest, KeyChooserWrapsAndHandsTheKeyOver) {
    // The minor keys players write in (D♯ and A♯ minor, no D♭ or G♭ minor).
    const auto& names = writtenKeyNames(true);
    // At least three names, so the wrap and names[1] exist.
    ASSERT_GT(names.size(), 2u);
    KeyChooserScreen keys(hub());
    keys.open(QString::fromStdString(names.front()), QStringLiteral("Minor"));
    QSignalSpy changed(&keys, &KeyChooserScreen::keyChange);
    ASSERT_NE(show("KeyChooserView", &keys), nullptr);

    // From the first name, Back wraps to the last. The label is the uppercased key and mode on two
    // lines.
    tap("keyBack");
    EXPECT_EQ(textOf(item("keyLabel")),
              QString::fromStdString(names.back()).toUpper() + QStringLiteral("\nMINOR"))
        << "back from the first name shows the last";
    screenshot(window_.get(), "key_chooser");
    // From the last name, the first Forward wraps to names[0] and the second reaches names[1]. OK
    // emits keyChange with that name.
    tap("keyForward");
    tap("keyForward");
    tap("keyOk");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString().toStdString(), names[1]);

    // In major the last key offered is C♭, and D♯ major is offered as E♭ only.
    keys.open(QStringLiteral("C"), QStringLiteral("Major"));
    tap("keyBack");
    EXPECT_EQ(textOf(item("keyLabel")), QString::fromUtf8("C♭\nMAJOR"));
    // Sixteen Forward steps from C♭ major sweep the major list without ever showing D♯.
    for (int i = 0; i < 16; ++i) {
        tap("keyForward");
        EXPECT_NE(textOf(item("keyLabel")), QString::fromUtf8("D♯\nMAJOR"));
    }
}

// The table reads the hub's key and scale when shown, so setting them after construction still
// takes effect.
TEST_F(PickersViewTest, ScaleTableShowsTheCurrentKeysScaleWhenShown) {
    ScaleTableScreen table(hub());
    hub().setCurrentKey(std::string("D"));
    hub().setScaleType("Major");
    QSignalSpy closed(&table, &ScaleTableScreen::closed);
    ASSERT_NE(show("ScaleTableView", &table), nullptr);

    EXPECT_EQ(textOf(item("scaleSection_0")), "Scale Reference for D Major");
    // The notes row: D E F♯ G A B C♯ on the scale's semitones, the others blank.
    const char* notes[12] = {"D", "", "E", "", "F♯", "G", "", "A", "", "B", "", "C♯"};
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(textOf(item(QString("scaleCell_0_1_%1").arg(c))), QString::fromUtf8(notes[c]))
            << c;
    EXPECT_EQ(textOf(item("scaleCell_1_0_11")), "12");
    screenshot(window_.get(), "scale_table");
    // Close emits closed once.
    tap("scaleTableClose");
    EXPECT_EQ(closed.count(), 1);
}

}  // namespace
}  // namespace doveded
