import QtQuick
import QtQuick.Controls.Basic
import "qrc:/components"

// The fingering wheel: one row per fingering, its number and its chord diagram. Turning it
// chooses a fingering (moved); tapping the band across the middle plays the chosen one again
// (reselected). It does not wrap: the first and last fingerings are its ends.
Item {
    id: root
    // ChordsScreen.fingerings: a list model of rows with numberText, noteNames, slashName and
    // diagram.
    property var fingerings: null
    property alias currentIndex: wheel.currentIndex
    property int visibleItemCount: 3
    property real rowHeight: 62
    // Rows name their notes instead of drawing strings (the keyboard).
    property bool namesOnly: false
    signal moved(int index)
    signal reselected(int index)

    implicitWidth: 250
    implicitHeight: rowHeight * visibleItemCount

    Rectangle {
        anchors.fill: parent
        radius: Theme.radius
        color: Theme.panelRaised
        border.color: Theme.border
    }

    Tumbler {
        id: wheel
        objectName: "fingeringTumbler"
        anchors.fill: parent
        anchors.margins: 2
        model: root.fingerings
        wrap: false
        visibleItemCount: root.visibleItemCount
        // A wheel that does not wrap keeps the offset of its first layout when its height
        // settles later (the screen is built while the window lays out): the chosen row is
        // brought back to the band.
        onHeightChanged: if (count > 0) Qt.callLater(() => positionViewAtIndex(currentIndex, Tumbler.Center))
        onMovingChanged: if (!moving) root.moved(currentIndex)
        background: Item {}
        delegate: Item {
            id: row
            required property string numberText
            required property string noteNames
            required property string slashName
            required property var diagram
            required property int index
            // The wheel's attached values exist only once the row is in the wheel: a row made
            // ahead of time (an asynchronous incubator) has no parent yet.
            readonly property real displacement: parent ? Tumbler.displacement : 0
            width: wheel.width
            height: root.rowHeight
            opacity: 1.0 - Math.abs(displacement) / (root.visibleItemCount / 2 + 0.6)

            Text {
                id: number
                anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                width: 26
                text: row.numberText
                color: row.displacement === 0 ? Theme.text : Theme.subtleText
                font.pixelSize: 16
                font.bold: true
                horizontalAlignment: Text.AlignRight
            }
            Text {
                objectName: "fingeringNotes_" + row.index
                visible: root.namesOnly
                anchors { left: number.right; leftMargin: 12; right: parent.right; verticalCenter: parent.verticalCenter }
                text: row.noteNames
                color: row.displacement === 0 ? Theme.text : Theme.subtleText
                font.pixelSize: 15
                font.family: "DejaVu Sans Mono"
                elide: Text.ElideRight
            }
            ChordsDiagram {
                objectName: "fingeringDiagram_" + row.index
                visible: !root.namesOnly
                anchors {
                    left: number.right; leftMargin: 8
                    right: slash.left; rightMargin: 4
                    top: parent.top; topMargin: 5
                    bottom: parent.bottom; bottomMargin: 5
                }
                diagram: row.diagram
            }
            Text {
                id: slash
                anchors { right: parent.right; rightMargin: 8; verticalCenter: parent.verticalCenter }
                width: text === "" ? 0 : implicitWidth
                visible: !root.namesOnly
                text: row.slashName
                color: Theme.subtleText
                font.pixelSize: 12
            }
        }
    }

    Text {
        objectName: "noFingerings"
        anchors.centerIn: parent
        visible: !root.fingerings || root.fingerings.count === 0
        text: qsTr("No fingering")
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
            objectName: "fingeringBand"
            anchors.fill: parent
            onClicked: if (root.fingerings && root.fingerings.count > 0) root.reselected(wheel.currentIndex)
        }
    }
}
