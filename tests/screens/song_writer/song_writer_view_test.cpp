// A new user on the Song Writer, offscreen: its QML view over the program's screen model,
// presenter, fretboard and note players on a temporary hub. The user records a song, saves and
// renames it, moves it to another key and to the ukulele, plays it back (the rendered sound
// holds each chord), and after a restart of the program finds it again. Every step is checked
// for Qt warnings and saved as a screenshot.
#include <QtQml/qqmlextensionplugin.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>
#include <filesystem>
#include <set>

#include "app/chord_sound_check.h"
#include "app/quick_test_support.h"
#include "fretboard/fretboard_view.h"
#include "instrument/instrument_tools_model.h"
#include "screens/song_writer/song_writer_screen.h"
#include "screens/song_writer/song_writer_view_controller.h"
#include "sound/doveded_audio_player.h"
#include "sound/sound_bank_player.h"
#include "sound/sound_test_support.h"
#include "store/doveded_shared_data.h"
#include "store/record_store.h"

Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)

namespace doveded {
namespace {

using namespace std::chrono_literals;
using testing::findItem;
using testing::waitUntil;

// The program on its own folders, with the Song Writer's view in a window.
class Program {
  public:
    explicit Program(const std::filesystem::path& storeFrom = {}) {
        // The songs of an earlier run, in this run's data folder before the program starts.
        const auto placeStore = [&storeFrom](const Paths& paths) {
            if (storeFrom.empty()) return;
            std::filesystem::create_directories(paths.data);
            for (const std::string suffix : {"", "-wal"})
                if (std::filesystem::exists(storeFrom.string() + suffix))
                    std::filesystem::copy_file(
                        storeFrom.string() + suffix,
                        paths.data / (std::string(RecordStore::kFileName) + suffix),
                        std::filesystem::copy_options::overwrite_existing);
        };
        harness = std::make_unique<testing::AppHarness>(nullptr, std::vector<std::string>{},
                                                        /*programScreens=*/true, placeStore);
        auto& hub = harness->hub();
        hub.settings().setCurrentInstrument("Electric Guitar");
        hub.setCurrentInstrument("Electric Guitar");
        hub.settings().setMidiMode(false);
        hub.setCurrentKey("C");
        hub.setChordType("Major");
        hub.setScaleType("Major");
        harness->frame().root().changeRootViewControllerTo(SongWriterViewController::kIdentifier);
        screen = qobject_cast<SongWriterScreen*>(
            harness->screens().viewModel(SongWriterViewController::kIdentifier));
        if (!screen || !screen->songController()) return;
        QQmlComponent component(
            &harness->engine(),
            QUrl(QStringLiteral("qrc:/qt/qml/Doveded/Screens/SongWriter/SongWriterView.qml")));
        error = component.errorString().toStdString();
        view.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("model"), QVariant::fromValue<QObject*>(screen)}})));
        if (!view) return;
        window = std::make_unique<QQuickWindow>();
        window->resize(1240, 820);
        view->setParentItem(window->contentItem());
        view->setSize(QSizeF(1240, 820));
        window->show();
        exposed = QTest::qWaitForWindowExposed(window.get());
    }
    ~Program() {
        view.reset();
        window.reset();
        harness.reset();
    }

    std::unique_ptr<testing::AppHarness> harness;
    SongWriterScreen* screen = nullptr;
    std::unique_ptr<QQuickWindow> window;
    std::unique_ptr<QQuickItem> view;
    std::string error;
    bool exposed = false;
};

class SongWriterViewTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testing::quickApplication();
        testing::takeQtWarnings();
        start();
    }
    void TearDown() override {
        program_.reset();
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
    }
    void start(const std::filesystem::path& store = {}) {
        program_.reset();
        program_ = std::make_unique<Program>(store);
        ASSERT_NE(program_->screen, nullptr) << "the Song Writer is registered";
        ASSERT_NE(program_->view, nullptr) << program_->error;
        ASSERT_TRUE(program_->exposed);
    }

    DovededSharedData& hub() { return program_->harness->hub(); }
    SongWriterScreen& screen() { return *program_->screen; }
    SongWriterViewController& presenter() { return *program_->screen->songController(); }
    QQuickItem* item(const std::string& name) {
        return findItem(program_->window.get(), QString::fromStdString(name));
    }
    void click(const std::string& name) {
        QQuickItem* i = item(name);
        ASSERT_NE(i, nullptr) << name;
        ASSERT_TRUE(i->isEnabled()) << name;
        testing::click(program_->window.get(), i);
    }
    void step(const std::string& name) {
        testing::spin(300ms);
        const QStringList warnings = testing::takeQtWarnings();
        EXPECT_TRUE(warnings.isEmpty()) << name << ": " << warnings.join('\n').toStdString();
        testing::screenshot(program_->window.get(), "song_writer_" + name);
    }
    std::vector<std::string> chordsOfSong() {
        std::vector<std::string> out;
        for (const auto& v : presenter().currentSong().notes)
            if (const auto* s = v.string()) out.push_back(*s);
        return out;
    }
    // The notes a chord's fingering sounds on the instrument in use.
    std::vector<int> chordNotes(const std::string& chord) {
        std::vector<int> notes;
        auto* model = hub().instrumentModel();
        for (const auto& tile : presenter().songTiles())
            if (tile.title == chord && model)
                for (std::size_t s = 0; s < tile.frets.size(); ++s)
                    if (tile.frets[s] >= 0)
                        notes.push_back(model->actualStringReferenceNote(static_cast<int>(s)) +
                                        tile.frets[s]);
        return notes;
    }

    std::unique_ptr<Program> program_;
};

