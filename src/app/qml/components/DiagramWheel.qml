import QtQuick
import QtQuick.Controls.Basic

// A wheel of rows that does not wrap (chord diagrams, scale layouts): one row per entry of a
// list model, drawn by the screen's row delegate. Turning it (a drag, a flick, the mouse wheel
// one row a notch, the arrow keys) or clicking a row chooses that row (moved); clicking the row
// in the band across the middle chooses it again (reselected). Its object names are
// <name>Tumbler (the list) and <name>Band, and emptyName for the text shown without rows.
// A row delegate reads its distance from the band, in rows, with displacementAt(its centre).
Item {
    id: root
    // A list model with a count.
    property var rows: null
    property Component rowDelegate
    property alias currentIndex: list.currentIndex
    // The row the screen has chosen: the wheel comes back to it whenever it moved by itself
    // (its rows replaced, its height settled). -1 while there is none.
    property int chosenIndex: -1
    readonly property alias count: list.count
    readonly property alias moving: list.moving
    property int visibleItemCount: 3
    property real rowHeight: 62
    property string name
    property string emptyName
    property string emptyText
    signal moved(int index)
    signal reselected(int index)

    // Distance of a row's centre from the band's, in rows (0 in the band).
    function displacementAt(centre) {
        return (centre - list.contentY - list.height / 2) / rowHeight
    }

    // Only the player's turn chooses a row; the list's own moves choose nothing.
    property bool turning: false
    function sync() {
        if (chosenIndex < 0 || chosenIndex >= list.count || list.moving || root.turning) return
        if (list.currentIndex !== chosenIndex) list.currentIndex = chosenIndex
        list.positionViewAtIndex(chosenIndex, ListView.Center)
    }
    onChosenIndexChanged: Qt.callLater(sync)
    // New rows in the same number leave the list where it was: it comes back to the chosen row.
    Connections {
        target: root.rows
        ignoreUnknownSignals: true
        function onModelReset() { Qt.callLater(root.sync) }
    }

    // The player chose a row without turning the wheel (a click, a notch, a key).
    function choose(index) {
        if (!rows || list.count === 0) return
        index = Math.max(0, Math.min(index, list.count - 1))
        if (index === list.currentIndex) {
            root.reselected(index)
            return
        }
        list.currentIndex = index
        root.moved(index)
    }

    implicitHeight: rowHeight * visibleItemCount
    activeFocusOnTab: true
    Keys.onUpPressed: choose(list.currentIndex - 1)
    Keys.onDownPressed: choose(list.currentIndex + 1)
    Keys.onReturnPressed: root.reselected(list.currentIndex)

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        color: Theme.panelRaised
        border.color: root.activeFocus ? Theme.heading : Theme.border
    }

    ListView {
        id: list
        objectName: root.name + "Tumbler"
        anchors.fill: parent
        anchors.margins: 2
        clip: true
        model: root.rows
        delegate: root.rowDelegate
        // The chosen row sits in the band; a turn always settles on a row.
        highlightRangeMode: ListView.StrictlyEnforceRange
        preferredHighlightBegin: height / 2 - root.rowHeight / 2
        preferredHighlightEnd: height / 2 + root.rowHeight / 2
        highlightMoveDuration: 180
        snapMode: ListView.SnapToItem
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: root.turning = true
        onMovementEnded: {
            if (!root.turning) return
            root.turning = false
            root.moved(currentIndex)
        }
        onCountChanged: Qt.callLater(root.sync)
        // The list picks the row in its band again when it lays out (a height that settled
        // after the wheel was placed): unless the player is turning it, that row is not a
        // choice, and the wheel goes back to the chosen one.
        onCurrentIndexChanged: if (!root.turning && currentIndex !== root.chosenIndex) Qt.callLater(root.sync)
        onHeightChanged: Qt.callLater(root.sync)

        TapHandler {
            onTapped: eventPoint => {
                root.forceActiveFocus()
                const at = list.contentItem.mapFromItem(null, eventPoint.scenePosition.x,
                                                        eventPoint.scenePosition.y)
                const index = list.indexAt(at.x, at.y)
                if (index >= 0) root.choose(index)
            }
        }
    }

    // The mouse wheel and the touchpad: one row a notch, however fine the touchpad's steps.
    MouseArea {
        anchors.fill: list
        acceptedButtons: Qt.NoButton
        property real pending: 0
        onWheel: wheel => {
            pending += wheel.angleDelta.y !== 0 ? wheel.angleDelta.y : wheel.angleDelta.x
            const steps = pending > 0 ? Math.floor(pending / 120) : Math.ceil(pending / 120)
            if (steps === 0) return
            pending -= steps * 120
            const index = Math.max(0, Math.min(list.currentIndex - steps, list.count - 1))
            if (index !== list.currentIndex) root.choose(index)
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

    // The band: the chosen row. A click on it goes to the list, which reselects the row.
    Rectangle {
        objectName: root.name + "Band"
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.margins: 3
        height: root.rowHeight
        radius: 8
        color: "transparent"
        border.color: Theme.heading
        border.width: 2
    }
}
