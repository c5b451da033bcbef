import QtQuick
import "qrc:/components"

// A small position diagram of a scale layout, light on dark, laid out like the big fretboard
// (the neck runs across, the first string at the bottom, mirrored as the player holds the
// instrument): one column per fret from the layout's lowest to its highest, a dot per note,
// tonics in the root colour and notes of minus-marked elements in the alternate colour, and the
// lowest fret's number beside the window.
Item {
    id: root
    // One entry of ScalesScreen.layouts.
    property var diagram: ({})
    property color rootColour: "#ff6a3d"
    property color dotColour: "#3fd0ff"
    property color minusColour: "#2ea05a"
    property color lineColour: "#c9d2de"

    readonly property int strings: diagram && diagram.strings ? diagram.strings : 0
    readonly property int span: diagram && diagram.fretSpan ? diagram.fretSpan : 4
    readonly property int lowestFret: diagram && diagram.lowestFret !== undefined ? diagram.lowestFret : 0
    readonly property bool mirrorX: diagram ? diagram.mirrorX === true : false
    readonly property bool mirrorY: diagram ? diagram.mirrorY === true : false

    readonly property real labelWidth: 22
    readonly property real gridLeft: labelWidth
    readonly property real gridWidth: Math.max(10, width - gridLeft - 4)
    readonly property real fretWidth: gridWidth / span
    readonly property real stringGap: strings > 0 ? (height - 6) / strings : height
    readonly property real dotSize: Math.max(4, Math.min(stringGap * 0.9, fretWidth * 0.7, 12))

    function yFor(s) {
        const y = 3 + (strings - s - 0.5) * stringGap
        return mirrorY ? height - y : y
    }
    function xForColumn(c) {
        const x = gridLeft + (c + 0.5) * fretWidth
        return mirrorX ? width - x : x
    }
    function xForFretLine(c) {
        const x = gridLeft + c * fretWidth
        return mirrorX ? width - x : x
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "#0c0f14"
        border.color: "#2a3140"
    }

    Text {
        objectName: "layoutFretLabel"
        text: root.diagram && root.diagram.fretLabel !== undefined ? root.diagram.fretLabel : ""
        color: root.lineColour
        font.pixelSize: 11
        font.bold: true
        x: root.mirrorX ? root.width - root.labelWidth + 2 : 2
        anchors.verticalCenter: parent.verticalCenter
    }

    // Fret wires between the columns.
    Repeater {
        model: root.span + 1
        Rectangle {
            required property int index
            readonly property bool nut: index === 0 && root.lowestFret === 0
            width: nut ? 3 : 1
            x: root.xForFretLine(index) - width / 2
            y: Math.min(root.yFor(0), root.yFor(root.strings - 1))
            height: root.strings > 1 ? Math.abs(root.yFor(0) - root.yFor(root.strings - 1)) + 1 : 1
            color: nut ? "#f2efe6" : "#7d8796"
        }
    }

    Repeater {
        model: root.strings
        Rectangle {
            required property int index
            x: Math.min(root.xForFretLine(0), root.xForFretLine(root.span))
            width: root.gridWidth
            height: 1
            y: root.yFor(index)
            color: root.lineColour
            opacity: 0.8
        }
    }

    Repeater {
        objectName: "layoutDots"
        model: root.diagram && root.diagram.dots ? root.diagram.dots : []
        Rectangle {
            required property var modelData
            objectName: "layoutDot_" + modelData.string + "_" + modelData.fret
            width: root.dotSize
            height: root.dotSize
            radius: width / 2
            x: root.xForColumn(modelData.fret - root.lowestFret) - width / 2
            y: root.yFor(modelData.string) - height / 2
            color: modelData.tonic ? root.rootColour
                                   : modelData.minus ? root.minusColour : root.dotColour
        }
    }
}