TEST_F(SongWriterViewTest, ANewUserRecordsSavesRenamesTransposesMovesPlaysAndReloadsASong) {
    EXPECT_EQ(item("chordButtonsPanel")->property("title").toString(), "PRIMARY CHORDS FOR SCALE");
    EXPECT_EQ(item("patternPanel")->property("title").toString(), "EXAMPLE CHORD PATTERNS");
    EXPECT_EQ(item("chordButton_0")->property("text").toString(), "C");
    EXPECT_EQ(item("chordButton_5")->property("text").toString(), "Am");
    step("01_c_major");

    // Record C, G, Am and F from the buttons, about half a second apart.
    click("recordButton");
    EXPECT_EQ(item("recordButton")->property("glow").toString(), "red");
    for (int button : {0, 4, 5, 3}) {
        click("chordButton_" + std::to_string(button));
        testing::spin(450ms);
    }
    // The usual next chords glow after the last one.
    EXPECT_EQ(item("chordButton_3")->property("glow").toString(), "blue");
    step("02_recording");
    click("stopButton");
    EXPECT_FALSE(screen().recording());
    EXPECT_EQ(chordsOfSong(), (std::vector<std::string>{"C", "G", "Am", "F"}));
    const auto& times = presenter().currentSong().intervals;
    ASSERT_EQ(times.size(), 4u);
    for (std::size_t i = 1; i < times.size(); ++i) EXPECT_GT(times[i] - times[i - 1], 0.3);
    EXPECT_TRUE(screen().showSongDetail());
    ASSERT_NE(item("songTile_3"), nullptr);
    step("03_recorded_strip");

    // Saved under its generated name, then renamed from the name field.
    click("saveButton");
    EXPECT_THAT(item("songNameField")->property("text").toString().toStdString(),
                ::testing::MatchesRegex("C Major - [0-9-]+ [0-9:]+  - 4 notes - Electric Guitar"));
    step("04_saved");
    QQuickItem* field = item("songNameField");
    field->setProperty("text", "Morning Song");
    QMetaObject::invokeMethod(field, "accepted");
    testing::spin(100ms);
    EXPECT_EQ(presenter().currentSongName(), "Morning Song");
    ASSERT_EQ(hub().managedObjectContext().fetchSongs().size(), 1u);
    EXPECT_EQ(hub().managedObjectContext().fetchSongs()[0].songName, "Morning Song");
    step("05_renamed");

    // To D from the strip's key: every chord moves up a tone.
    click("songKeyButton");
    testing::spin(200ms);
    const int d = static_cast<int>(screen().keyNames().indexOf("D"));
    ASSERT_GE(d, 0);
    QQuickItem* keyItem = item("songKey_" + std::to_string(d));
    ASSERT_NE(keyItem, nullptr);
    testing::click(program_->window.get(), keyItem);
    testing::spin(200ms);
    EXPECT_EQ(chordsOfSong(), (std::vector<std::string>{"D", "A", "Bm", "G"}));
    EXPECT_EQ(item("songKeyButton")->property("text").toString(), "D");
    step("06_in_d");

    // On the ukulele.
    presenter().instrumentSelected("Ukulele", 1);
    testing::spin(200ms);
    EXPECT_EQ(presenter().currentSong().instrument, "Ukulele");
    EXPECT_EQ(item("songInstrumentText")->property("text").toString(), "UKULELE");
    click("saveButton");
    step("07_ukulele");

    // Played back: each chord's fingering on the ukulele sounds as it comes.
    auto p = testing::currentInstrumentPlayer(program_->harness->frame(), hub());
    p->stopAllNotes();
    p->player().allNotesOff();
    p->player().renderMono(testing::kRate);
    struct Heard {
        std::string chord;
        std::vector<float> samples;
    };
    std::vector<Heard> heard;
    click("playButton");
    EXPECT_TRUE(screen().playing());
    std::string last;
    int tilesLit = 0;  // polls that found the strip's tile of the chord playing lit
    ASSERT_TRUE(waitUntil(
        [&] {
            const std::string now = screen().nowPlaying().toStdString();
            if (QQuickItem* tile = item("songTile_" + std::to_string(heard.size()));
                tile && tile->property("highlighted").toBool())
                ++tilesLit;
            if (screen().playing() && now != last) {
                last = now;
                testing::spin(200ms);  // the strum's strings, 30 ms apart
                heard.push_back({now, p->player().renderMono(32768)});
                p->player().allNotesOff();
            }
            return !screen().playing();
        },
        15s));
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_GT(tilesLit, 0);
    const std::vector<std::pair<std::string, std::set<int>>> expected = {
        {"D", {2, 6, 9}}, {"A", {9, 1, 4}}, {"Bm", {11, 2, 6}}, {"G", {7, 11, 2}}};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].first);
        EXPECT_EQ(heard[i].chord, expected[i].first);
        const auto notes = chordNotes(expected[i].first);
        ASSERT_GE(notes.size(), 3u);
        auto level = [&](int note) {
            return testing::levelAt(heard[i].samples, 2205, 24576, testing::frequencyOf(note));
        };
        for (int note : notes) {
            EXPECT_THAT(expected[i].second, ::testing::Contains(note % 12)) << note;
            const int beside = expected[i].second.count((note + 1) % 12) ? note - 1 : note + 1;
            EXPECT_GT(level(note), 3 * level(beside)) << "note " << note;
        }
    }
    step("08_played");
    p.reset();  // the player goes with its program

    // The program again, on the same songs: the list offers it, and it loads as it was left.
    // The store as it is on disk (its write-ahead log included) while the program runs.
    testing::TempDir kept;
    const auto saved = kept / RecordStore::kFileName;
    const auto live = hub().managedObjectContext().file().string();
    for (const std::string suffix : {"", "-wal"})
        if (std::filesystem::exists(live + suffix))
            std::filesystem::copy_file(live + suffix, saved.string() + suffix);
    start(saved);
    click("songListButton");
    testing::spin(200ms);
    ASSERT_NE(item("songRow_0"), nullptr);
    EXPECT_EQ(screen().songs()->data(screen().songs()->index(0, 0), Qt::UserRole + 1).toString(),
              "1 - Morning Song");
    step("09_song_list_after_restart");
    click("songRow_0");
    click("songListOk");
    testing::spin(200ms);
    EXPECT_FALSE(screen().songListShown());
    EXPECT_EQ(presenter().currentSongName(), "Morning Song");
    EXPECT_EQ(chordsOfSong(), (std::vector<std::string>{"D", "A", "Bm", "G"}));
    EXPECT_EQ(presenter().currentSong().instrument, "Ukulele");
    EXPECT_EQ(hub().currentInstrument(), "Ukulele");
    EXPECT_EQ(item("songKeyButton")->property("text").toString(), "D");
    step("10_reloaded");
}

}  // namespace
}  // namespace doveded
