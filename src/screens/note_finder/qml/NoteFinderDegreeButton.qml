import QtQuick
import "qrc:/components"

// One degree button: the note name on a face that glows in the degree's own colour while the
// degree is shown, with its small degree label (1, ♭3 …) underneath. An empty slot is dimmed
// and cannot be pressed.
Item {
    id: root
    property string title: ""
    property string degreeLabel: ""
    property color tint: Theme.red
    property bool shown: false
    signal clicked()

    implicitWidth: 52
    implicitHeight: face.height + label.implicitHeight + 4
    opacity: enabled ? 1.0 : 0.35

    // The glow: soft rings of the degree's colour around the face.
    Repeater {
        model: 3
        Rectangle {
            anchors.fill: face
            anchors.margins: -(index + 1) * 2
            radius: face.radius + (index + 1) * 2
            color: "transparent"
            border.width: 2
            border.color: root.tint
            opacity: root.shown ? 0.5 - index * 0.14 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }
    Rectangle {
        id: face
        width: parent.width
        height: 44
        radius: 10
        border.width: root.shown ? 2 : 1
        border.color: root.shown ? root.tint : Theme.border
        color: area.pressed ? Theme.panel
                            : root.shown ? Qt.darker(root.tint, 1.6) : Theme.panelRaised
        Text {
            objectName: "degreeTitle"
            anchors.centerIn: parent
            text: root.title
            color: root.shown ? Qt.lighter(root.tint, 1.5) : Theme.text
            font.pixelSize: 17
            font.bold: true
            font.family: Theme.fontFamily
        }
    }
    Text {
        id: label
        objectName: "degreeLabel"
        anchors { top: face.bottom; topMargin: 4; horizontalCenter: parent.horizontalCenter }
        text: root.degreeLabel
        color: root.shown ? root.tint : Theme.subtleText
        font.pixelSize: 12
        font.bold: true
        font.family: Theme.fontFamily
    }
    MouseArea {
        id: area
        anchors.fill: face
        enabled: root.enabled
        onClicked: root.clicked()
    }
}
