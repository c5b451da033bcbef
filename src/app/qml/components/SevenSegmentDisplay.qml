import QtQuick

// A panel of seven-segment digits showing a number right-aligned, in the red, blue or green
// scheme; unlit segments stay faintly visible, as on the real thing.
Rectangle {
    id: root
    property string text: ""
    property int digits: 3
    property string scheme: "red"
    property real digitHeight: 52
    signal tapped()

    readonly property string padded: {
        var s = String(text)
        if (s.length > digits) s = s.slice(s.length - digits)
        while (s.length < digits) s = " " + s
        return s
    }

    implicitWidth: row.implicitWidth + 28
    implicitHeight: digitHeight + 24
    radius: 10
    color: "#07080a"
    border.color: Theme.border
    border.width: 2

    Row {
        id: row
        anchors.centerIn: parent
        spacing: root.digitHeight * 0.18
        Repeater {
            model: root.digits
            SevenSegmentDigit {
                height: root.digitHeight
                width: root.digitHeight * 0.56
                character: root.padded.charAt(index)
                onColour: Theme.segmentOn(root.scheme)
                offColour: Theme.segmentOff(root.scheme)
            }
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.tapped()
    }
}
