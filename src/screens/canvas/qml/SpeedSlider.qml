import QtQuick
import QtQuick.Controls.Basic
import "qrc:/components"

// A speed slider with its reading beside it ("5 FPS"); moved(speed) reports whole steps.
Item {
    id: root
    property int from: 1
    property int to: 20
    property int value: 5
    property string reading: ""
    signal moved(int speed)

    implicitHeight: 36
    implicitWidth: 200

    Slider {
        id: slider
        objectName: root.objectName + "Slider"
        anchors { left: parent.left; right: readingText.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        from: root.from
        to: root.to
        stepSize: 1
        snapMode: Slider.SnapAlways
        value: root.value
        enabled: root.enabled
        onMoved: root.moved(Math.round(value))
    }
    Text {
        id: readingText
        objectName: root.objectName + "Reading"
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 62
        horizontalAlignment: Text.AlignRight
        text: root.reading
        color: Theme.segmentOn("green")
        font.pixelSize: 15
        font.bold: true
        font.family: "DejaVu Sans Mono"
    }
}
