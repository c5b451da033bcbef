import QtQuick

// A labelled whole-number setting with minus and plus buttons, kept within its range.
Item {
    id: root
    property string text: ""
    property int value: 0
    property int from: 0
    property int to: 99
    property string suffix: ""
    signal moved(int value)

    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    implicitHeight: 44

    Text {
        anchors { left: parent.left; right: minus.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: root.text
        color: Theme.text
        font.pixelSize: 15
        elide: Text.ElideRight
    }
    GlowButton {
        id: minus
        objectName: root.objectName !== "" ? root.objectName + "Minus" : ""
        anchors { right: shown.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
        width: 40; height: 36
        text: "−"
        enabled: root.value > root.from
        onClicked: root.moved(Math.max(root.from, root.value - 1))
    }
    Rectangle {
        id: shown
        anchors { right: plus.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
        width: 70; height: 36; radius: 8
        color: "#07080a"
        border.color: Theme.border
        Text {
            anchors.centerIn: parent
            text: root.value + root.suffix
            color: Theme.segmentOn("blue")
            font.pixelSize: 17
            font.bold: true
            font.family: "DejaVu Sans Mono"
        }
    }
    GlowButton {
        id: plus
        objectName: root.objectName !== "" ? root.objectName + "Plus" : ""
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 40; height: 36
        text: "+"
        enabled: root.value < root.to
        onClicked: root.moved(Math.min(root.to, root.value + 1))
    }
}
