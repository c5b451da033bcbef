import QtQuick
import QtQuick.Controls.Basic
import "qrc:/components"
import QtQuick.Layouts

// The song's tracks: a click switches a track on or off at once, while the song plays.
Popup {
    id: root
    property var model
    modal: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 40 : 400, 400)
    height: Math.min(parent ? parent.height - 40 : 520, 520)
    background: Rectangle { radius: Theme.radius; color: Theme.panel; border.color: Theme.border }
    onClosed: if (root.model && root.model.trackListShown) root.model.closeTracks()

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        GroupHeading { Layout.fillWidth: true; text: qsTr("TRACK SELECTION") }
        ListView {
            id: rows
            objectName: "trackRows"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: root.model ? root.model.tracks : null
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                objectName: "trackRow_" + index
                width: rows.width
                height: 25
                color: mouse.containsMouse ? Theme.panelRaised : "transparent"
                Text {
                    anchors { left: parent.left; leftMargin: 8; verticalCenter: parent.verticalCenter }
                    width: 24
                    text: model.marked ? "\u2713" : ""
                    color: Theme.green
                    font.pixelSize: 15
                }
                Text {
                    anchors { left: parent.left; leftMargin: 34; right: parent.right; verticalCenter: parent.verticalCenter }
                    text: model.text
                    color: model.marked ? Theme.text : Theme.subtleText
                    font.pixelSize: 14
                    elide: Text.ElideRight
                }
                MouseArea {
                    id: mouse
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.model.toggleTrack(index)
                }
            }
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            GlowButton {
                objectName: "trackListCancel"
                text: qsTr("Cancel")
                onClicked: root.model.closeTracks()
            }
            GlowButton {
                objectName: "trackListOk"
                text: qsTr("OK")
                isDefault: true
                onClicked: root.model.closeTracks()
            }
        }
    }
}
