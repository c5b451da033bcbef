import QtQuick
import "components"

// The Fretlight guitar's configuration: the link's status with the Bluetooth button, and the
// flash-root-notes option, stored by OK.
Item {
    id: root
    property var model
    Component.onCompleted: if (model) model.appear()

    Column {
        anchors { left: parent.left; right: parent.right; top: parent.top }
        spacing: 12
        Panel {
            width: parent.width
            title: qsTr("OPTIONS")
            ToggleRow {
                objectName: "flashRootNotes"
                text: qsTr("Flash root notes")
                checked: root.model ? root.model.flashRootNotes : false
                onToggled: root.model.flashButton()
            }
        }
        Panel {
            width: parent.width
            title: qsTr("STATUS")
            Text {
                objectName: "fretlightStatus"
                text: root.model ? root.model.status : ""
                color: root.model ? Theme.glowColour(root.model.bluetoothGlow) : Theme.text
                font.pixelSize: 20
                font.bold: true
            }
            Text {
                objectName: "fretlightProblem"
                width: parent.width
                visible: text !== ""
                text: root.model ? root.model.problem : ""
                color: Theme.text
                wrapMode: Text.WordWrap
                font.pixelSize: 15
            }
        }
        Panel {
            width: parent.width
            title: qsTr("BLUETOOTH STATUS")
            GlowButton {
                objectName: "fretlightBluetooth"
                width: 180; height: 52
                text: qsTr("Bluetooth")
                glow: root.model ? root.model.bluetoothGlow : "red"
                onClicked: root.model.bluetoothButton()
            }
        }
    }
    Row {
        anchors { right: parent.right; bottom: parent.bottom }
        spacing: 10
        GlowButton { objectName: "fretlightCancel"; text: qsTr("Cancel"); onClicked: root.model.cancel() }
        GlowButton { objectName: "fretlightOk"; isDefault: true; text: qsTr("OK"); glow: "green"; onClicked: root.model.ok() }
    }
}
