/*
 * Parses --light STRING,FRET pairs and an optional --text, applies them to a FretLight frame
 * model, and prints the model's three frame banks in hex, either as JSON or followed by a grid of
 * lit positions for each string and fret. The model runs on a local host that forwards the hub's
 * platform and queues but keeps its own in-memory settings, so --left-handed changes only this
 * run. The text is also measured with textWidth, so the output can say whether it fits on the
 * neck.
 */
#include "cli/fretlight_commands.h"

#include <charconv>
#include <ostream>

#include "fretlight/fret_light.h"
#include "fretlight/fret_light_font.h"
#include "store/doveded_shared_data.h"

namespace doveded::cli {

namespace {

// The hub as the frame model needs it, with settings of its own: --left-handed changes this
// run only, and nothing here ever wants a guitar, so no frame is queued or sent.
class CliFretlightHost final : public FretlightHost {
  public:
    // The platform's persistent defaults go into the private store before Settings is built on it,
    // so this run's settings start from those defaults and live only in store_.
    explicit CliFretlightHost(DovededSharedData& hub) : hub_(hub) {
        store_.registerDefaults(hub.platform().defaults().persistentValues());
        settings_ = std::make_unique<Settings>(&store_);
    }
    Platform& platform() override { return hub_.platform(); }
    Settings& settings() override { return *settings_; }
    // The link always reads as off, and every setter for the link, its hooks, its service or the
    // status does nothing, so the frame model has no device to reach.
    bool fretlightEnabled() const override { return false; }
    void setFretlightEnabled(bool) override {}
    void setFretlightHooks(FretlightHooks) override {}
    const std::string& bluetoothStatus() const override { return status_; }
    void setBluetoothStatus(const std::string&) override {}
    std::shared_ptr<FretlightFrameWriter> leFretlightService() const override { return nullptr; }
    void setLeFretlightService(std::shared_ptr<FretlightFrameWriter>) override {}
    WorkQueue& queuePlayNotes() override { return hub_.queuePlayNotes(); }
    WorkQueue& queueFretlight() override { return hub_.queueFretlight(); }
    MainQueue& queueMain() override { return hub_.queueMain(); }

  private:
    DovededSharedData& hub_;
    InMemoryKeyValueStore store_;
    std::unique_ptr<Settings> settings_;
    std::string status_ = bluetooth_status::kNotConnected;
};

// Splits at the first comma and reads each half as a whole decimal integer. "2,5" gives {2, 5};
// "2,5x" and "1,2,3" fail because the parse stops before the end of the second half; ",3" fails on
// the empty half. The string must be below LightFrame::kStrings and the fret no higher than
// kHighestFret.
std::pair<int, int> parseLight(const std::string& text) {
    const auto bad = [&] {
        return UsageError(
            "--light takes STRING,FRET with a string from 0 to 5 and a fret from 0 "
            "to 21, not \"" +
            text + "\"");
    };
    const auto comma = text.find(',');
    if (comma == std::string::npos) throw bad();
    int values[2] = {0, 0};
    const std::string parts[2] = {text.substr(0, comma), text.substr(comma + 1)};
    for (int i = 0; i < 2; ++i) {
        const std::string& p = parts[i];
        auto [ptr, ec] = std::from_chars(p.data(), p.data() + p.size(), values[i]);
        if (p.empty() || ec != std::errc() || ptr != p.data() + p.size()) throw bad();
    }
    if (values[0] < 0 || values[0] >= LightFrame::kStrings || values[1] < 0 ||
        values[1] > LightFrame::kHighestFret)
        throw bad();
    return {values[0], values[1]};
}

// How many frets the text takes: three columns a character less its skipped empty ones, a gap
// after each but a space.
int textWidth(const std::string& drawn) {
    int width = 0;
    for (std::size_t i = 0; i < drawn.size(); ++i) {
        const GlyphColumns& g = *glyphFor(drawn[i]);
        // Each character adds one column, plus one for each of its first two glyph columns that is
        // not zero. Each character except a space and the last one adds a gap. Two characters
        // whose glyphs have every column set give 3 + 1 + 3 = 7.
        width += 1 + (g[0] != 0) + (g[1] != 0);
        if (drawn[i] != ' ' && i + 1 < drawn.size()) ++width;
    }
    return width;
}

int fretlightCommand(Context& ctx, const std::vector<std::string>& raw) {
    Arguments args(raw, {"light", "text"}, {"left-handed"});
    if (!args.positional().empty())
        throw UsageError("fretlight takes no arguments besides its options, not \"" +
                         args.positional().front() + "\"");
    std::vector<std::pair<int, int>> lights;
    for (const auto& l : args.all("light")) lights.push_back(parseLight(l));
    const auto text = args.option("text");

    CliFretlightHost host(ctx.hub);
    if (args.flag("left-handed")) host.settings().setLeftHandedNess(true);
    FretLight fretlight(host);
    if (text) fretlight.showText(*text);
    for (auto [s, f] : lights) fretlight.setLED(LedAction::On, s, f);

    const std::string drawn = text ? guitarText(*text) : std::string();
    // The width is measured on guitarText's rendering, not the raw option. It is compared with
    // kHighestFret + 1, the number of frets from 0 through kHighestFret.
    const bool fits = textWidth(drawn) <= LightFrame::kHighestFret + 1;
    if (ctx.json) {
        Value::List frames;
        // The banks are read only after the text and every light have been applied, so each bank
        // holds their combined state.
        for (int b = 0; b < 3; ++b) frames.emplace_back(frameHex(fretlight.frameBytes(b)));
        Value::Dict doc{{"frames", Value(std::move(frames))},
                        {"leftHanded", Value(fretlight.leftHanded())}};
        if (text) {
            doc.insert_or_assign("text", Value(drawn));
            doc.insert_or_assign("fits", Value(fits));
        }
        ctx.printJson(Value(std::move(doc)));
        return 0;
    }
    for (int b = 0; b < 3; ++b)
        ctx.out << "bank " << b + 1 << ": " << frameHex(fretlight.frameBytes(b)) << '\n';
    // The two header rows are fixed text: the tens digit and the units digit of each fret from 0
    // to 21, lined up over the grid columns.
    ctx.out << "\n           fret 0         1         2\n"
            << "                0123456789012345678901\n";
    for (int s = 0; s < LightFrame::kStrings; ++s) {
        ctx.out << "string " << s << "        ";
        for (int f = 0; f <= LightFrame::kHighestFret; ++f)
            ctx.out << (fretlight.isLit(s, f) ? '*' : '.');
        ctx.out << '\n';
    }
    // Only plain output carries this note; JSON reports the same thing as the "fits" field.
    if (text && !fits)
        ctx.out << "\nThe text is wider than the neck: only what reaches fret 0 is shown.\n";
    return 0;
}

}  // namespace

// The one entry gives the name, usage line, summary and handler of the command.
std::vector<Command> fretlightCommands() {
    return {{"fretlight", "fretlight [--light STRING,FRET]... [--text T] [--left-handed]",
             "the guitar's three light frames for some lights or a text", fretlightCommand}};
}

}  // namespace doveded::cli
