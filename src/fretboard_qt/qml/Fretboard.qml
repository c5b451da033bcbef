import QtQuick
import Doveded.Fretboard

// The fretboard of the current instrument, drawn from a FretboardAdapter: wood, frets spaced as
// the instrument's scale length gives them, graded strings, inlays and fret numbers, the nut
// (and a banjo's fifth-string nut), the capo, the marked positions and barres. It scrolls along
// the neck to the fret the model asks for, mirrors for left-handed and flipped players with
// every label kept upright, and hands taps, strums and capo moves to the model.
Item {
    id: root

    property FretboardAdapter board
    // The strip under the board that carries the fret numbers.
    property real numberStripHeight: 22
    property alias contentX: flick.contentX
    // Scrolls to a fret glide there; off, they jump.
    property bool animateScroll: true

    readonly property real unit: board && board.boardHeight > 0
                                 ? Math.max(0.1, (height - numberStripHeight) / board.boardHeight) : 1
    readonly property real boardPixelWidth: board ? board.boardWidth * unit : 0
    readonly property real boardPixelHeight: board ? board.boardHeight * unit : 0
    readonly property real stringSpacing: board && board.stringCount > 0
                                          ? boardPixelHeight / board.stringCount : 20

    implicitWidth: 960
    implicitHeight: 280
    clip: true

    // Board units to pixels in the board item, after mirroring.
    function mapX(x) { return (board.mirrorX ? board.boardWidth - x : x) * unit }
    function mapY(y) { return (board.mirrorY ? board.boardHeight - y : y) * unit }
    // Pixels in the board item back to board units.
    function unmapX(px) { return board.mirrorX ? board.boardWidth - px / unit : px / unit }
    function unmapY(py) { return board.mirrorY ? board.boardHeight - py / unit : py / unit }
    function fretInfo(f) {
        return board && f >= 0 && f < board.frets.length ? board.frets[f]
                                                         : { x: 0, width: 0, wireX: 0 }
    }
    function chipSize(fret) {
        // One size along the neck where the frets allow it, so that a chord reads evenly.
        return Math.min(stringSpacing * 0.78, 44, Math.max(14, fretInfo(fret).width * unit * 0.72))
    }

    // Brings a fret into sight, one fret of context before it, as far as the board allows.
    function scrollToFret(fret) { scrollToFrets(fret, fret) }
    // Brings the frets from low to high into sight, one fret of context before low; where they
    // do not all fit in the window, high stays in sight.
    function scrollToFrets(low, high) {
        if (!board || high < 0 || high >= board.frets.length) return
        const context = mapX(fretInfo(Math.max(0, Math.min(low, high) - 1)).x)
        const top = fretInfo(high)
        const a = mapX(top.x), b = mapX(top.x + top.width)
        const far = board.mirrorX ? Math.min(a, b) : Math.max(a, b)
        let edge
        if (low >= high || Math.abs(far - context) <= flick.width)
            edge = board.mirrorX ? context - flick.width : context
        else
            edge = board.mirrorX ? far : far - flick.width
        flick.contentX = Math.max(0, Math.min(edge, flick.contentWidth - flick.width))
    }

    // A resize moves the board under the view: keep the model's fret in sight.
    // Later, once every size bound to the new one has followed it.
    property int shownOrigin: -1
    function scrollToOrigin() { if (board) scrollToFrets(board.originLowFret, board.originFret) }
    onWidthChanged: Qt.callLater(scrollToOrigin)
    onUnitChanged: Qt.callLater(scrollToOrigin)
    // A board made for a screen shown for the first time settles its sizes after the marks
    // arrive: the scroll follows every change of the board's length too.
    Component.onCompleted: Qt.callLater(scrollToOrigin)
    Connections {
        target: flick
        function onContentWidthChanged() { Qt.callLater(root.scrollToOrigin) }
    }

    Connections {
        target: root.board
        // Only a new origin moves the board: a tap leaves where the player scrolled to.
        function onMarksChanged() {
            const origin = root.board.originLowFret * 1000 + root.board.originFret
            if (origin === root.shownOrigin) return
            root.shownOrigin = origin
            Qt.callLater(root.scrollToOrigin)
        }
        function onBoardChanged() { Qt.callLater(root.scrollToOrigin) }
    }

    Rectangle {
        anchors.fill: parent
        color: "#17120f"
    }

    Flickable {
        id: flick
        objectName: "fretboardFlickable"
        anchors.fill: parent
        contentWidth: Math.max(width, root.boardPixelWidth)
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        Behavior on contentX {
            enabled: root.animateScroll && !flick.moving
            NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
        }

        Item {
            id: boardItem
            objectName: "fretboardBoard"
            width: root.boardPixelWidth
            height: root.boardPixelHeight
            visible: root.board !== null && !root.board.pianoMode

            // --- the wood, its grain and its edges
            Rectangle {
                anchors.fill: parent
                gradient: Gradient {
                    GradientStop { position: 0.0; color: Qt.darker(root.board ? root.board.woodColor : "#000", 1.12) }
                    GradientStop { position: 0.18; color: root.board ? root.board.woodColor : "#000" }
                    GradientStop { position: 0.82; color: root.board ? root.board.woodColor : "#000" }
                    GradientStop { position: 1.0; color: Qt.darker(root.board ? root.board.woodColor : "#000", 1.15) }
                }
            }
            Repeater {
                model: 26
                Rectangle {
                    required property int index
                    // A fixed scatter, so the grain stays put between frames.
                    readonly property real r: ((index * 7919) % 997) / 997
                    x: 0
                    width: boardItem.width
                    y: boardItem.height * ((index + 0.5) / 26 + (r - 0.5) / 40)
                    height: Math.max(1, root.unit * (0.6 + 1.6 * r))
                    color: root.board ? root.board.woodGrainColor : "#000"
                    opacity: 0.18 + 0.25 * r
                }
            }
            // The open-string column before the nut, in the headstock's shade.
            Rectangle {
                readonly property var f0: root.fretInfo(0)
                x: Math.min(root.mapX(f0.x), root.mapX(f0.wireX))
                width: f0.width * root.unit
                height: parent.height
                color: "#000000"
                opacity: 0.22
            }
            // Binding along both edges.
            Rectangle { width: parent.width; height: Math.max(1.5, 2.5 * root.unit); color: "#f1e7d0"; opacity: 0.8 }
            Rectangle { y: parent.height - height; width: parent.width; height: Math.max(1.5, 2.5 * root.unit); color: "#f1e7d0"; opacity: 0.8 }

            // --- inlays
            Repeater {
                objectName: "inlays"
                model: root.board ? root.board.inlays : []
                Rectangle {
                    required property var modelData
                    readonly property real d: Math.max(6, Math.min(root.boardPixelHeight * 0.075,
                                                                   root.fretInfo(modelData.fret).width * root.unit * 0.32))
                    x: root.mapX(modelData.x) - d / 2
                    y: root.mapY(modelData.y) - d / 2
                    width: d; height: d; radius: d / 2
                    color: root.board ? root.board.inlayColor : "white"
                    border.color: Qt.rgba(0, 0, 0, 0.25)
                    border.width: 1
                }
            }

            // --- fret wires
            Repeater {
                model: root.board ? root.board.frets : []
                Item {
                    required property var modelData
                    readonly property real w: Math.max(2, 4 * root.unit)
                    visible: modelData.fret > 0
                    x: root.mapX(modelData.wireX) - w / 2
                    width: w
                    height: boardItem.height
                    Rectangle { x: 1.5; width: parent.w; height: parent.height; color: "#000"; opacity: 0.3 }
                    Rectangle {
                        width: parent.w; height: parent.height
                        gradient: Gradient {
                            orientation: Gradient.Horizontal
                            GradientStop { position: 0.0; color: Qt.darker(root.board ? root.board.fretColor : "#ccc", 1.5) }
                            GradientStop { position: 0.45; color: Qt.lighter(root.board ? root.board.fretColor : "#ccc", 1.2) }
                            GradientStop { position: 1.0; color: Qt.darker(root.board ? root.board.fretColor : "#ccc", 1.35) }
                        }
                    }
                }
            }

            // --- the nut
            Rectangle {
                objectName: "nut"
                readonly property real w: Math.max(5, 11 * root.unit)
                x: root.mapX(root.fretInfo(0).wireX) - w / 2
                width: w
                height: parent.height
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: "#cbbf9f" }
                    GradientStop { position: 0.4; color: "#f8f1de" }
                    GradientStop { position: 1.0; color: "#bfb291" }
                }
            }
            // A banjo's short fifth string starts at its own small nut.
            Rectangle {
                objectName: "banjoNut"
                visible: root.board !== null && root.board.banjoNutX >= 0
                readonly property real w: Math.max(5, 10 * root.unit)
                width: w
                height: root.stringSpacing * 0.55
                radius: 2
                x: root.board ? root.mapX(root.board.banjoNutX) - w / 2 : 0
                y: root.board ? root.mapY(root.board.banjoNutY) - height / 2 : 0
                color: "#f3ead3"
                border.color: "#a89a78"
            }

            // --- the Note Finder's guide line
            Rectangle {
                visible: root.board !== null && root.board.guideFret >= 0
                width: Math.max(2, 3 * root.unit)
                height: parent.height
                x: root.board ? root.mapX(root.fretInfo(root.board.guideFret).x
                                          + root.fretInfo(root.board.guideFret).width / 2) - width / 2 : 0
                color: "#f0a020"
                opacity: 0.7
            }

            // --- strings, thickest for the lowest note, dimmed when not played
            Repeater {
                id: stringLines
                objectName: "strings"
                model: root.board ? root.board.strings : []
                Item {
                    id: line
                    required property var modelData
                    required property int index
                    readonly property real t: Math.max(1, modelData.thickness * root.unit * 1.15)
                    readonly property bool wound: root.board && root.board.woundStrings
                                                  ? modelData.thickness > 2.2 : modelData.thickness > 2.9
                    readonly property real startX: modelData.firstFret > 0 && root.board.banjoNutX >= 0
                                                   ? root.board.banjoNutX : root.fretInfo(0).x
                    property real wobble: 0
                    x: Math.min(root.mapX(startX), root.mapX(root.board.boardWidth))
                    width: Math.abs(root.mapX(root.board.boardWidth) - root.mapX(startX))
                    y: root.mapY(modelData.y) - t / 2 + wobble
                    height: t
                    opacity: {
                        const o = root.board ? root.board.stringOpacities : []
                        return modelData.string < o.length ? o[modelData.string] : 1
                    }
                    Rectangle { y: line.t * 0.6 + 1; width: parent.width; height: line.t; color: "#000"; opacity: 0.35 }
                    Rectangle {
                        width: parent.width; height: line.t
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: line.wound ? "#8a7350" : "#9ea4ab" }
                            GradientStop { position: 0.45; color: line.wound ? "#e6cf9c" : "#f4f6f8" }
                            GradientStop { position: 1.0; color: line.wound ? "#6f5a3b" : "#80868d" }
                        }
                    }
                    SequentialAnimation {
                        id: strum
                        loops: 1
                        NumberAnimation { target: line; property: "wobble"; to: 1.6; duration: 25 }
                        NumberAnimation { target: line; property: "wobble"; to: -1.4; duration: 40 }
                        NumberAnimation { target: line; property: "wobble"; to: 1.0; duration: 45 }
                        NumberAnimation { target: line; property: "wobble"; to: -0.6; duration: 55 }
                        NumberAnimation { target: line; property: "wobble"; to: 0; duration: 70 }
                    }
                    Connections {
                        target: root.board
                        function onStrummed(string) {
                            if (string === line.modelData.string) strum.restart()
                        }
                    }
                }
            }

            // --- marked positions
            Repeater {
                objectName: "noteButtons"
                model: root.board ? root.board.buttons : null
                NoteButton {
                    required property int string
                    required property int fret
                    required property string look
                    required property bool hidden
                    required property bool unused
                    required property var colour
                    required property real buttonX
                    required property real buttonY
                    required property string title
                    objectName: "note_" + string + "_" + fret
                    visible: !hidden && (look !== "clear" || title.length > 0 || unused)
                    width: root.chipSize(fret)
                    height: width
                    x: root.mapX(buttonX) - width / 2
                    y: root.mapY(buttonY) - height / 2
                    lightWood: root.board ? root.board.lightWood : true
                    label: title
                    style: look
                    crossed: unused
                    tint: colour
                }
            }

            // --- barres: one bar across the strings a finger holds down
            Repeater {
                objectName: "barres"
                model: root.board ? root.board.barres : []
                Rectangle {
                    required property var modelData
                    readonly property real w: root.chipSize(modelData.fret) * 0.78
                    readonly property real y1: Math.min(root.mapY(modelData.top), root.mapY(modelData.bottom))
                    readonly property real y2: Math.max(root.mapY(modelData.top), root.mapY(modelData.bottom))
                    x: root.mapX(modelData.x) - w / 2
                    y: y1 - w / 2
                    width: w
                    height: y2 - y1 + w
                    radius: w / 2
                    color: "#1f7ae0"
                    border.color: "#8fc0f5"
                    border.width: Math.max(1, w * 0.06)
                    Text {
                        anchors.centerIn: parent
                        text: modelData.text
                        color: "white"
                        font.bold: true
                        font.pixelSize: Math.max(8, parent.w * 0.55)
                    }
                }
            }

            // --- touches: taps, slides along a string, and strums across strings
            MouseArea {
                id: touchArea
                objectName: "fretboardTouchArea"
                anchors.fill: parent
                property real startY: 0
                property real lastY: 0
                property int lastString: -1
                property int lastFret: -1
                property bool moved: false
                // The string the touch began on has just sounded as a tap: leaving its line
                // does not sound it a second time.
                property int tappedString: -1

                onPressed: (mouse) => {
                    const bx = root.unmapX(mouse.x), by = root.unmapY(mouse.y)
                    startY = mouse.y
                    lastY = by
                    moved = false
                    lastString = root.board.stringAt(by)
                    lastFret = root.board.fretAt(bx)
                    tappedString = lastString
                    if (lastString >= 0 && lastFret >= 0) root.board.touch(lastString, lastFret)
                }
                onPositionChanged: (mouse) => {
                    const bx = root.unmapX(mouse.x), by = root.unmapY(mouse.y)
                    if (Math.abs(mouse.y - startY) > 4) moved = true
                    // Every string line passed since the last move sounds once, in the order
                    // the finger met them.
                    const crossed = []
                    const lo = Math.min(lastY, by), hi = Math.max(lastY, by)
                    for (const s of root.board.strings)
                        if (s.y > lo && s.y <= hi) crossed.push(s)
                    crossed.sort((a, b) => by > lastY ? a.y - b.y : b.y - a.y)
                    for (const s of crossed) {
                        if (s.string !== tappedString) root.board.crossString(s.string)
                        tappedString = -1
                    }
                    lastY = by
                    const string = root.board.stringAt(by), fret = root.board.fretAt(bx)
                    if (crossed.length === 0 && string === lastString && fret >= 0 && fret !== lastFret) {
                        moved = true
                        root.board.touch(string, fret)
                    }
                    lastString = string
                    lastFret = fret
                }
                onReleased: (mouse) => {
                    if (moved) root.board.endDrag(mouse.y < startY)
                }
            }

            // --- the capo, dragged along the neck and snapped to a fret
            Item {
                id: capo
                objectName: "capo"
                visible: root.board !== null && root.board.capoVisible
                readonly property int fret: root.board ? root.board.capoFret : 0
                readonly property var area: root.fretInfo(fret)
                readonly property real w: Math.max(16, Math.min(28 * root.unit, area.width * root.unit * 0.4))
                // Just behind the fret wire, as a real capo clamps.
                readonly property real restX: root.board
                                              ? (root.board.mirrorX ? root.mapX(area.wireX) + 2
                                                                    : root.mapX(area.wireX) - w - 2) : 0
                property real dragOffset: 0
                x: restX + dragOffset
                y: -4
                width: w
                height: boardItem.height + 8
                Behavior on x {
                    enabled: !capoMouse.pressed
                    NumberAnimation { duration: 160; easing.type: Easing.OutBack }
                }
                Rectangle { x: 3; y: 3; width: parent.width; height: parent.height; radius: 6; color: "#000"; opacity: 0.35 }
                Rectangle {
                    anchors.fill: parent
                    radius: 6
                    border.color: "#0c0c0c"
                    gradient: Gradient {
                        orientation: Gradient.Horizontal
                        GradientStop { position: 0.0; color: "#2b2b2e" }
                        GradientStop { position: 0.4; color: "#5a5c62" }
                        GradientStop { position: 1.0; color: "#1c1c1f" }
                    }
                }
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: parent.width * 0.35
                    height: parent.height * 0.86
                    anchors.verticalCenter: parent.verticalCenter
                    radius: width / 2
                    color: "#8a1f1a"
                    opacity: 0.9
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 4
                    text: capo.fret
                    color: "white"
                    font.pixelSize: Math.max(9, capo.w * 0.45)
                    font.bold: true
                }
                MouseArea {
                    id: capoMouse
                    objectName: "capoHandle"
                    anchors.fill: parent
                    anchors.margins: -6
                    preventStealing: true
                    property real pressX: 0
                    onPressed: (mouse) => { pressX = mapToItem(boardItem, mouse.x, 0).x }
                    onPositionChanged: (mouse) => {
                        capo.dragOffset = mapToItem(boardItem, mouse.x, 0).x - pressX
                    }
                    onReleased: {
                        // The model snaps on the capo's far edge (its centre plus half its
                        // width, towards the body), in unmirrored board units.
                        const edge = root.board.mirrorX ? capo.x : capo.x + capo.width
                        capo.dragOffset = 0
                        root.board.releaseCapo(root.unmapX(edge))
                    }
                    onCanceled: capo.dragOffset = 0
                }
            }
        }

        // --- fret numbers, upright in every orientation
        Item {
            y: root.boardPixelHeight
            width: root.boardPixelWidth
            height: root.numberStripHeight
            visible: boardItem.visible
            Repeater {
                model: root.board ? root.board.inlays : []
                Text {
                    required property var modelData
                    visible: modelData.labelShown
                    x: root.mapX(modelData.x) - width / 2
                    anchors.verticalCenter: parent.verticalCenter
                    text: modelData.label
                    color: "#d9cbb0"
                    font.pixelSize: Math.max(9, root.numberStripHeight * 0.6)
                    font.bold: true
                }
            }
        }
    }
}
