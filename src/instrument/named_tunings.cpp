/*
 * Builds the named tunings an instrument offers. A static table of open notes, written as letter
 * and octave, is parsed into MIDI numbers and compared string by string with the instrument
 * model's record to get the tuner's offsets. Those offsets are then turned back into sounding
 * notes and written names. Rows that miss the string count or the -5..+5 range are dropped with a
 * warning, and a zero-offset "Standard" is made through tuningFromOffsets when no row gives one.
 * tuningFromOffsets also names the notes of any other offsets by pitch class.
 */
#include "instrument/named_tunings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

#include "instrument/instrument_catalogue.h"
#include "instrument/instrument_tools_model.h"
#include "platform/log.h"
#include "theory/spelling.h"

namespace doveded {

namespace {

// Semitones above C of the seven letters in order from C, indexed by the spelled note's letter.
constexpr std::array<int, 7> kLetterSemitones = {0, 2, 4, 5, 7, 9, 11};

// The spelling is kept beside the number so the name written back uses the table's letter rather
// than a respelling.
struct WrittenNote {
    SpelledNote spelled;
    int note = 0;
};

// "F♯3" -> F♯ and 54 (C4 = 60; the octave goes with the letter, so B♯3 is 60).
std::optional<WrittenNote> readWrittenNote(std::string_view text) {
    // digits ends as the index where the trailing octave digits begin; the note name is everything
    // before it.
    std::size_t digits = text.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) --digits;
    // A word with no trailing digits has no octave and is rejected.
    if (digits == text.size()) return std::nullopt;
    const auto spelled = parseSpelledNote(text.substr(0, digits));
    if (!spelled) return std::nullopt;
    // Only digits reach stoi, so the octave is never negative; "E♭2" gives (2 + 1) * 12 + 4 − 1 =
    // 39.
    const int octave = std::stoi(std::string(text.substr(digits)));
    return WrittenNote{*spelled, (octave + 1) * 12 +
                                     kLetterSemitones[static_cast<std::size_t>(spelled->letter)] +
                                     spelled->accidental};
}

std::vector<WrittenNote> readWrittenNotes(std::string_view text) {
    std::vector<WrittenNote> notes;
    // Words are split on single spaces; the empty words that doubled or trailing spaces leave are
    // skipped.
    while (!text.empty()) {
        const auto space = text.find(' ');
        const auto word = text.substr(0, space);
        if (!word.empty()) {
            const auto note = readWrittenNote(word);
            // One unreadable word voids the whole row: the empty result then fails the
            // string-count check in builtInTunings, so the row is logged and left out.
            if (!note) return {};
            notes.push_back(*note);
        }
        // After the last word find returns npos, and substr(space + 1) would wrap to 0 and reread
        // the text forever, so the view is emptied instead.
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
    }
    return notes;
}

// Inverse of readWrittenNote: the octave counts from the spelled letter's own semitone, so note 60
// spelled B♯ gives (60 − 12) / 12 − 1 = 3, "B♯3", while spelled C it gives "C4".
std::string writtenName(const SpelledNote& spelled, int note) {
    const int base =
        kLetterSemitones[static_cast<std::size_t>(spelled.letter)] + spelled.accidental;
    return spelled.name() + std::to_string((note - base) / 12 - 1);
}

// The open note the offsets count from: the record's, a banjo's short string at its nut, and
// without the ukulele's low G (the tuner's offsets do not depend on it).
int recordOpenNote(const InstrumentToolsModel& model, int string) {
    int note = model.stringNotes()[static_cast<std::size_t>(string)];
    // Table rows name the banjo's short string at its nut, fret 5 of the neck, so the record's
    // note is raised by five to compare like with like.
    if (string == 0 && model.isABanjo5String()) note += 5;
    return note;
}

// The three six-string guitars share one set of rows.
constexpr std::string_view kGuitar[] = {"Electric Guitar", "Acoustic Guitar", "Classical Guitar"};

}  // namespace

