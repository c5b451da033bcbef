#pragma once

#include <QObject>
#include <QString>
#include <filesystem>
#include <map>

namespace doveded {

// The help window's content: our help pages, one HTML file per topic in the help book's pages
// folder. A topic comes as "help:anchor=<topic>" (or bare); only letters, digits, '-' and '_'
// name a page, so that no topic reaches outside the folder.
class HelpModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString topic READ topic NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString html READ html NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)

  public:
    static constexpr const char* kIndexTopic = "index";

    explicit HelpModel(std::filesystem::path pagesFolder, QObject* parent = nullptr);

    // A page kept elsewhere than the help book's folder (a screen's, in its resources).
    void addPage(const QString& topic, const QString& file);
    // Shows the topic's page; an unknown topic shows the index with a note saying so.
    Q_INVOKABLE void open(const QString& link);
    // A link clicked inside a page: help topics open here; true when it was one.
    Q_INVOKABLE bool followLink(const QString& link);
    // The topic of a "help:anchor=" link, or nothing when the text is not a usable topic.
    static QString topicOf(const QString& link);
    // The page that answers a topic, the Help menu's names included.
    static QString pageFor(const QString& topic);

    QString topic() const { return topic_; }
    QString title() const { return title_; }
    QString html() const { return html_; }
    bool found() const { return found_; }
    const std::filesystem::path& pagesFolder() const { return folder_; }

  signals:
    void changed();

  private:
    bool load(const QString& topic);

    std::filesystem::path folder_;
    std::map<QString, QString> extraPages_;
    QString topic_;
    QString title_;
    QString html_;
    bool found_ = false;
};

}  // namespace doveded
