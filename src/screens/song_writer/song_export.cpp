/*
 * Turns a Song Writer song into a standard MIDI file and a PDF chord sheet, and writes them to
 * disk. songChordNotes and songSheetEntries look up each chord's first fingering on the song's
 * instrument, or on the current one, through fretsOf and modelFor. songMidiBytes turns the entries
 * into timed notes through that lookup. chordSheetPdf lays out diagrams with PageDrawing and
 * builds the PDF objects and cross-reference table by hand. writeSongMidi and writeSongChordSheet
 * join these steps and pass the bytes to writeBytes, whose error text becomes their result.
 */
#include "screens/song_writer/song_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "instrument/instrument_tools_model.h"
#include "midi/midi_file_writer.h"
#include "store/doveded_shared_data.h"
#include "theory/chord_recognition_texts.h"

namespace doveded {

namespace {

// Negative times count as 0; 1.5 s gives 1440 ticks.
std::int64_t ticksAt(double seconds) {
    return static_cast<std::int64_t>(
        std::llround(std::max(0.0, seconds) * kSongMidiTicksPerSecond));
}

std::optional<std::string> writeBytes(const std::filesystem::path& path,
                                      const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return "Cannot write " + path.string() + ".";
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checking again after close catches a failed write or flush, not only a failed open.
    if (!out) return "Cannot write " + path.string() + ".";
    return std::nullopt;
}

// Text for the sheet's standard font, which has no ♯ or ♭: they are written # and b, anything
// else outside ASCII as ?.
std::string pdfText(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // ♯ and ♭ are each three UTF-8 bytes, so they are matched as 3-byte sequences and replaced
        // by one character each.
        if (text.compare(i, 3, "♯") == 0) {
            out += '#';
            i += 3;
        } else if (text.compare(i, 3, "♭") == 0) {
            out += 'b';
            i += 3;
        } else if (c < 0x80) {
            // Parentheses and backslash would end or escape a PDF literal string, so each gets a
            // backslash first.
            if (c == '(' || c == ')' || c == '\\') out += '\\';
            out += static_cast<char>(c);
            ++i;
        } else {
            // One ? stands for a whole multi-byte character: the loop below skips its continuation
            // bytes (10xxxxxx), so "é" yields a single ?.
            out += '?';
            ++i;
            while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
        }
    }
    return out;
}

std::string num(double v) {
    char buffer[32];
    // Fixed two decimals for every number, so 80 becomes "80.00".
    std::snprintf(buffer, sizeof buffer, "%.2f", v);
    return buffer;
}

// Collects PDF content-stream operators for one page in s_; str() hands the text to chordSheetPdf,
// which wraps it in a stream object. Coordinates are points measured from the page's lower left
// corner.
class PageDrawing {
  public:
    // Uses font resource F1, which chordSheetPdf maps to Helvetica on every page.
    void text(double x, double y, double size, const std::string& t) {
        s_ << "BT /F1 " << num(size) << " Tf " << num(x) << ' ' << num(y) << " Td (" << pdfText(t)
           << ") Tj ET\n";
    }
    // Sets the line width, moves to the start, draws to the end and strokes.
    void line(double x1, double y1, double x2, double y2, double width) {
        s_ << num(width) << " w " << num(x1) << ' ' << num(y1) << " m " << num(x2) << ' ' << num(y2)
           << " l S\n";
    }
    void circle(double cx, double cy, double r, bool filled) {
        // Four cubic Bézier quarter arcs, with control points 0.5523 × r from their ends,
        // approximate the circle; the path starts and ends at its rightmost point.
        const double k = 0.5523 * r;
        s_ << num(cx + r) << ' ' << num(cy) << " m ";
        s_ << num(cx + r) << ' ' << num(cy + k) << ' ' << num(cx + k) << ' ' << num(cy + r) << ' '
           << num(cx) << ' ' << num(cy + r) << " c ";
        s_ << num(cx - k) << ' ' << num(cy + r) << ' ' << num(cx - r) << ' ' << num(cy + k) << ' '
           << num(cx - r) << ' ' << num(cy) << " c ";
        s_ << num(cx - r) << ' ' << num(cy - k) << ' ' << num(cx - k) << ' ' << num(cy - r) << ' '
           << num(cx) << ' ' << num(cy - r) << " c ";
        s_ << num(cx + k) << ' ' << num(cy - r) << ' ' << num(cx + r) << ' ' << num(cy - k) << ' '
           << num(cx + r) << ' ' << num(cy) << " c " << (filled ? "f" : "0.8 w S") << "\n";
    }
    std::string str() const { return s_.str(); }

