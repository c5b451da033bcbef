#pragma once

#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

namespace doveded {

class DovededSharedData;
class FretboardAdapter;
class FretboardView;
class MainViewController;
class ScalesViewController;
struct ScreenContext;

// The layout wheel's rows: each layout's number, its lowest fret and what its position diagram
// draws. Rows change all at once, with each new scale.
class ScaleLayoutListModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

  public:
    enum Role { NumberText = Qt::UserRole + 1, FretLabel, Diagram };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return static_cast<int>(rows_.size()); }
    const QVariantList& rows() const { return rows_; }
    // Answers whether the rows changed.
    bool setRows(QVariantList rows);

  signals:
    void countChanged();

  private:
    QVariantList rows_;
};

// The Scales screen for QML: the hub's main fretboard as drawn, the three wheels, the play and
// mode buttons and the scale's texts, over the screen's presenter.
//
// The screen registry makes one beside each presenter (registerScalesScreen); the window loads
// ScalesView with it as `model`. It lets go of the presenter when the presenter goes (ready
// turns false). Do not call the presenter's setChangeListener: that is this object's. Main
// thread only.
class ScalesScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* fretboard READ fretboard CONSTANT)
    Q_PROPERTY(bool ready READ ready NOTIFY controllerChanged)
    Q_PROPERTY(bool pianoMode READ pianoMode NOTIFY screenChanged)
    Q_PROPERTY(QStringList keyNames READ keyNames NOTIFY listsChanged)
    Q_PROPERTY(QStringList scaleTypeNames READ scaleTypeNames NOTIFY listsChanged)
    Q_PROPERTY(QAbstractListModel* layouts READ layouts CONSTANT)
    Q_PROPERTY(int keyIndex READ keyIndex NOTIFY screenChanged)
    Q_PROPERTY(int scaleTypeIndex READ scaleTypeIndex NOTIFY screenChanged)
    Q_PROPERTY(int layoutIndex READ layoutIndex NOTIFY screenChanged)
    Q_PROPERTY(int layoutCount READ layoutCount NOTIFY layoutsChanged)
    Q_PROPERTY(QString currentKey READ currentKey NOTIFY screenChanged)
    Q_PROPERTY(QString currentScaleType READ currentScaleType NOTIFY screenChanged)
    Q_PROPERTY(QString nameText READ nameText NOTIFY screenChanged)
    Q_PROPERTY(QString noteText READ noteText NOTIFY screenChanged)
    Q_PROPERTY(QString modeText READ modeText NOTIFY screenChanged)
    Q_PROPERTY(QString modeOtherText READ modeOtherText NOTIFY screenChanged)
    Q_PROPERTY(bool modesOn READ modesOn NOTIFY screenChanged)
    Q_PROPERTY(int currentMode READ currentMode NOTIFY screenChanged)
    Q_PROPERTY(bool playHighlighted READ playHighlighted NOTIFY screenChanged)
    Q_PROPERTY(bool reverseHighlighted READ reverseHighlighted NOTIFY screenChanged)
    Q_PROPERTY(bool repeatOn READ repeatOn NOTIFY screenChanged)
    Q_PROPERTY(QString selectionTitle READ selectionTitle CONSTANT)
    Q_PROPERTY(QString playingTitle READ playingTitle CONSTANT)
    Q_PROPERTY(QString modeTitle READ modeTitle CONSTANT)
    Q_PROPERTY(int capoFret READ capoFret NOTIFY screenChanged)
    // The lowest key the shown layout lights on the keyboard (-1 for none), to scroll to.
    Q_PROPERTY(int layoutLowestNote READ layoutLowestNote NOTIFY screenChanged)

  public:
    ScalesScreen(ScalesViewController& presenter, ScreenContext& context,
                 QObject* parent = nullptr);
    ~ScalesScreen() override;
    ScalesScreen(const ScalesScreen&) = delete;
    ScalesScreen& operator=(const ScalesScreen&) = delete;

    MainViewController* controller() const;
    ScalesViewController* scalesController() const { return live(); }
    FretboardView& fretboardView() { return board_; }
    FretboardAdapter& fretboardAdapter() { return adapter_; }

    QObject* fretboard() const;
    bool ready() const { return live() != nullptr; }
    bool pianoMode() const;
    QStringList keyNames() const { return keyNames_; }
    QStringList scaleTypeNames() const { return scaleTypeNames_; }
    QAbstractListModel* layouts() const { return &layouts_; }
    const QVariantList& layoutRows() const { return layouts_.rows(); }
    int keyIndex() const;
    int scaleTypeIndex() const;
    int layoutIndex() const;
    int layoutCount() const { return layouts_.count(); }
    QString currentKey() const;
    QString currentScaleType() const;
    QString nameText() const;
    QString noteText() const;
    QString modeText() const;
    QString modeOtherText() const;
    bool modesOn() const;
    int currentMode() const;
    bool playHighlighted() const;
    bool reverseHighlighted() const;
    bool repeatOn() const;
    QString selectionTitle() const;
    QString playingTitle() const;
    QString modeTitle() const;
    int capoFret() const;
    int layoutLowestNote() const;

    // The user's actions; indexes are entries of keyNames / scaleTypeNames / layouts.
    Q_INVOKABLE void selectKey(int index);
    Q_INVOKABLE void selectScaleType(int index);
    Q_INVOKABLE void selectLayout(int index);
    // A tap on the layout wheel's band shows the chosen layout again.
    Q_INVOKABLE void reselectLayout();
    Q_INVOKABLE void toggleModes();
    Q_INVOKABLE void nextMode();
    Q_INVOKABLE void previousMode();
    Q_INVOKABLE void playUp();
    Q_INVOKABLE void playDown();
    Q_INVOKABLE void stop();
    Q_INVOKABLE void toggleRepeat();
    // Saves every layout of the scale (with its mode) as a page of scale boxes (PDF, in the
    // documents folder) and returns where it went, or why it could not be saved.
    Q_INVOKABLE QString exportChart();

  signals:
    void controllerChanged();
    void screenChanged();
    void listsChanged();
    void layoutsChanged();

  private:
    void presenterChanged();
    ScalesViewController* live() const { return presenterAlive_.expired() ? nullptr : controller_; }

    DovededSharedData& hub_;
    FretboardView& board_;
    FretboardAdapter& adapter_;
    ScalesViewController* controller_ = nullptr;
    std::weak_ptr<const int> presenterAlive_;
    QStringList keyNames_;
    QStringList scaleTypeNames_;
    mutable ScaleLayoutListModel layouts_;
};

}  // namespace doveded
