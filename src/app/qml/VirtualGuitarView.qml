import QtQuick
import "components"

// The virtual light-up guitar: a dark neck, seen as the main fretboard shows it (lowest string
// at the bottom, the nut towards the headstock, mirrored for the left hand), with a light at
// every string and fret that the guitar has been told to light, and a status line.
Item {
    id: view
    property var model

    readonly property var lights: model ? model.lights : []
    readonly property int strings: model ? model.strings : 6
    readonly property int frets: model ? model.frets : 22
    readonly property bool leftHanded: model ? model.leftHanded : false
    readonly property bool linkConnecting: model ? model.linkConnecting : false
    readonly property bool live: model ? (model.connected || model.mirroring) : false

    // Room before the nut for the open-string lights.
    readonly property real openWidth: Math.max(34, neck.width * 0.055)
    readonly property real lightSize: Math.max(8, Math.min(22, neck.height / strings * 0.6))

    // Fret wires shrink towards the body as on a real neck (twelfth root of two), with half a
    // fret of board past the last one.
    function wireX(n) {
        const board = neck.width - openWidth
        const end = 1 - Math.pow(2, -(frets - 0.5) / 12)
        return openWidth + board * (1 - Math.pow(2, -n / 12)) / end
    }
    function centreX(fret) {
        return fret === 0 ? openWidth / 2 : (wireX(fret - 1) + wireX(fret)) / 2
    }
    function stringY(string) {
        return neck.height * (strings - string - 0.5) / strings
    }
    // Positions outside the mirrored drawing (the fret numbers) follow the hand.
    function outsideX(x) {
        return leftHanded ? neck.width - x : x
    }

    Rectangle {
        anchors.fill: parent
        color: Theme.background
    }

    Item {
        id: neck
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: numbers.top
        anchors.leftMargin: 22
        anchors.rightMargin: 22
        anchors.topMargin: 22
        anchors.bottomMargin: 4

        transform: Scale {
            origin.x: neck.width / 2
            xScale: view.leftHanded ? -1 : 1
        }

        // The headstock end, where the open strings light.
        Rectangle {
            x: -6
            width: view.openWidth + 6
            height: parent.height
            radius: 6
            color: "#15100c"
            border.color: "#2a211a"
        }

        // The fingerboard: dark rosewood.
        Rectangle {
            id: board
            x: view.openWidth
            width: parent.width - view.openWidth
            height: parent.height
            radius: 3
            gradient: Gradient {
                GradientStop { position: 0.0; color: "#2c1e15" }
                GradientStop { position: 0.45; color: "#21160f" }
                GradientStop { position: 1.0; color: "#2a1c13" }
            }
            border.color: "#3a2a1e"
        }
        // A little grain along the wood.
        Repeater {
            model: 7
            Rectangle {
                x: view.openWidth
                y: neck.height * (index + 0.7) / 7.4
                width: neck.width - view.openWidth
                height: 1
                color: "#ffffff"
                opacity: 0.025 + (index % 3) * 0.01
            }
        }

        // Inlays: single dots, a double one at the twelfth fret.
        Repeater {
            model: [3, 5, 7, 9, 12, 12, 15, 17, 19, 21]
            Rectangle {
                readonly property bool twelfth: modelData === 12
                readonly property bool upper: twelfth && index === 5
                visible: modelData < view.frets
                width: Math.max(8, Math.min(16, neck.height * 0.075))
                height: width
                radius: width / 2
                x: view.centreX(modelData) - width / 2
                y: (twelfth ? neck.height * (upper ? 0.32 : 0.68) : neck.height / 2) - height / 2
                color: "#d9d3c3"
                opacity: 0.35
            }
        }

        // Fret wires, and the nut.
        Repeater {
            model: view.frets - 1
            Rectangle {
                x: view.wireX(index + 1) - width / 2
                width: 3
                height: neck.height
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: "#7d838c" }
                    GradientStop { position: 0.5; color: "#d5dae0" }
                    GradientStop { position: 1.0; color: "#6d737b" }
                }
            }
        }
        Rectangle {
            x: view.openWidth - width
            width: 7
            height: neck.height
            radius: 2
            color: "#e6dfcb"
        }

        // The strings, the lowest thickest and wound.
        Repeater {
            model: view.strings
            Rectangle {
                readonly property bool wound: index < 3
                x: -6
                width: neck.width + 6
                height: 1 + (view.strings - 1 - index) * 0.55
                y: view.stringY(index) - height / 2
                gradient: Gradient {
                    GradientStop { position: 0.0; color: wound ? "#e9d2a4" : "#f4f6f8" }
                    GradientStop { position: 1.0; color: wound ? "#8a6c42" : "#8d939b" }
                }
                opacity: 0.9
            }
        }

        // The lights.
        Repeater {
            id: lightRepeater
            model: view.strings * view.frets
            Item {
                readonly property int string: Math.floor(index / view.frets)
                readonly property int fret: index % view.frets
                readonly property bool lit: view.lights.length > index && view.lights[index] === true
                objectName: "light_" + string + "_" + fret
                width: view.lightSize
                height: view.lightSize
                x: view.centreX(fret) - width / 2
                y: view.stringY(string) - height / 2

                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width * 1.9
                    height: width
                    radius: width / 2
                    color: "#ff3b2f"
                    opacity: parent.lit ? 0.28 : 0
                }
                Rectangle {
                    anchors.fill: parent
                    radius: width / 2
                    color: parent.lit ? "#ff3b2f" : "#000000"
                    opacity: parent.lit ? 1 : 0.16
                    border.width: 1
                    border.color: parent.lit ? "#ff8a7a" : "#000000"
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: parent.width * 0.42
                    height: width
                    radius: width / 2
                    color: "#ffd9d2"
                    visible: parent.lit
                }
            }
        }
    }

    // String numbers beside the headstock end, the first string the highest.
    Repeater {
        model: view.strings
        Text {
            x: neck.x + view.outsideX(-12) - width / 2
            y: neck.y + view.stringY(index) - height / 2
            text: view.strings - index
            color: Theme.subtleText
            font.family: Theme.fontFamily
            font.pixelSize: 11
        }
    }

    // Fret numbers under the neck.
    Item {
        id: numbers
        anchors.left: neck.left
        anchors.right: neck.right
        anchors.bottom: statusBar.top
        anchors.bottomMargin: 6
        height: 16
        Repeater {
            model: [0, 3, 5, 7, 9, 12, 15, 17, 19, 21]
            Text {
                visible: modelData < view.frets
                x: view.outsideX(view.centreX(modelData)) - width / 2
                text: modelData
                color: modelData === 12 ? Theme.text : Theme.subtleText
                font.family: Theme.fontFamily
                font.pixelSize: 12
            }
        }
    }

    // The link's state, the frames taken and the lights lit.
    Rectangle {
        id: statusBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 44
        color: Theme.panel
        border.color: Theme.border

        Row {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 5
                color: view.live ? Theme.green : view.linkConnecting ? Theme.amber : Theme.red
            }
            Text {
                objectName: "vguitarStatus"
                anchors.verticalCenter: parent.verticalCenter
                text: view.model ? view.model.statusLine : ""
                color: Theme.text
                font.family: Theme.fontFamily
                font.pixelSize: 14
            }
            Text {
                objectName: "vguitarFrames"
                anchors.verticalCenter: parent.verticalCenter
                text: view.model ? qsTr("%1 frames · %2 lit").arg(view.model.frameCount)
                                                             .arg(view.model.litCount) : ""
                color: Theme.subtleText
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
        GlowButton {
            objectName: "vguitarConnect"
            anchors.right: parent.right
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            implicitHeight: 32
            fontSize: 13
            text: qsTr("Connect")
            glow: "red"
            visible: view.model ? view.model.canConnect : false
            onClicked: view.model.connectLink()
        }
    }
}
