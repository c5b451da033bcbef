import QtQuick
import QtQuick.Controls.Basic

// A picker wheel: turn it to choose; the band across the middle marks the choice, and tapping
// the band chooses the same entry again (reselected), as users expect of a wheel.
Item {
    id: root
    property alias model: wheel.model
    property alias currentIndex: wheel.currentIndex
    property int visibleItemCount: 5
    property real rowHeight: 34
    readonly property var currentValue: wheel.model && wheel.currentIndex >= 0
                                        ? (Array.isArray(wheel.model) ? wheel.model[wheel.currentIndex]
                                                                      : wheel.currentItem ? wheel.currentItem.text : "")
                                        : ""
    signal moved(int index)
    signal reselected(int index)

    implicitWidth: 200
    implicitHeight: rowHeight * visibleItemCount

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        color: Theme.panelRaised
        border.color: Theme.border
    }

    Tumbler {
        id: wheel
        anchors.fill: parent
        visibleItemCount: root.visibleItemCount
        onMovingChanged: if (!moving) root.moved(currentIndex)
        background: Item {}
        delegate: Text {
            // The wheel's attached values exist only once the row is in the wheel: a row made
            // ahead of time (the window's incubator) has no parent yet.
            readonly property real displacement: parent ? Tumbler.displacement : 0
            text: modelData
            color: displacement === 0 ? Theme.text : Theme.subtleText
            opacity: 1.0 - Math.abs(displacement) / (root.visibleItemCount / 2 + 0.5)
            font.pixelSize: 17
            font.bold: displacement === 0
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }

    // The band: the chosen row.
    Rectangle {
        id: band
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 4
        height: root.rowHeight
        radius: 8
        color: "transparent"
        border.color: Theme.heading
        border.width: 2
        MouseArea {
            objectName: "pickerBand"
            anchors.fill: parent
            onClicked: root.reselected(wheel.currentIndex)
        }
    }
}
