/*
 * Resolves help links to HTML pages and holds the page shown for QML. open() passes a link through
 * topicOf(), which strips the prefix and rejects anything but a short name, then pageFor(), which
 * maps Help menu names, then load(), which reads the file and its title. When a step fails, the
 * index is shown with a note naming the link.
 */
#include "app/help_model.h"

#include <QFile>
#include <QRegularExpression>
#include <map>

namespace doveded {

HelpModel::HelpModel(std::filesystem::path pagesFolder, QObject* parent)
    : QObject(parent), folder_(std::move(pagesFolder)) {}

QString HelpModel::topicOf(const QString& link) {
    QString topic = link.trimmed();
    static const QString prefix = QStringLiteral("help:anchor=");
    if (topic.startsWith(prefix)) topic = topic.mid(prefix.size());
    // Example: "help:anchor=tuner" gives "tuner"; "../x" or a 65-character name gives an empty
    // topic.
    static const QRegularExpression usable(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return usable.match(topic).hasMatch() ? topic : QString();
}

void HelpModel::addPage(const QString& topic, const QString& file) {
    // Lower-cased because load() is called with names that pageFor() has already lowered.
    extraPages_[topic.toLower()] = file;
}

bool HelpModel::load(const QString& topic) {
    // A screen's own page, kept in its folder, before the help book's.
    const auto extra = extraPages_.find(topic);
    QFile file(extra != extraPages_.end()
                   ? extra->second
                   : QString::fromStdString((folder_ / (topic.toStdString() + ".html")).string()));
    // An unreadable file leaves the previous topic, title and html in place.
    if (!file.open(QIODevice::ReadOnly)) return false;
    html_ = QString::fromUtf8(file.readAll());
    static const QRegularExpression titleTag(QStringLiteral("<title>([^<]*)</title>"));
    const auto m = titleTag.match(html_);
    // A page without a title tag is titled by its topic.
    title_ = m.hasMatch() ? m.captured(1).trimmed() : topic;
    topic_ = topic;
    return true;
}

QString HelpModel::pageFor(const QString& topic) {
    // The Help menu asks by the names of its rows, without their spaces ("Instrument Tuner"
    // comes as "InstrumentTuner"); the pages are named in lower case.
    static const std::map<QString, QString> byMenuName = {
        {QStringLiteral("manual"), QString::fromLatin1(kIndexTopic)},
        {QStringLiteral("overview"), QString::fromLatin1(kIndexTopic)},
        {QStringLiteral("metromome"), QStringLiteral("metronome")},
        {QStringLiteral("instrumenttuner"), QStringLiteral("tuner")},
        {QStringLiteral("instrumentselection"), QStringLiteral("instrument-selection")},
    };
    const QString page = topic.toLower();
    const auto it = byMenuName.find(page);
    return it != byMenuName.end() ? it->second : page;
}

void HelpModel::open(const QString& link) {
    QString topic = topicOf(link);
    if (!topic.isEmpty()) topic = pageFor(topic);
    found_ = !topic.isEmpty() && load(topic);
    if (!found_) {
        // Even without a readable index, an empty page titled Help still carries the note below.
        if (!load(QString::fromLatin1(kIndexTopic))) {
            topic_ = QString::fromLatin1(kIndexTopic);
            title_ = tr("Help");
            html_.clear();
        }
        const QString shown = link.toHtmlEscaped();
        html_.prepend(
            tr("<p><i>There is no help page for \"%1\"; here is the list of pages.</i></p>")
                .arg(shown));
    }
    emit changed();
}

bool HelpModel::followLink(const QString& link) {
    if (!link.startsWith(QStringLiteral("help:"))) return false;
    open(link);
    return true;
}

}  // namespace doveded
