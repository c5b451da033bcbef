/*
 * Builds the chart subcommand. It reads an instrument and applies the capo and tuning options to
 * it. Then it turns either a list of ROOT:TYPE chords or one KEY:TYPE scale into a ChartDocument
 * of diagrams, and writes that document as a PDF or SVG file. Each chord takes the first fingering
 * in the instrument's list, and a chord with no fingering still gets a captioned diagram. A scale
 * gets one diagram per layout. The GUI application is made only after every option has been
 * checked, so bad arguments fail before Qt starts.
 */
#include "cli/chart_commands.h"

#include <QByteArray>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "chart/chart_diagrams.h"
#include "cli/instrument_commands.h"
#include "instrument/instrument_catalogue.h"
#include "store/doveded_shared_data.h"
#include "theory/notes.h"
#include "theory/theory_resources.h"

namespace doveded::cli {

namespace {

// Text drawing needs a GUI application; the command line has none of its own, so the first
// chart makes one on the offscreen platform and keeps it for the rest of the process.
void ensureGuiApplication() {
    // A Qt application already exists. It can draw text only if it is a QGuiApplication, so a
    // plain QCoreApplication ends the run with a Failure.
    if (QGuiApplication::instance()) {
        if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
            throw Failure("charts need a GUI application, and this process runs without one");
        return;
    }
    // A platform already named in the environment is kept; otherwise the offscreen one is used, so
    // no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    // QGuiApplication keeps references to argc and argv for its whole life, so both are static.
    // The application is never deleted and lasts until the process ends.
    static int argc = 1;
    static char name[] = "doveded-cli";
    static char* argv[] = {name, nullptr};
    static auto* app = new QGuiApplication(argc, argv);
    (void)app;
}

struct RootAndType {
    RootName root;
    std::string type;
};

// "R:T" with a root name and a type name (which may hold spaces).
RootAndType splitRootAndType(const std::string& item, const std::string& option) {
    // Only the first colon splits, so the type may contain further colons. A trailing colon ("C:")
    // is rejected here, and "C♯:minor 7" gives root C♯ and type "minor 7".
    const auto colon = item.find(':');
    if (colon == std::string::npos || colon + 1 >= item.size())
        throw UsageError(option + " takes ROOT:TYPE, not \"" + item + "\"");
    const auto root = parseRootName(item.substr(0, colon));
    if (!root)
        throw UsageError(option + ": \"" + item.substr(0, colon) + "\" is not a note name");
    return {*root, item.substr(colon + 1)};
}

// Splits on commas and drops empty items, so "C:maj,,G:min," gives two items and "" gives none.
// After a trailing comma, start equals the size, the empty tail is dropped and find then ends the
// loop.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const auto item = text.substr(start, comma == std::string::npos ? std::string::npos
                                                                         : comma - start);
        if (!item.empty()) items.push_back(item);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return items;
}

