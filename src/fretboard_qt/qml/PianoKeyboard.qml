import QtQuick
import Doveded.Fretboard

// The seven octaves that replace the board for the piano: keys light in their look's colour
// with the note's name, go down while pressed, and tell the model of every press and release.
Item {
    id: root

    property FretboardAdapter board
    property alias contentX: flick.contentX
    // With a mouse, a click holds a key down and a second click lets it up, so that one
    // pointer can hold a chord (the chord detective); touches still hold keys while pressed.
    property bool latching: false
    onLatchingChanged: if (!latching) latch.releaseAll()
    onBoardChanged: latch.latched = ({})

    // White keys are about a sixth as wide as they are long; black keys are a little over half
    // a white key wide and three fifths as long.
    readonly property real whiteWidth: Math.max(14, height / 6.2)
    readonly property real whiteCount: 49

    implicitWidth: 960
    implicitHeight: 200
    clip: true

    function lookColour(look, colour) {
        if (colour !== undefined && colour !== null) return colour
        return look === "root" ? "#d63a2f" : look === "selected" ? "#1f7ae0"
             : look === "alternate" ? "#2ea05a" : "transparent"
    }

    // Brings the octave of a note into sight.
    function scrollToNote(note) {
        const octave = Math.max(0, Math.floor(note / 12) - 2)
        flick.contentX = Math.max(0, Math.min(octave * 7 * whiteWidth, flick.contentWidth - flick.width))
    }

    Rectangle {
        anchors.fill: parent
        gradient: Gradient {
            GradientStop { position: 0.0; color: "#0b0b0d" }
            GradientStop { position: 1.0; color: "#1d1b1f" }
        }
    }

    Flickable {
        id: flick
        objectName: "pianoFlickable"
        anchors.fill: parent
        anchors.topMargin: 6
        contentWidth: root.whiteCount * root.whiteWidth
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        Behavior on contentX {
            enabled: !flick.moving
            NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
        }

        // The felt strip above the keys.
        Rectangle {
            width: flick.contentWidth; height: 4; y: -4
            color: "#7a1d22"
        }

        Repeater {
            id: keys
            objectName: "pianoKeys"
            model: root.board ? root.board.pianoKeys : null
            Item {
                id: key
                required property int note
                required property bool black
                required property string label
                required property bool labelShown
                required property bool down
                required property string look
                required property var colour
                required property real keyX

                readonly property color mark: root.lookColour(look, colour)
                readonly property bool lit: look !== "clear" && look !== "default"
                                            || (colour !== undefined && colour !== null)
                objectName: "key_" + note
                z: black ? 2 : 1
                width: black ? root.whiteWidth * 0.56 : root.whiteWidth
                height: black ? flick.height * 0.6 : flick.height
                x: black ? keyX * root.whiteWidth - width / 2 : keyX * root.whiteWidth

                Rectangle {
                    id: face
                    anchors.fill: parent
                    anchors.leftMargin: key.black ? 0 : 1
                    anchors.rightMargin: key.black ? 0 : 1
                    anchors.bottomMargin: key.down ? 0 : (key.black ? 5 : 3)
                    radius: key.black ? 3 : 5
                    border.color: key.black ? "#000" : "#9d9a93"
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: key.black ? "#3a3a3d" : (key.down ? "#d6d2c8" : "#fbfaf6") }
                        GradientStop { position: 0.85; color: key.black ? (key.down ? "#111" : "#1b1b1d") : (key.down ? "#c8c3b7" : "#ecebe5") }
                        GradientStop { position: 1.0; color: key.black ? "#0a0a0a" : "#cfcbc1" }
                    }
                }
                // The note's mark and name near the front of the key.
                Rectangle {
                    visible: key.lit || key.labelShown
                    readonly property real d: key.width * (key.black ? 0.78 : 0.64)
                    width: d; height: d; radius: d / 2
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: face.bottom
                    anchors.bottomMargin: key.width * 0.2
                    color: key.lit ? key.mark : "transparent"
                    border.color: key.lit ? Qt.lighter(key.mark, 1.4) : "transparent"
                    Text {
                        anchors.centerIn: parent
                        visible: key.labelShown
                        text: key.label
                        color: key.lit || key.black ? "white" : "#333"
                        font.pixelSize: Math.max(7, parent.d * (key.label.length > 2 ? 0.34 : 0.44))
                        // Double sharps and flats only in the regular face (see NoteButton).
                        font.bold: key.label.indexOf("𝄪") < 0 && key.label.indexOf("𝄫") < 0
                    }
                }
            }
        }

        // Every finger holds the key it came down on, so that several keys sound and name a
        // chord together; a key comes up when its finger lifts, leaves it or is taken over by a
        // scroll of the keyboard. The mouse is one more finger.
        MouseArea {
            id: latch
            objectName: "pianoLatch"
            z: 3
            width: flick.contentWidth
            height: flick.contentHeight
            enabled: root.latching
            // Notes the mouse holds down.
            property var latched: ({})
            function releaseAll() {
                for (const note of Object.keys(latched))
                    if (root.board) root.board.releaseKey(Number(note))
                latched = ({})
            }
            onClicked: (mouse) => {
                const k = touch.keyAt(mouse.x, mouse.y)
                if (!k || !root.board) return
                if (latched[k.note]) {
                    delete latched[k.note]
                    root.board.releaseKey(k.note)
                } else {
                    latched[k.note] = true
                    root.board.pressKey(k.note)
                }
            }
        }

        MultiPointTouchArea {
            id: touch
            objectName: "pianoTouch"
            z: 4
            width: flick.contentWidth
            height: flick.contentHeight
            mouseEnabled: !root.latching
            maximumTouchPoints: 10
            // Declared, the points are reused press after press; left to Qt, a point made for
            // the mouse is not freed when a scroll takes it over.
            touchPoints: [
                TouchPoint {}, TouchPoint {}, TouchPoint {}, TouchPoint {}, TouchPoint {},
                TouchPoint {}, TouchPoint {}, TouchPoint {}, TouchPoint {}, TouchPoint {}
            ]
            // Finger id to the note it holds.
            property var held: ({})

            function keyAt(x, y) {
                let white = null
                for (let i = 0; i < keys.count; ++i) {
                    const k = keys.itemAt(i)
                    if (!k || x < k.x || x >= k.x + k.width || y < k.y || y >= k.y + k.height)
                        continue
                    if (k.black) return k  // black keys lie over the white ones
                    white = k
                }
                return white
            }
            function lift(id) {
                if (held[id] === undefined) return
                const note = held[id]
                delete held[id]
                if (root.board) root.board.releaseKey(note)
            }

            onPressed: (points) => {
                for (const p of points) {
                    const k = keyAt(p.x, p.y)
                    if (!k || !root.board) continue
                    held[p.pointId] = k.note
                    root.board.pressKey(k.note)
                }
            }
            onUpdated: (points) => {
                for (const p of points) {
                    if (held[p.pointId] === undefined) continue
                    const k = keyAt(p.x, p.y)
                    if (!k || k.note !== held[p.pointId]) lift(p.pointId)
                }
            }
            onReleased: (points) => { for (const p of points) lift(p.pointId) }
            onCanceled: (points) => {
                for (const p of points) lift(p.pointId)
                // A scroll takes every finger at once.
                for (const id of Object.keys(held)) lift(id)
            }
        }
    }
}
