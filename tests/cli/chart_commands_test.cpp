// chart: pages of chord diagrams and scale boxes, read back as a PDF reader and an SVG parser
// see them.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "chart/chart.h"
#include "cli/cli_test_support.h"

namespace doveded::cli {
namespace {

// Adds helpers that read back the files the chart command writes and look inside them as a PDF or
// SVG consumer would.
class ChartCommand : public CliFixture {
  protected:
    // Places the named file in the fixture's own temporary folder, so outputs of different tests
    // stay apart.
    std::string path(const std::string& name) const { return (dir / name).string(); }

    // Returns the whole file, or an empty array when it cannot be opened, so a missing output
    // fails the later checks instead of throwing.
    static QByteArray read(const std::string& file) {
        QFile f(QString::fromStdString(file));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Page objects of a PDF ("/Type /Page", not the "/Pages" tree).
    static int pdfPages(const QByteArray& pdf) {
        const std::string text = pdf.toStdString();
        // The negative lookahead rejects /Pages and any longer name that begins with /Page, so
        // only leaf page objects are counted.
        const std::regex page(R"(/Type\s*/Page(?![s\w]))");
        // The match count is the distance from the first regex iterator to a default-constructed
        // end iterator.
        return static_cast<int>(
            std::distance(std::sregex_iterator(text.begin(), text.end(), page), {}));
    }

    // The page's size in points, from its MediaBox.
    static std::string mediaBox(const QByteArray& pdf) {
        const std::string text = pdf.toStdString();
        std::smatch m;
        // Only the first MediaBox is read; the result is the text between its brackets, or empty
        // when none is found.
        if (!std::regex_search(text, m, std::regex(R"(/MediaBox\s*\[([^\]]*)\])"))) return {};
        return m[1];
    }

    // The PDF's text as poppler extracts it, without spaces (it joins words set close
    // together); nothing when pdftotext is missing.
    static std::optional<std::string> pdfText(const std::string& file) {
        // The tool is looked up on PATH. If it is absent the result is nullopt and callers skip; a
        // run that fails or takes over 30 seconds gives an empty string, which fails the text
        // checks.
        const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        if (tool.isEmpty()) return std::nullopt;
        QProcess p;
        p.start(tool, {QString::fromStdString(file), QStringLiteral("-")});
        if (!p.waitForFinished(30000) || p.exitCode() != 0) return std::string();
        // The output goes through squeezed, so spaces and newlines are dropped just as in the
        // strings searched for.
        return squeezed(p.readAllStandardOutput().toStdString());
    }

    // The texts an SVG holds, in document order; empty when it does not parse.
    static std::vector<std::string> svgTexts(const QByteArray& svg, bool* valid) {
        std::vector<std::string> texts;
        QXmlStreamReader xml(svg);
        bool root = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement()) continue;
            if (!root) root = xml.name() == QLatin1String("svg");
            // IncludeChildElements gathers text from nested elements too and consumes the element;
            // the result is trimmed.
            if (xml.name() == QLatin1String("text"))
                texts.push_back(xml.readElementText(QXmlStreamReader::IncludeChildElements)
                                    .trimmed()
                                    .toStdString());
        }
        *valid = root && !xml.hasError();
        return texts;
    }