  private:
    std::ostringstream s_;
};

// One diagram: strings upright, low string on the left, five frets from the lowest fret used.
void drawDiagram(PageDrawing& page, double x, double y, const ChordSheetEntry& e) {
    // The name is drawn before the fret check, so an entry without a fingering still shows its
    // name.
    page.text(x, y + 112, 13, e.name);
    const int strings = static_cast<int>(e.frets.size());
    if (strings == 0) return;
    const double width = 80;
    const double height = 80;
    const double top = y + 92;
    // With one string the gap is 0, and the string line falls on x.
    const double gap = strings > 1 ? width / (strings - 1) : 0;
    // lowest stays 99 when no fret is pressed; highest is then 0, so start becomes 1.
    int lowest = 99;
    int highest = 0;
    for (int f : e.frets)
        if (f > 0) {
            lowest = std::min(lowest, f);
            highest = std::max(highest, f);
        }
    // Fingerings within frets 1–5 are shown from the nut; otherwise the grid starts at the lowest
    // pressed fret. For example, frets 5–8 start at 5, and the label "5" appears beside the grid.
    const int start = highest <= 5 ? 1 : lowest;
    const double fretHeight = height / 5;
    for (int s = 0; s < strings; ++s) page.line(x + s * gap, top, x + s * gap, top - height, 0.6);
    // Six horizontal lines bound five fret spaces; the top one is drawn thick as the nut only when
    // the grid starts at fret 1.
    for (int f = 0; f <= 5; ++f)
        page.line(x, top - f * fretHeight, x + (strings - 1) * gap, top - f * fretHeight,
                  f == 0 && start == 1 ? 3 : 0.6);
    if (start > 1) page.text(x + width + 4, top - fretHeight * 0.7, 9, std::to_string(start));
    for (int s = 0; s < strings; ++s) {
        const int f = e.frets[static_cast<std::size_t>(s)];
        const double sx = x + s * gap;
        // A negative fret marks a muted string with an X above the nut.
        if (f < 0) {
            page.line(sx - 3, top + 4, sx + 3, top + 10, 0.8);
            page.line(sx - 3, top + 10, sx + 3, top + 4, 0.8);
        } else if (f == 0) {
            page.circle(sx, top + 7, 3, false);
        } else if (f - start < 5) {
            // With six strings the gap is 16, giving 6.6, which is capped at 5.
            page.circle(sx, top - (f - start + 0.5) * fretHeight, std::min(5.0, gap * 0.35 + 1),
                        true);
        }
    }
}

}  // namespace

