import QtQuick
import QtQuick.Controls.Basic
import "qrc:/components"

// The layout wheel: one row per layout of the scale, its number and its position diagram.
// Turning it chooses a layout (moved); tapping the band across the middle shows the chosen one
// again (reselected). The last row holds every layout together.
DiagramWheel {
    id: root
    // ScalesScreen.layouts: a list model of rows with numberText, fretLabel and diagram.
    property var layouts: null
    implicitWidth: 220
    rows: layouts
    name: "layout"
    emptyName: "noLayouts"
    emptyText: qsTr("No layout")
    rowDelegate: Item {
        id: row
        required property string numberText
        required property string fretLabel
        required property var diagram
        required property int index
        readonly property real displacement: root.displacementAt(y + height / 2)
        width: root.width - 4
        height: root.rowHeight
        // Rows away from the band fade, but stay readable on the light theme's background.
        opacity: Math.max(0.6, 1.0 - Math.abs(displacement) / (root.visibleItemCount / 2 + 0.6))

        Text {
            id: number
            anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
            width: 24
            text: row.diagram && row.diagram.isUnion ? "\u2211" : row.numberText
            color: Math.abs(row.displacement) < 0.5 ? Theme.text : Theme.subtleText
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