// The table is built once, by the static's initialisation on the first call; its views point at
// string literals, so they stay valid for the program's life.
const std::vector<TuningTableRow>& tuningTable() {
    using I = std::vector<std::string_view>;
    const I guitar(std::begin(kGuitar), std::end(kGuitar));
    const I sevenString = {"7-String Guitar", "7-String Acoustic Guitar"};
    static const std::vector<TuningTableRow> table = {
        // Six-string guitars
        {guitar, "Standard", "E2 A2 D3 G3 B3 E4"},
        {guitar, "Drop D", "D2 A2 D3 G3 B3 E4"},
        {guitar, "Double Drop D", "D2 A2 D3 G3 B3 D4"},
        {guitar, "DADGAD", "D2 A2 D3 G3 A3 D4"},
        {guitar, "Open D", "D2 A2 D3 F♯3 A3 D4"},
        {guitar, "Open G", "D2 G2 D3 G3 B3 D4"},
        {guitar, "Open E", "E2 B2 E3 G♯3 B3 E4"},
        {guitar, "Open C", "C2 G2 C3 G3 C4 E4"},
        {guitar, "Drop C", "C2 G2 C3 F3 A3 D4"},
        {guitar, "Half Step Down", "E♭2 A♭2 D♭3 G♭3 B♭3 E♭4"},
        {guitar, "Whole Step Down", "D2 G2 C3 F3 A3 D4"},
        // Seven- and eight-string guitars
        {sevenString, "Standard", "B1 E2 A2 D3 G3 B3 E4"},
        {sevenString, "Drop A", "A1 E2 A2 D3 G3 B3 E4"},
        {sevenString, "Half Step Down", "B♭1 E♭2 A♭2 D♭3 G♭3 B♭3 E♭4"},
        {{"7-String Classical Guitar"}, "Standard", "C2 E2 A2 D3 G3 B3 E4"},
        {{"7-String Classical Guitar"}, "Low B", "B1 E2 A2 D3 G3 B3 E4"},
        {{"8-String Guitar"}, "Standard", "F♯1 B1 E2 A2 D3 G3 B3 E4"},
        {{"8-String Guitar"}, "Drop E", "E1 B1 E2 A2 D3 G3 B3 E4"},
        {{"8-String Guitar"}, "Half Step Down", "F1 B♭1 E♭2 A♭2 D♭3 G♭3 B♭3 E♭4"},
        // Basses
        {{"Bass Guitar"}, "Standard", "E1 A1 D2 G2"},
        {{"Bass Guitar"}, "Drop D", "D1 A1 D2 G2"},
        {{"Bass Guitar"}, "Drop C", "C1 G1 C2 F2"},
        {{"Bass Guitar"}, "BEAD", "B0 E1 A1 D2"},
        {{"Bass Guitar"}, "Half Step Down", "E♭1 A♭1 D♭2 G♭2"},
        {{"Bass Guitar"}, "Whole Step Down", "D1 G1 C2 F2"},
        {{"5-String Bass"}, "Standard", "B0 E1 A1 D2 G2"},
        {{"5-String Bass"}, "Drop A", "A0 E1 A1 D2 G2"},
        {{"5-String Bass"}, "High C", "E1 A1 D2 G2 C3"},
        {{"5-String Bass"}, "Half Step Down", "B♭0 E♭1 A♭1 D♭2 G♭2"},
        {{"6-String Bass"}, "Standard", "B0 E1 A1 D2 G2 C3"},
        {{"6-String Bass"}, "Drop A", "A0 E1 A1 D2 G2 C3"},
        {{"6-String Bass"}, "Half Step Down", "B♭0 E♭1 A♭1 D♭2 G♭2 B2"},
        // Ukuleles (the G string first; low G is the separate "UKULELE G STRING" setting)
        {{"Ukulele"}, "Standard", "G4 C4 E4 A4"},
        {{"Ukulele"}, "D Tuning", "A4 D4 F♯4 B4"},
        {{"Ukulele"}, "Half Step Down", "G♭4 B3 E♭4 A♭4"},
        {{"Baritone Ukulele"}, "Standard", "D3 G3 B3 E4"},
        {{"Baritone Ukulele"}, "Open G", "D3 G3 B3 D4"},
        // Banjos (the short fifth string first, named at its nut)
        {{"Banjo"}, "Open G", "G4 D3 G3 B3 D4"},
        {{"Banjo"}, "Double C", "G4 C3 G3 C4 D4"},
        {{"Banjo"}, "C Tuning", "G4 C3 G3 B3 D4"},
        {{"Banjo"}, "Open D", "F♯4 D3 F♯3 A3 D4"},
        {{"Banjo"}, "G Modal (Sawmill)", "G4 D3 G3 C4 D4"},
        {{"Tenor Banjo"}, "Standard", "C3 G3 D4 A4"},
        {{"Tenor Banjo"}, "Irish", "G2 D3 A3 E4"},
        {{"Tenor Banjo"}, "Chicago", "D3 G3 B3 E4"},
        // Mandolin family
        {{"Mandolin"}, "Standard", "G3 D4 A4 E5"},
        {{"Mandolin"}, "Cross A (AEAE)", "A3 E4 A4 E5"},
        {{"Mandolin"}, "Cross G (GDGD)", "G3 D4 G4 D5"},
        {{"Mandolin"}, "ADAE", "A3 D4 A4 E5"},
        {{"Mandolin"}, "GDAD", "G3 D4 A4 D5"},
        {{"Mandola"}, "Standard", "C3 G3 D4 A4"},
        {{"Mandola"}, "CGCG", "C3 G3 C4 G4"},
        {{"Octave Mandolin"}, "Standard", "G2 D3 A3 E4"},
        {{"Octave Mandolin"}, "GDAD", "G2 D3 A3 D4"},
        {{"Irish Bouzouki"}, "Standard (GDAD)", "G2 D3 A3 D4"},
        {{"Irish Bouzouki"}, "ADAD", "A2 D3 A3 D4"},
        {{"Irish Bouzouki"}, "GDAE", "G2 D3 A3 E4"},
        // Others
        {{"Cavaquinho"}, "Standard", "D4 G4 B4 D5"},
        {{"Cavaquinho"}, "DGBE", "D4 G4 B4 E5"},
        {{"Balalaika"}, "Standard", "E4 E4 A4"},
    };
    return table;
}

