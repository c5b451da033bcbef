import QtQuick

// The row of beat lights: one numbered light per beat of the bar, lit in the colour of its
// beat kind. Tapping a light reports its index.
Item {
    id: root
    // [{number, colour, onColour, lit}]
    property var lights: []
    property real lightSize: 34
    signal tapped(int index)

    implicitHeight: lightSize + 8

    Repeater {
        model: root.lights
        Item {
            readonly property int n: root.lights.length
            x: (index + 0.5) * ((root.width - root.lightSize) / Math.max(1, n))
            y: 4
            width: root.lightSize
            height: root.lightSize

            Rectangle {
                anchors.centerIn: parent
                width: parent.width + 10
                height: width
                radius: width / 2
                color: "transparent"
                border.width: 4
                border.color: modelData.onColour
                opacity: modelData.lit ? 0.45 : 0
                Behavior on opacity { NumberAnimation { duration: 100 } }
            }
            Rectangle {
                id: lamp
                anchors.fill: parent
                radius: width / 2
                color: modelData.colour
                border.color: Qt.darker(modelData.onColour, 1.6)
                border.width: 1
                Behavior on color { ColorAnimation { duration: 100 } }
            }
            Text {
                anchors.centerIn: parent
                text: modelData.number
                color: modelData.lit ? "#101010" : Theme.text
                font.pixelSize: root.lightSize * 0.42
                font.bold: true
            }
            MouseArea {
                objectName: "beatLight" + index
                anchors.fill: parent
                onClicked: root.tapped(index)
            }
        }
    }
}
