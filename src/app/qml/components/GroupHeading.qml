import QtQuick

// A group's heading: spaced capitals over a thin rule.
Item {
    id: root
    property string text: ""
    implicitHeight: label.implicitHeight + 8
    implicitWidth: label.implicitWidth

    Text {
        id: label
        text: root.text.toUpperCase()
        color: Theme.heading
        font.pixelSize: 12
        font.bold: true
        font.letterSpacing: 2
    }
    Rectangle {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 1
        color: Theme.border
    }
}