std::vector<std::uint8_t> songMidiBytes(const SongUnmanaged& song, const ChordNotesLookup& notes,
                                        int program) {
    // Format 1 with two tracks: the first holds 120 bpm and 4/4 at tick 0, and the song's events
    // go on the second.
    MidiFileWriter writer(1, kSongMidiDivision);
    auto& tempo = writer.addTrack();
    tempo.tempo(0, 120).timeSignature(0, 4, 4);
    auto& track = writer.addTrack();
    track.trackName(0, song.songName);
    // Everything plays on channel 0, with the program clamped to the MIDI range 0–127.
    track.programChange(0, 0, std::clamp(program, 0, 127));
    const std::size_t n = song.count();
    std::int64_t end = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = song.intervals[i];
        // The last entry is given one second.
        const double next = i + 1 < n ? song.intervals[i + 1] : t + 1.0;
        const std::int64_t start = ticksAt(t);
        // Example: times 1.0 and 1.25 give a start at tick 960 and a length of 240 ticks. A next
        // time earlier than this one gives the 60-tick minimum (480 / 8), because ticksAt turns
        // the negative gap into 0.
        const std::int64_t length =
            std::max<std::int64_t>(ticksAt(std::min(next - t, 2.0)), kSongMidiDivision / 8);
        const auto e = songEntry(song.notes[i]);
        if (e.kind == SongEntry::Kind::Chord) {
            // The chord name is written as a text event even when no fingering is found.
            track.text(start, e.chord);
            if (const auto chord = notes(e.chord)) {
                std::vector<int> sounded;
                // Duplicate and out-of-range pitches are dropped, so each pitch sounds once, at
                // velocity 90 against 100 for single notes.
                for (int note : *chord)
                    if (note >= 0 && note <= 127 &&
                        std::find(sounded.begin(), sounded.end(), note) == sounded.end())
                        sounded.push_back(note);
                for (int note : sounded) track.note(start, length, 0, note, 90);
            }
        } else if (e.kind == SongEntry::Kind::Note && e.note <= 127) {
            track.note(start, length, 0, e.note, 100);
        }
        // The track ends at the latest note end, which need not be the last entry's end.
        end = std::max(end, start + length);
    }
    track.endAt(end);
    return writer.bytes();
}

std::vector<std::uint8_t> chordSheetPdf(const std::vector<std::string>& titleLines,
                                        const std::vector<ChordSheetEntry>& entries, int* pages) {
    // A4 in points; five diagrams to a row, five rows below the title on the first page.
    constexpr double kWidth = 595;
    constexpr double kHeight = 842;
    constexpr int kColumns = 5;
    std::vector<std::string> contents;
    PageDrawing page;
    double y = kHeight - 60;
    for (std::size_t i = 0; i < titleLines.size(); ++i) {
        page.text(50, y, i == 0 ? 18 : 11, titleLines[i]);
        y -= i == 0 ? 24 : 16;
    }
    // 140 points leave room for the first row of diagrams, whose names reach 112 points above
    // their y.
    y -= 140;
    int column = 0;
    for (const auto& e : entries) {
        // y only changes after a full row, so page breaks fall between rows. Later pages start at
        // 662 and hold five rows (662, 512, 362, 212, 62); a sixth row would sit at −88.
        if (y < 40) {
            contents.push_back(page.str());
            page = PageDrawing{};
            y = kHeight - 180;
        }
        // Columns are 105 points apart, starting at x = 50.
        drawDiagram(page, 50 + column * 105, y, e);
        if (++column == kColumns) {
            column = 0;
            y -= 150;
        }
    }
    // The last page is always added, so a sheet without entries still has one page, with the
    // title.
    contents.push_back(page.str());

    std::string pdf = "%PDF-1.4\n";
    std::vector<std::size_t> offsets;
    // Each object gets the next number, counting from 1, and records its byte offset for the xref
    // table; the order of the object() calls therefore fixes the numbers used in the references
    // below.
    auto object = [&](const std::string& body) {
        offsets.push_back(pdf.size());
        pdf += std::to_string(offsets.size()) + " 0 obj\n" + body + "\nendobj\n";
    };
    const std::size_t count = contents.size();
    object("<< /Type /Catalog /Pages 2 0 R >>");
    std::string kids;
    // Page p is object 4 + 2p and its content stream is 5 + 2p, after the catalog (1), the page
    // tree (2) and the font (3); two pages give kids "4 0 R 6 0 R ".
    for (std::size_t p = 0; p < count; ++p) kids += std::to_string(4 + 2 * p) + " 0 R ";
    object("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(count) + " >>");
    object("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    for (std::size_t p = 0; p < count; ++p) {
        object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + num(kWidth) + " " + num(kHeight) +
               "] /Resources << /Font << /F1 3 0 R >> >> /Contents " + std::to_string(5 + 2 * p) +
               " 0 R >>");
        // /Length is the stream's byte count; the content already ends with a newline before
        // endstream.
        object("<< /Length " + std::to_string(contents[p].size()) + " >>\nstream\n" + contents[p] +
               "endstream");
    }
    const std::size_t xref = pdf.size();
    // Entry 0 is the required free head of the list; /Size counts it too, hence the + 1.
    pdf += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t off : offsets) {
        char line[24];
        // Each xref line is exactly 20 bytes: a 10-digit offset, generation 00000, n, a space and
        // a newline.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", off);
        pdf += line;
    }
    pdf += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    // pages may be null when the caller does not need the count.
    if (pages) *pages = static_cast<int>(count);
    return {pdf.begin(), pdf.end()};
}