// Every option is parsed and checked before any drawing, and exactly one of --chords and --scale
// must be given. Errors leave as a UsageError (status 2) or a Failure (status 1).
int chartCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw,
                   {"instrument", "chords", "scale", "capo", "tuning", "paper", "out", "labels"});
    if (!args.positional().empty()) throw UsageError("chart takes only options");
    const auto chords = args.option("chords");
    const auto scale = args.option("scale");
    if (chords.has_value() == scale.has_value())
        throw UsageError("chart takes either --chords R:T,R:T,… or --scale K:S");
    const std::string out = args.required("out");
    const auto paper = parseChartPaper(args.option("paper").value_or("a4"));
    if (!paper) throw UsageError("--paper is a4 or letter");
    const std::string labelText = args.option("labels").value_or("degrees");
    if (labelText != "degrees" && labelText != "names")
        throw UsageError("--labels is degrees or names");
    const ChartLabels labels = labelText == "names" ? ChartLabels::NoteNames : ChartLabels::Degrees;

    TheoryResources& resources = ctx.hub.theory();
    InstrumentCatalogue& catalogue = ctx.hub.instrumentCatalogue();
    const std::string instrument = args.required("instrument");
    if (!catalogue.contains(instrument))
        throw Failure("unknown instrument \"" + instrument + "\"");
    auto* model = catalogue.getInstrumentModel(instrument);
    if (!model || model->numberOfStrings() == 0)
        throw Failure("the instrument \"" + instrument + "\" has no strings to play");
    // The capo and any --tuning are applied to the model before the open notes are read, so open
    // holds each string's reference note after that tuning.
    const int capo = capoFor(args, *model);
    applyTuning(args, *model);
    const int strings = model->numberOfStrings();
    std::vector<int> open;
    for (int s = 0; s < strings; ++s) open.push_back(model->actualStringReferenceNote(s));

    ChartDocument document;
    if (chords) {
        const auto items = splitList(*chords);
        if (items.empty()) throw UsageError("--chords names no chord");
        for (const auto& item : items) {
            const auto [root, type] = splitRootAndType(item, "--chords");
            const auto definition = resources.getChordTypeDefinition(type);
            if (!definition)
                throw UsageError("unknown chord type \"" + type + "\" (see: doveded-cli chord-types)");
            // The root has already parsed as a note name, and this dereference relies on
            // parseSpelledNote accepting the same text.
            const auto spelled = *parseSpelledNote(root.name);
            const std::string title = root.name + " " + definition->name();
            const auto list = model->chordsForNote(root.pitchClass, type, capo, strings);
            // A chord with no fingering still takes its place on the page, captioned instead of
            // drawn, so the page keeps the order given in --chords.
            if (!list || list->empty()) {
                ChartDiagram empty;
                empty.title = title;
                empty.strings = strings;
                empty.caption = "no playable fingering";
                document.diagrams.push_back(std::move(empty));
                continue;
            }
            // The best-ranked fingering is the one the Chords screen chooses first.
            const Chord& best = list->front();
            const auto diagram =
                ChordDiagram::forFingering(best, 0, mod12(best.keyNote), open, false, false);
            document.diagrams.push_back(
                chordChartDiagram(diagram, *definition, spelled, open, labels, title));
        }
        // A single chord gives the page its own title; several chords share the title "Chords".
        // The subtitle is spelled from C.
        document.title = "Chords";
        if (document.diagrams.size() == 1) document.title = document.diagrams.front().title;
        document.subtitle = chartSubtitle(instrument, open, *parseSpelledNote("C"), capo);
    } else {
        const auto [key, type] = splitRootAndType(*scale, "--scale");
        const auto definition = resources.getScaleDefinition(type);
        if (!definition)
            throw UsageError("unknown scale type \"" + type + "\" (see: doveded-cli scales)");
        const auto tonic = *parseSpelledNote(key.name);
        const auto layouts = model->scalesForScaleType(key.pitchClass, type, capo, strings);
        if (layouts.empty())
            throw Failure("the " + instrument + " has no layout of " + key.name + " " + type);
        // Only layouts that are not the union are numbered. For layouts [box, box, union] the
        // titles are Box 1, Box 2 and All boxes.
        int box = 0;
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            const auto diagram =
                ScaleDiagram::forLayout(layouts[i], static_cast<int>(i), strings, false, false);
            const std::string title =
                layouts[i].isUnion ? std::string("All boxes") : "Box " + std::to_string(++box);
            document.diagrams.push_back(
                scaleChartDiagram(diagram, *definition, tonic, open, labels, title));
        }
        document.title = key.name + " " + definition->name();
        document.subtitle = chartSubtitle(instrument, open, tonic, capo);
    }

    ensureGuiApplication();
    std::string error;
    // writeChart reports trouble through error. On success it returns the page and diagram counts
    // that both kinds of output print.
    const auto written = writeChart(document, *paper, out, &error);
    if (!written) throw Failure(error);
    if (ctx.json) {
        ctx.printJson(Value(Value::Dict{{"out", Value(out)},
                                        {"pages", Value(written->pages)},
                                        {"diagrams", Value(written->diagrams)}}));
        return 0;
    }
    // Plain output makes its nouns plural to match the counts, as in "1 diagram on 1 page" or "3
    // diagrams on 2 pages".
    ctx.out << "wrote " << out << ": " << written->diagrams << " diagram"
            << (written->diagrams == 1 ? "" : "s") << " on " << written->pages << " page"
            << (written->pages == 1 ? "" : "s") << '\n';
    return 0;
}

}  // namespace

// commands.cpp adds this table only in builds with DOVEDED_CHARTS.
std::vector<Command> chartCommands() {
    return {
        {"chart",
         "chart --instrument I (--chords R:T,R:T,... | --scale K:S) [--capo C] [--tuning O,O,...] "
         "[--paper a4|letter] [--labels degrees|names] --out FILE.pdf|FILE.svg",
         "a printable page of chord diagrams or scale boxes", chartCommand},
    };
}

}  // namespace doveded::cli
