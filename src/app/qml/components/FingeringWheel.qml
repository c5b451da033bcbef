import QtQuick
import QtQuick.Controls.Basic

// A fingering wheel: one row per fingering, its number and its chord diagram. Turning it
// chooses a fingering (moved); tapping the band across the middle plays the chosen one again
// (reselected). It does not wrap: the first and last fingerings are its ends.
DiagramWheel {
    id: root
    // A FingeringListModel: rows with numberText, noteNames, slashName and diagram.
    property var fingerings: null
    // Rows name their notes instead of drawing strings (the keyboard).
    property bool namesOnly: false

    implicitWidth: 250
    rows: fingerings
    name: "fingering"
    emptyName: "noFingerings"
    emptyText: qsTr("No fingering")
    rowDelegate: Item {
        id: row
        required property string numberText
        required property string noteNames
        required property string slashName
        required property var diagram
        required property int index
        readonly property real displacement: root.displacementAt(y + height / 2)
        width: root.width - 4
        height: root.rowHeight
        // Rows away from the band fade, but stay readable on the light theme's background.
        opacity: Math.max(0.6, 1.0 - Math.abs(displacement) / (root.visibleItemCount / 2 + 0.6))

        Text {
            id: number
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            width: 26
            text: row.numberText
            color: Math.abs(row.displacement) < 0.5 ? Theme.text : Theme.subtleText
            font.pixelSize: 16
            font.bold: true
            horizontalAlignment: Text.AlignRight
        }
        Text {
            objectName: root.name + "Notes_" + row.index
            visible: root.namesOnly
            anchors { left: number.right; leftMargin: 12; right: parent.right; verticalCenter: parent.verticalCenter }
            text: row.noteNames
            color: Math.abs(row.displacement) < 0.5 ? Theme.text : Theme.subtleText
            font.pixelSize: 15
            font.family: "DejaVu Sans Mono"
            elide: Text.ElideRight
        }
        ChordDiagram {
            objectName: root.name + "Diagram_" + row.index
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