    static int jsonInt(const std::string& out, const std::string& key) {
        std::smatch m;
        // Finds the first "key": number pair and reads only a run of digits; returns -1 when
        // absent, so a count comparison fails visibly.
        if (!std::regex_search(out, m, std::regex("\"" + key + "\":\\s*(\\d+)"))) return -1;
        return std::stoi(m[1]);
    }
};

TEST_F(ChartCommand, ChordsPdfHoldsOnePagePerSheetAndTheChordNames) {
    const std::string out = path("chords.pdf");
    // Five chords given as ROOT:TYPE pairs joined by commas, few enough to fit on one page.
    auto r = run({"--json", "chart", "--instrument", "Acoustic Guitar", "--chords",
                  "C:Major,A:Minor 7,G:7,F♯:Minor 7 Flat 5,E:7 Sharp 9 Flat 13", "--out", out});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(jsonInt(r.out, "pages"), 1) << r.out;
    EXPECT_EQ(jsonInt(r.out, "diagrams"), 5) << r.out;
    // has squeezes both sides, so the JSON's spacing does not matter.
    EXPECT_TRUE(has(r.out, "\"out\": \"" + out + "\"")) << r.out;
    const QByteArray pdf = read(out);
    ASSERT_TRUE(pdf.startsWith("%PDF-")) << out;
    EXPECT_EQ(pdfPages(pdf), 1);
    const auto text = pdfText(out);
    // Text checks are skipped, not failed, when pdftotext is missing.
    if (!text) GTEST_SKIP() << "pdftotext is not installed";
    for (const char* name : {"C Major", "A Minor 7", "G 7", "F♯ Minor 7 Flat 5",
                             "E 7 Sharp 9 Flat 13", "Guitar"})
        EXPECT_NE(text->find(squeezed(name)), std::string::npos) << name << " not in:\n" << *text;
}

TEST_F(ChartCommand, LongListsRunOverPagesOfTheChosenPaper) {
    std::string list;
    // Seven roots times five types gives 35 chords; the comma is left off before the first.
    for (const char* root : {"C", "D", "E", "F", "G", "A", "B"})
        for (const char* type : {"Major", "Minor", "7", "Major 7", "Minor 7"})
            list += std::string(list.empty() ? "" : ",") + root + ":" + type;
    struct Case {
        const char* paper;
        const char* box;
    };
    // Each paper is recognised by the start of its MediaBox: width 595 points for A4, 612 for
    // letter.
    for (const Case c : {Case{"a4", "0 0 595"}, Case{"letter", "0 0 612"}}) {
        SCOPED_TRACE(c.paper);
        const std::string out = path(std::string("many-") + c.paper + ".pdf");
        auto r = run({"--json", "chart", "--instrument", "Acoustic Guitar", "--chords", list, "--paper",
                      c.paper, "--out", out});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(jsonInt(r.out, "diagrams"), 35);
        const int pages = jsonInt(r.out, "pages");
        EXPECT_GE(pages, 2) << r.out;
        const QByteArray pdf = read(out);
        EXPECT_EQ(pdfPages(pdf), pages);
        EXPECT_EQ(mediaBox(pdf).rfind(c.box, 0), 0u) << mediaBox(pdf);
        const auto text = pdfText(out);
        // Without pdftotext, only counts and page size are checked for this paper.
        if (!text) continue;
        // The last chord of the list is on the last page.
        EXPECT_NE(text->find("BMinor7"), std::string::npos);
        // The text must hold the last page number over the page count, such as 3/3.
        EXPECT_NE(text->find(std::to_string(pages) + "/" + std::to_string(pages)),
                  std::string::npos);
    }
}

TEST_F(ChartCommand, ScaleSvgParsesAndHoldsEveryLayout) {
    auto layouts = run({"--json", "scale", "--key", "G", "--type", "Major", "--instrument",
                        "Acoustic Guitar"});
    ASSERT_EQ(layouts.status, 0) << layouts.err;
    int count = 0;
    // Each occurrence of the rootNotes key in the scale command's JSON is counted as one layout.
    for (auto at = layouts.out.find("\"rootNotes\""); at != std::string::npos;
         at = layouts.out.find("\"rootNotes\"", at + 1))
        ++count;
    ASSERT_GT(count, 1);

    for (const char* labels : {"degrees", "names"}) {
        SCOPED_TRACE(labels);
        const std::string out = path(std::string("g-major-") + labels + ".svg");
        auto r = run({"--json", "chart", "--instrument", "Acoustic Guitar", "--scale", "G:Major",
                      "--labels", labels, "--out", out});
        ASSERT_EQ(r.status, 0) << r.err;
        // The chart draws one diagram per layout.
        EXPECT_EQ(jsonInt(r.out, "diagrams"), count);
        const QByteArray svg = read(out);
        bool valid = false;
        const auto texts = svgTexts(svg, &valid);
        ASSERT_TRUE(valid);
        EXPECT_TRUE(QSvgRenderer(svg).isValid());
        int boxes = 0, union_ = 0, sevenths = 0, fSharps = 0;
        for (const auto& t : texts) {
            boxes += t.rfind("Box ", 0) == 0;
            union_ += t == "All boxes";
            sevenths += t == "7";
            fSharps += t == "F♯";
        }
        // The Box N titles plus the single All boxes title account for every layout.
        EXPECT_EQ(boxes + union_, count);
        EXPECT_EQ(union_, 1);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "G Major"), texts.end());
        // G major's seventh degree is F♯: a degree on one chart, a note name on the other.
        if (std::string(labels) == "degrees") {
            EXPECT_GT(sevenths, 0);
            // In degrees mode F♯ must not appear at all, only the degree 7.
            EXPECT_EQ(fSharps, 0);
        } else {
            EXPECT_GT(fSharps, 0);
        }
    }
}

