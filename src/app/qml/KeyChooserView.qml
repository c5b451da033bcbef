import QtQuick
import "components"

// The key chooser: the arrows step through the key names (round from the last to the first
// and back); the display shows the key over the chord type. OK hands the key over.
Rectangle {
    id: root
    property var model
    color: Theme.background
    implicitWidth: 420
    implicitHeight: 300

    Loader {
        anchors.fill: parent
        active: !!root.model
        sourceComponent: content
    }

    Component {
        id: content
        Item {
            readonly property var m: root.model

            GroupHeading {
                id: heading
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                text: m.title
            }

            Item {
                anchors { left: parent.left; right: parent.right; top: heading.bottom; bottom: buttons.top; margins: 16 }
                GlowButton {
                    objectName: "keyBack"
                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                    width: 56; height: 56; radius: 28
                    text: "◀"
                    onClicked: m.back()
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width - 150
                    height: parent.height - 10
                    radius: 14
                    color: "#07080a"
                    border.color: Theme.border
                    Text {
                        objectName: "keyLabel"
                        anchors.centerIn: parent
                        horizontalAlignment: Text.AlignHCenter
                        text: m.label
                        color: Theme.segmentOn("green")
                        style: Text.Outline
                        styleColor: "#103a1d"
                        font.pixelSize: 26
                        font.bold: true
                        font.letterSpacing: 1.5
                        lineHeight: 1.1
                    }
                }
                GlowButton {
                    objectName: "keyForward"
                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                    width: 56; height: 56; radius: 28
                    text: "▶"
                    onClicked: m.forward()
                }
            }

            Row {
                id: buttons
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
                spacing: 24
                GlowButton {
                    objectName: "keyCancel"
                    width: 120
                    text: qsTr("Cancel")
                    glow: "red"
                    onClicked: m.cancel()
                }
                GlowButton {
                    objectName: "keyOk"; isDefault: true
                    width: 120
                    text: qsTr("OK")
                    glow: "green"
                    onClicked: m.ok()
                }
            }
        }
    }
}
