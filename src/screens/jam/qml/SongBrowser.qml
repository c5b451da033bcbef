import QtQuick
import QtQuick.Controls.Basic
import "qrc:/components"
import QtQuick.Layouts

// The song browser: the built-in songs and the songs handed over from other programs (the
// Inbox), with what the selected song holds; OK plays it here.
Popup {
    id: root
    property var model
    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 40 : 760, 760)
    height: Math.min(parent ? parent.height - 40 : 560, 560)
    background: Rectangle { radius: Theme.radius; color: Theme.panel; border.color: Theme.border }
    onClosed: if (root.model && root.model.browserShown) root.model.closeBrowser()

    component SongRows: ListView {
        id: list
        property int which: 0
        clip: true
        ScrollBar.vertical: ScrollBar {}
        delegate: Component {
            Rectangle {
                objectName: "songRow_" + list.which + "_" + index
                width: list.width
                height: 25
                color: model.marked ? "#1d3b5c" : (mouse.containsMouse ? Theme.panelRaised : "transparent")
                Text {
                    anchors { left: parent.left; leftMargin: 8; right: parent.right; verticalCenter: parent.verticalCenter }
                    text: model.text
                    color: Theme.text
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.model.selectSong(list.which, index)
                    onDoubleClicked: {
                        root.model.selectSong(list.which, index)
                        root.model.openSelectedSong()
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 12
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 3
                GroupHeading { Layout.fillWidth: true; text: qsTr("SONGS") }
                SongRows {
                    objectName: "builtInSongs"
                    which: 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    model: root.model ? root.model.builtInSongs : null
                }
                GroupHeading { Layout.fillWidth: true; text: qsTr("INBOX") }
                Text {
                    visible: root.model && root.model.inboxSongs.count === 0
                    Layout.fillWidth: true
                    text: qsTr("Songs opened or dropped on the window are kept here.")
                    color: Theme.subtleText
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
                SongRows {
                    objectName: "inboxSongs"
                    which: 1
                    Layout.fillWidth: true
                    // The imported songs take what they need, up to six rows.
                    Layout.preferredHeight: Math.min(count, 6) * 25
                    model: root.model ? root.model.inboxSongs : null
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 2
                GroupHeading { Layout.fillWidth: true; text: qsTr("METADATA") }
                Text {
                    objectName: "previewTitle"
                    Layout.fillWidth: true
                    text: root.model ? root.model.previewTitle : ""
                    color: Theme.text
                    font.pixelSize: 17
                    font.bold: true
                    wrapMode: Text.WordWrap
                }
                GridLayout {
                    columns: 2
                    columnSpacing: 10
                    rowSpacing: 4
                    Text { text: qsTr("Key"); color: Theme.subtleText }
                    Text { objectName: "previewKey"; text: root.model ? root.model.previewKey : ""; color: Theme.text }
                    Text { text: qsTr("Tempo"); color: Theme.subtleText }
                    Text { objectName: "previewTempo"; text: root.model ? root.model.previewTempo : ""; color: Theme.text }
                    Text { text: qsTr("Time"); color: Theme.subtleText }
                    Text { objectName: "previewTimeSignature"; text: root.model ? root.model.previewTimeSignature : ""; color: Theme.text }
                    Text { text: qsTr("Length"); color: Theme.subtleText }
                    Text { objectName: "previewLength"; text: root.model ? root.model.previewLength : ""; color: Theme.text }
                }
                ScrollView {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    clip: true
                    Text {
                        objectName: "previewComments"
                        width: root.width * 0.35
                        text: root.model ? root.model.previewComments : ""
                        color: Theme.subtleText
                        font.pixelSize: 12
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            GlowButton {
                objectName: "browserCancel"
                text: qsTr("Cancel")
                onClicked: root.model.closeBrowser()
            }
            GlowButton {
                objectName: "browserOk"
                text: qsTr("OK")
                isDefault: true
                enabled: root.model ? root.model.canOpen : false
                onClicked: root.model.openSelectedSong()
            }
        }
    }
}