std::vector<NamedTuning> builtInTunings(InstrumentCatalogue& catalogue,
                                        std::string_view instrument) {
    std::vector<NamedTuning> out;
    // A name the catalogue does not know gives no model and so an empty list.
    const auto* model = catalogue.getInstrumentModel(instrument);
    // The piano keeps its strings only as a stand-in; it has no tuning to choose.
    if (!model || model->numberOfStrings() == 0 || instrument == "Piano") return out;
    const int strings = model->numberOfStrings();
    // Rows are scanned in table order, so the kept tunings keep that order behind any inserted
    // Standard.
    for (const auto& row : tuningTable()) {
        if (std::find(row.instruments.begin(), row.instruments.end(), instrument) ==
            row.instruments.end())
            continue;
        const auto written = readWrittenNotes(row.notes);
        // Only logs why a row is dropped; the continue or break that follows does the skipping.
        auto skip = [&](const std::string& why) {
            logWarning("Tuning \"" + std::string(row.name) + "\" of " + std::string(instrument) +
                       " left out: " + why);
        };
        // A row written for another string count ends here, and so does one that failed to parse,
        // with zero notes.
        if (static_cast<int>(written.size()) != strings) {
            skip("it has " + std::to_string(written.size()) + " notes for " +
                 std::to_string(strings) + " strings");
            continue;
        }
        NamedTuning t{std::string(instrument), std::string(row.name), {}, {}, {}, false};
        bool fits = true;
        for (int i = 0; i < strings; ++i) {
            // The offset is the tuner setting that gives the written note: if the record's string
            // 0 were E2 (40), Drop D's D2 (38) would give -2.
            const int offset =
                written[static_cast<std::size_t>(i)].note - recordOpenNote(*model, i);
            // One string outside the tuner's range rejects the whole row, and the offsets already
            // pushed are dropped with t.
            if (offset < InstrumentToolsModel::kMinOffset ||
                offset > InstrumentToolsModel::kMaxOffset) {
                skip("string " + std::to_string(i) + " lies " + std::to_string(offset) +
                     " semitones from the instrument's note");
                fits = false;
                break;
            }
            t.offsets.push_back(offset);
            // The sounding note starts from stringNoteForString, so a ukulele in low-G mode gets a
            // G an octave under the table's; the name's octave follows this note while its letter
            // follows the table.
            const int note = model->stringNoteForString(i) + offset;
            t.notes.push_back(note);
            t.names.push_back(writtenName(written[static_cast<std::size_t>(i)].spelled, note));
        }
        if (fits) out.push_back(std::move(t));
    }
    // Every instrument has its record's tuning, named "Standard" unless the table names it.
    const bool hasStandard = std::any_of(out.begin(), out.end(), [](const NamedTuning& t) {
        // A kept row whose offsets are all 0 already is the record's tuning, under the table's
        // name and in its table place.
        return std::all_of(t.offsets.begin(), t.offsets.end(), [](int o) { return o == 0; });
    });
    // Otherwise a zero-offset "Standard" goes first, spelled with sharps because flat is false.
    if (!hasStandard)
        out.insert(out.begin(),
                   tuningFromOffsets(catalogue, instrument, "Standard",
                                     std::vector<int>(std::size_t(strings), 0), false));
    return out;
}

NamedTuning tuningFromOffsets(InstrumentCatalogue& catalogue, std::string_view instrument,
                              std::string name, std::vector<int> offsets, bool flat) {
    // The offsets are taken as given; for an unknown instrument they come back unchanged, with no
    // notes or names.
    NamedTuning t{std::string(instrument), std::move(name), std::move(offsets), {}, {}, false};
    const auto* model = catalogue.getInstrumentModel(instrument);
    if (!model) return t;
    // Padding with zeros or cutting to the string count keeps offsets, notes and names the same
    // length.
    t.offsets.resize(static_cast<std::size_t>(model->numberOfStrings()), 0);
    for (int i = 0; i < model->numberOfStrings(); ++i) {
        const int note = model->stringNoteForString(i) + t.offsets[static_cast<std::size_t>(i)];
        t.notes.push_back(note);
        // The pitch class is folded into 0..11 even for a negative note before the flat or sharp
        // spelling is picked; writtenName then adds the octave.
        t.names.push_back(writtenName(tableSpelling(((note % 12) + 12) % 12, flat), note));
    }
    return t;
}

}  // namespace doveded
