#include "app/help_model.h"

#include <QFile>
#include <QRegularExpression>

namespace doveded {

HelpModel::HelpModel(std::filesystem::path pagesFolder, QObject* parent)
    : QObject(parent), folder_(std::move(pagesFolder)) {}

QString HelpModel::topicOf(const QString& link) {
    QString topic = link.trimmed();
    static const QString prefix = QStringLiteral("help:anchor=");
    if (topic.startsWith(prefix)) topic = topic.mid(prefix.size());
    static const QRegularExpression usable(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    return usable.match(topic).hasMatch() ? topic : QString();
}

bool HelpModel::load(const QString& topic) {
    QFile file(QString::fromStdString((folder_ / (topic.toStdString() + ".html")).string()));
    if (!file.open(QIODevice::ReadOnly)) return false;
    html_ = QString::fromUtf8(file.readAll());
    static const QRegularExpression titleTag(QStringLiteral("<title>([^<]*)</title>"));
    const auto m = titleTag.match(html_);
    title_ = m.hasMatch() ? m.captured(1).trimmed() : topic;
    topic_ = topic;
    return true;
}

void HelpModel::open(const QString& link) {
    QString topic = topicOf(link);
    // The manual and the overview the menus ask for are the contents page.
    if (topic == QLatin1String("Manual") || topic == QLatin1String("Overview"))
        topic = QString::fromLatin1(kIndexTopic);
    found_ = !topic.isEmpty() && load(topic);
    if (!found_) {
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
