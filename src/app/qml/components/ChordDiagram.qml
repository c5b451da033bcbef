import QtQuick

// A small chord diagram, light on dark, laid out like the big fretboard (the neck runs across,
// the first string at the bottom, mirrored as the player holds the instrument): muted strings
// get an X and open ones a ring beside the nut, each fretted note a dot (the chord's root in
// the root colour), barres a bar across their strings, and the window's first fret its number
// when the shape sits up the neck.
Item {
    id: root
    // One row's diagram of a FingeringListModel.
    property var diagram: ({})
    property color rootColour: "#ff6a3d"
    property color dotColour: "#3fd0ff"
    property color lineColour: "#c9d2de"

    readonly property int strings: diagram && diagram.strings ? diagram.strings : 0
    readonly property int span: diagram && diagram.fretSpan ? diagram.fretSpan : 4
    readonly property int windowStart: diagram && diagram.windowStart !== undefined ? diagram.windowStart : 0
    // The first fret drawn: the nut's neighbour, or the window's first fret.
    readonly property int baseFret: windowStart === 0 ? 1 : windowStart
    readonly property bool mirrorX: diagram ? diagram.mirrorX === true : false
    readonly property bool mirrorY: diagram ? diagram.mirrorY === true : false

    readonly property real labelWidth: 22
    readonly property real openWidth: 14
    readonly property real gridLeft: labelWidth + openWidth
    readonly property real gridWidth: Math.max(10, width - gridLeft - 4)
    readonly property real fretWidth: gridWidth / span
    readonly property real stringGap: strings > 0 ? (height - 6) / strings : height
    readonly property real dotSize: Math.max(5, Math.min(stringGap * 0.9, fretWidth * 0.6, 13))

    // Positions inside the diagram before mirroring, then mirrored along the neck and across it.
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
    function openX() {
        const x = labelWidth + openWidth / 2
        return mirrorX ? width - x : x
    }

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "#0c0f14"
        border.color: "#2a3140"
    }

    // The first fret's number, when the window starts up the neck.
    Text {
        objectName: "diagramFretLabel"
        visible: root.windowStart > 0
        text: root.windowStart
        color: root.lineColour
        font.pixelSize: 11
        font.bold: true
        x: root.mirrorX ? root.width - root.labelWidth + 2 : 2
        anchors.verticalCenter: parent.verticalCenter
    }

    // Fret wires; the first is the nut when the window starts there.
    Repeater {
        model: root.span + 1
        Rectangle {
            required property int index
            readonly property bool nut: index === 0 && root.windowStart === 0
            width: nut ? 3 : 1
            x: root.xForFretLine(index) - width / 2
            y: Math.min(root.yFor(0), root.yFor(root.strings - 1))
            height: root.strings > 1 ? Math.abs(root.yFor(0) - root.yFor(root.strings - 1)) + 1 : 1
            color: nut ? "#f2efe6" : "#7d8796"
        }
    }

    // Strings.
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

    // Barres under the dots.
    Repeater {
        model: root.diagram && root.diagram.barres ? root.diagram.barres : []
        Rectangle {
            required property var modelData
            readonly property real y1: root.yFor(modelData.first)
            readonly property real y2: root.yFor(modelData.last)
            x: root.xForColumn(modelData.fret - root.baseFret) - width / 2
            y: Math.min(y1, y2) - root.dotSize / 2
            width: root.dotSize * 0.8
            height: Math.abs(y2 - y1) + root.dotSize
            radius: width / 2
            color: root.dotColour
            opacity: 0.55
        }
    }

    // Fretted notes.
    Repeater {
        objectName: "diagramDots"
        model: root.diagram && root.diagram.dots ? root.diagram.dots : []
        Rectangle {
            required property var modelData
            objectName: "diagramDot_" + modelData.string
            width: root.dotSize
            height: root.dotSize
            radius: width / 2
            x: root.xForColumn(modelData.fret - root.baseFret) - width / 2
            y: root.yFor(modelData.string) - height / 2
            color: modelData.root ? root.rootColour : root.dotColour
            border.color: Qt.lighter(color, 1.4)
        }
    }

    // Open strings beside the nut.
    Repeater {
        model: root.diagram && root.diagram.open ? root.diagram.open : []
        Rectangle {
            required property var modelData
            width: root.dotSize * 0.85
            height: width
            radius: width / 2
            x: root.openX() - width / 2
            y: root.yFor(modelData.string) - height / 2
            color: "transparent"
            border.width: 1.5
            border.color: modelData.root ? root.rootColour : root.lineColour
        }
    }

    // Muted strings.
    Repeater {
        objectName: "diagramMuted"
        model: root.diagram && root.diagram.muted ? root.diagram.muted : []
        Text {
            required property var modelData
            text: "\u00d7"
            color: "#ff5a5a"
            // No taller than the gap between two strings, so that neighbouring marks never touch.
            font.pixelSize: Math.max(5, Math.min(root.stringGap * 0.85, 13))
            font.bold: true
            x: root.openX() - width / 2
            y: root.yFor(modelData) - height / 2
        }
    }
}
