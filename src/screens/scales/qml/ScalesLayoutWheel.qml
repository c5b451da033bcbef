import QtQuick
import QtQuick.Controls.Basic
import "qrc:/components"

// The layout wheel: one row per layout of the scale, its number and its position diagram.
// Turning it chooses a layout (moved); tapping the band across the middle shows the chosen one
// again (reselected). The last row holds every layout together.
Item {
    id: root
    // ScalesScreen.layouts: a list model of rows with numberText, fretLabel and diagram.
    property var layouts: null
    property alias currentIndex: wheel.currentIndex
    // The row the model has chosen; the wheel comes back to it after its rows are replaced
    // (a Tumbler keeps or resets its index on its own as a new model arrives).
    property int wantedIndex: -1
    property int visibleItemCount: 3
    property real rowHeight: 62
    signal moved(int index)
    signal reselected(int index)

    function sync() {
        if (wantedIndex >= 0 && wantedIndex < wheel.count && !wheel.moving
                && wheel.currentIndex !== wantedIndex)
            wheel.currentIndex = wantedIndex
    }
    onWantedIndexChanged: Qt.callLater(sync)

    implicitWidth: 220
    implicitHeight: rowHeight * visibleItemCount

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        color: Theme.panelRaised
        border.color: Theme.border
    }

    Tumbler {
        id: wheel
        objectName: "layoutTumbler"
        anchors.fill: parent
        anchors.margins: 2
        model: root.layouts
        wrap: false
        visibleItemCount: root.visibleItemCount
        onMovingChanged: if (!moving) root.moved(currentIndex)
        onCountChanged: Qt.callLater(root.sync)
        background: Item {}
        delegate: Item {
            id: row
            required property string numberText
            required property string fretLabel
            required property var diagram
            required property int index
            readonly property real displacement: parent ? Tumbler.displacement : 0
            width: wheel.width
            height: root.rowHeight
            opacity: 1.0 - Math.abs(displacement) / (root.visibleItemCount / 2 + 0.6)

            Text {
                id: number
                anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                width: 24
                text: row.diagram && row.diagram.isUnion ? "\u2211" : row.numberText
                color: row.displacement === 0 ? Theme.text : Theme.subtleText
                font.pixelSize: 15
                font.bold: true
                horizontalAlignment: Text.AlignRight
            }
            ScaleView {
                objectName: "layoutDiagram_" + row.index
                anchors {
                    left: number.right; leftMargin: 6
                    right: parent.right; rightMargin: 6
                    top: parent.top; topMargin: 5
                    bottom: parent.bottom; bottomMargin: 5
                }
                diagram: row.diagram
            }
        }
    }

    Text {
        objectName: "noLayouts"
        anchors.centerIn: parent
        visible: !root.layouts || root.layouts.count === 0
        text: qsTr("No layout")
        color: Theme.subtleText
        font.pixelSize: 14
    }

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
            objectName: "layoutBand"
            anchors.fill: parent
            onClicked: if (root.layouts && root.layouts.count > 0) root.reselected(wheel.currentIndex)
        }
    }
}