TEST_F(ChartCommand, BadRequestsSayWhyAndWriteNothing) {
    const std::string pdf = path("bad.pdf");
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    };
    // Malformed or conflicting arguments exit with 2. An unknown instrument, an unsupported
    // extension, or an unwritable path exits with 1.
    const Case cases[] = {
        {{"chart", "--instrument", "Acoustic Guitar", "--out", pdf}, 2, "either --chords"},
        {{"chart", "--instrument", "Acoustic Guitar", "--chords", "C:Major", "--scale", "C:Major", "--out",
          pdf},
         2, "either --chords"},
        {{"chart", "--instrument", "Acoustic Guitar", "--chords", "C:Major", "--paper", "a5", "--out", pdf},
         2, "a4 or letter"},
        {{"chart", "--instrument", "Acoustic Guitar", "--chords", "C:Nonsense", "--out", pdf}, 2,
         "unknown chord type"},
        {{"chart", "--instrument", "Acoustic Guitar", "--chords", "H:Major", "--out", pdf}, 2,
         "not a note name"},
        {{"chart", "--instrument", "Acoustic Guitar", "--scale", "C:Nonsense", "--out", pdf}, 2,
         "unknown scale type"},
        {{"chart", "--instrument", "Kazoo", "--chords", "C:Major", "--out", pdf}, 1,
         "unknown instrument"},
        {{"chart", "--instrument", "Acoustic Guitar", "--chords", "C:Major", "--out", path("c.png")}, 1,
         ".pdf or .svg"},
        {{"chart", "--instrument", "Acoustic Guitar", "--chords", "C:Major", "--out",
          path("no/such/folder/c.pdf")},
         1, "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const auto r = run(c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Every message starts with the program name prefix.
        EXPECT_EQ(r.err.rfind("doveded-cli: ", 0), 0u) << r.err;
    }
    // Every case that takes this path shares bad.pdf, so its absence shows none of them wrote it.
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists(path("c.png")));
}

// The page layout on its own: diagrams of mixed sizes (a 12-string chord, tall scale boxes)
// stay inside the margins on both papers, never overlap, and fill pages in order.
TEST(ChartLayout, DiagramsStayInsideTheMarginsWithoutOverlapping) {
    ChartDocument doc;
    for (int i = 0; i < 40; ++i) {
        ChartDiagram d;
        // Every seventh diagram has 12 strings and every fifth has 18 frets, so i = 0 and i = 35
        // are both wide and tall.
        d.strings = i % 7 == 0 ? 12 : 6;
        d.fretCount = i % 5 == 0 ? 18 : 4;
        doc.diagrams.push_back(d);
    }
    for (const ChartPaper paper : {ChartPaper::A4, ChartPaper::Letter}) {
        const ChartLayout layout = layoutChart(doc, paper);
        ASSERT_EQ(layout.placements.size(), doc.diagrams.size());
        // Sizes are in tenths of a millimetre, 210 × 297 mm for A4 and 215.9 × 279.4 mm for
        // letter, so the 100 margin is 10 mm.
        EXPECT_EQ(layout.pageWidth, paper == ChartPaper::A4 ? 2100 : 2159);
        EXPECT_EQ(layout.pageHeight, paper == ChartPaper::A4 ? 2970 : 2794);
        EXPECT_GT(layout.pages, 2);
        int lastPage = 0;
        for (std::size_t i = 0; i < layout.placements.size(); ++i) {
            const auto& a = layout.placements[i];
            SCOPED_TRACE(i);
            // Pages never go backwards, so diagrams fill pages in list order.
            EXPECT_GE(a.page, lastPage);
            lastPage = a.page;
            EXPECT_LT(a.page, layout.pages);
            EXPECT_GE(a.x, 100);
            EXPECT_GE(a.y, 100);
            EXPECT_LE(a.x + a.width, layout.pageWidth - 100 + 1e-6);
            EXPECT_LE(a.y + a.height, layout.pageHeight - 100 + 1e-6);
            for (std::size_t j = 0; j < i; ++j) {
                const auto& b = layout.placements[j];
                if (b.page != a.page) continue;
                // Two boxes are apart when one lies wholly left of, right of, above or below the
                // other; the 1e-6 lets edges touch.
                const bool apart = a.x >= b.x + b.width - 1e-6 || b.x >= a.x + a.width - 1e-6 ||
                                   a.y >= b.y + b.height - 1e-6 || b.y >= a.y + a.height - 1e-6;
                EXPECT_TRUE(apart) << "overlaps diagram " << j;
            }
        }
        // The last diagram sits on the last page, so no empty page trails the layout.
        EXPECT_EQ(lastPage + 1, layout.pages);
    }
    // An empty document still lays out as one page.
    EXPECT_EQ(layoutChart(ChartDocument{}, ChartPaper::A4).pages, 1);
}

}  // namespace
}  // namespace doveded::cli
