import QtQuick
import QtQuick.Controls.Basic

// A picker wheel: turn it to choose (a drag, a flick, the mouse wheel one row a notch, the arrow
// keys, or a click on a row); the band across the middle marks the choice, and tapping the band
// chooses the same entry again (reselected), as users expect of a wheel.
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

    // The player stepped the wheel by rows without turning it: it wraps, as a turn does.
    function step(rows) {
        if (wheel.count === 0 || rows === 0) return
        wheel.currentIndex = ((wheel.currentIndex + rows) % wheel.count + wheel.count) % wheel.count
        root.moved(wheel.currentIndex)
    }

    // A click on a row: the wheel turns to it the short way round; the band's row is chosen again.
    function tapRow(index) {
        root.forceActiveFocus()
        if (wheel.moving) return  // the end of a turn, not a click
        let rows = index - wheel.currentIndex
        if (rows > wheel.count / 2) rows -= wheel.count
        if (rows < -wheel.count / 2) rows += wheel.count
        if (rows === 0) root.reselected(wheel.currentIndex)
        else step(rows)
    }

    implicitWidth: 200
    implicitHeight: rowHeight * visibleItemCount
    activeFocusOnTab: true
    Keys.onUpPressed: step(-1)
    Keys.onDownPressed: step(1)
    Keys.onReturnPressed: root.reselected(wheel.currentIndex)

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        color: Theme.panelRaised
        border.color: root.activeFocus ? Theme.heading : Theme.border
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
            // Only watches the touch: a drag still turns the wheel.
            TapHandler { onTapped: root.tapRow(index) }
        }
    }

    // The mouse wheel and the touchpad: one row a notch, however fine the touchpad's steps.
    MouseArea {
        anchors.fill: wheel
        acceptedButtons: Qt.NoButton
        property real pending: 0
        onWheel: wheel => {
            pending += wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x
            const steps = pending > 0 ? Math.floor(pending / 120) : Math.ceil(pending / 120)
            if (steps === 0) return
            pending -= steps * 120
            root.step(-steps)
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