namespace {

std::optional<std::vector<int>> fretsOf(DovededSharedData& hub, InstrumentToolsModel& model,
                                        const std::string& chord) {
    // The chord text is split into root and chord type with the hub's theory; text that cannot be
    // parsed gives no fingering.
    const auto parsed = determineNoteAndchordType(chord, hub.theory());
    if (!parsed) return std::nullopt;
    const auto list =
        model.chordsForNoteName(parsed->note, parsed->chordType, 0, model.numberOfStrings());
    if (!list || list->empty()) return std::nullopt;
    std::vector<int> frets;
    // One fret per string, read by songChordNotes and drawDiagram, where a negative value means a
    // muted string.
    for (int s = 0; s < model.numberOfStrings(); ++s) frets.push_back(list->front().noteAtIndex(s));
    return frets;
}

InstrumentToolsModel* modelFor(DovededSharedData& hub, const std::string& instrument) {
    // An unknown instrument name, or a missing model, falls back to the hub's current model, which
    // may itself be null.
    auto* model = hub.instrumentCatalogue().contains(instrument)
                      ? hub.getInstrumentModel(instrument)
                      : nullptr;
    return model ? model : hub.instrumentModel();
}

}  // namespace

ChordNotesLookup songChordNotes(DovededSharedData& hub, const std::string& instrument) {
    // hub is captured by reference and must outlive the lookup, while the instrument name is
    // copied. The model is resolved on every call.
    return [&hub, instrument](const std::string& chord) -> std::optional<std::vector<int>> {
        auto* model = modelFor(hub, instrument);
        if (!model) return std::nullopt;
        const auto frets = fretsOf(hub, *model, chord);
        if (!frets) return std::nullopt;
        std::vector<int> notes;
        for (std::size_t s = 0; s < frets->size(); ++s)
            if ((*frets)[s] >= 0)
                notes.push_back(model->actualStringReferenceNote(static_cast<int>(s)) +
                                (*frets)[s]);
        return notes;
    };
}

std::vector<ChordSheetEntry> songSheetEntries(DovededSharedData& hub, const SongUnmanaged& song) {
    std::vector<ChordSheetEntry> entries;
    auto* model = modelFor(hub, song.instrument);
    // One entry per chord, in song order and with repeats; notes and rests are skipped.
    for (const auto& v : song.notes) {
        const auto e = songEntry(v);
        if (e.kind != SongEntry::Kind::Chord) continue;
        ChordSheetEntry entry;
        entry.name = e.chord;
        // Without a model or a fingering, frets stay empty and the sheet shows the name alone.
        if (model)
            if (auto frets = fretsOf(hub, *model, e.chord)) entry.frets = std::move(*frets);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::string> writeSongMidi(DovededSharedData& hub, const SongUnmanaged& song,
                                         const std::filesystem::path& path) {
    const bool piano =
        song.instrument == "Piano" ||
        hub.instrumentCatalogue().effectiveSoundIdentifier(song.instrument) == "Piano";
    // General MIDI: acoustic grand piano, or steel-string guitar for the fretted instruments.
    return writeBytes(path,
                      songMidiBytes(song, songChordNotes(hub, song.instrument), piano ? 0 : 25));
}

std::optional<std::string> writeSongChordSheet(DovededSharedData& hub, const SongUnmanaged& song,
                                               const std::filesystem::path& path, int* pages) {
    // Two title lines: the song name, then key, chord type and instrument.
    std::vector<std::string> title{song.songName, "Key: " + song.key + " " + song.chordType +
                                                      "    Instrument: " + song.instrument};
    return writeBytes(path, chordSheetPdf(title, songSheetEntries(hub, song), pages));
}

}  // namespace doveded
