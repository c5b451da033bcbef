import QtQuick
import QtQuick.Controls.Basic

// A wheel of rows that does not wrap (chord diagrams, scale layouts): one row per entry of a
// list model, drawn by the screen's row delegate. Turning it chooses a row (moved); tapping the
// band across the middle chooses the row again (reselected). Its object names are
// <name>Tumbler and <name>Band, and emptyName for the text shown without rows.
Item {
    id: root
    // A list model with a count.
    property var rows: null
    property Component rowDelegate
    property alias currentIndex: wheel.currentIndex
    // The row the screen has chosen: the wheel comes back to it whenever it moved by itself
    // (its rows replaced, its height settled). -1 while there is none.
    property int chosenIndex: -1
    readonly property alias count: wheel.count
    readonly property alias moving: wheel.moving
    property int visibleItemCount: 3
    property real rowHeight: 62
    property string name
    property string emptyName
    property string emptyText
    signal moved(int index)
    signal reselected(int index)

    // Only the player's turn chooses a row; the wheel's own moves choose nothing.
    property bool turning: false
    function sync() {
        if (chosenIndex < 0 || chosenIndex >= wheel.count || wheel.moving || root.turning) return
        if (wheel.currentIndex !== chosenIndex) wheel.currentIndex = chosenIndex
        wheel.positionViewAtIndex(chosenIndex, Tumbler.Center)
    }
    onChosenIndexChanged: Qt.callLater(sync)
    // New rows in the same number leave the wheel where it was: it comes back to the chosen row.
    Connections {
        target: root.rows
        ignoreUnknownSignals: true
        function onModelReset() { Qt.callLater(root.sync) }
    }
    Connections {
        target: wheel.contentItem
        ignoreUnknownSignals: true
        function onDraggingChanged() {
            // A touch that let go without moving the wheel chose nothing.
            root.turning = wheel.contentItem.dragging || wheel.moving
        }
        function onFlickingChanged() { if (wheel.contentItem.flicking) root.turning = true }
    }

    implicitHeight: rowHeight * visibleItemCount

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        color: Theme.panelRaised
        border.color: Theme.border
    }

    Tumbler {
        id: wheel
        objectName: root.name + "Tumbler"
        anchors.fill: parent
        anchors.margins: 2
        model: root.rows
        wrap: false
        visibleItemCount: root.visibleItemCount
        delegate: root.rowDelegate
        onMovingChanged: {
            if (moving || !root.turning) return
            root.turning = false
            root.moved(currentIndex)
        }
        onCountChanged: Qt.callLater(root.sync)
        // A wheel that does not wrap keeps the offset of its first layout, and moves its
        // current row, when its height settles later (a screen is built while the window lays
        // out).
        onHeightChanged: Qt.callLater(root.sync)
        background: Item {}
    }

    // A turn of the mouse wheel is the player's turn too; the wheel itself still scrolls.
    MouseArea {
        anchors.fill: wheel
        acceptedButtons: Qt.NoButton
        onWheel: (event) => {
            root.turning = true
            event.accepted = false
            // At its end the wheel does not move: nothing was turned.
            Qt.callLater(() => { if (!wheel.moving) root.turning = false })
        }
    }

    Text {
        objectName: root.emptyName
        anchors.centerIn: parent
        visible: !root.rows || root.rows.count === 0
        text: root.emptyText
        color: Theme.subtleText
        font.pixelSize: 14
    }

    // The band: the chosen row.
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 3
        height: root.rowHeight
        radius: 8
        color: "transparent"
        border.color: Theme.heading
        border.width: 2
        MouseArea {
            objectName: root.name + "Band"
            anchors.fill: parent
            onClicked: if (root.rows && root.rows.count > 0) root.reselected(wheel.currentIndex)
        }
    }
}
