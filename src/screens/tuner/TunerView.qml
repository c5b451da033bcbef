import QtQuick
import "components"

// The tuner face: a needle over an arc with the two tuning lights, the note, octave, string
// and frequency, and the figure plot that compares the sound with the exact note. The tuner
// listens while this view exists.
Rectangle {
    id: root
    property var model
    color: Theme.background
    implicitWidth: 560
    implicitHeight: 520

    Component.onCompleted: if (model) model.attach()
    Component.onDestruction: if (model) model.detach()

    // The face.
    Rectangle {
        id: face
        objectName: "tunerFace"
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
        height: parent.height * 0.58
        radius: 18
        color: Theme.panel
        border.color: Theme.border
        clip: true

        readonly property real pivotX: width / 2
        readonly property real pivotY: height - 22
        readonly property real arcRadius: Math.min(width * 0.45, height - 50)

        Canvas {
            id: arc
            anchors.fill: parent
            property color tint: Theme.subtleText
            onTintChanged: requestPaint()
            onWidthChanged: requestPaint()
            onHeightChanged: requestPaint()
            onPaint: {
                var ctx = getContext("2d")
                ctx.reset()
                var cx = face.pivotX, cy = face.pivotY, r = face.arcRadius
                // The scale: ±50 cents over ±45° from upright.
                ctx.lineWidth = 3
                ctx.strokeStyle = tint
                ctx.beginPath()
                ctx.arc(cx, cy, r, -Math.PI / 2 - Math.PI / 4, -Math.PI / 2 + Math.PI / 4, false)
                ctx.stroke()
                for (var c = -50; c <= 50; c += 5) {
                    var a = (c * 0.9 - 90) * Math.PI / 180
                    var inner = r - (c % 25 === 0 ? 18 : 9)
                    ctx.lineWidth = c === 0 ? 4 : 2
                    ctx.strokeStyle = c === 0 ? "#2fe06b" : tint
                    ctx.beginPath()
                    ctx.moveTo(cx + inner * Math.cos(a), cy + inner * Math.sin(a))
                    ctx.lineTo(cx + r * Math.cos(a), cy + r * Math.sin(a))
                    ctx.stroke()
                }
            }
        }

        Text {
            x: face.pivotX - face.arcRadius * Math.sin(Math.PI / 4) - width / 2
            y: face.pivotY - face.arcRadius * Math.cos(Math.PI / 4) - height - 6
            text: "-50"
            color: Theme.subtleText
            font.pixelSize: 14
        }
        Text {
            x: face.pivotX + face.arcRadius * Math.sin(Math.PI / 4) - width / 2
            y: face.pivotY - face.arcRadius * Math.cos(Math.PI / 4) - height - 6
            text: "+50"
            color: Theme.subtleText
            font.pixelSize: 14
        }

        // The lights: the up light asks to tune up (flat), the down light to tune down (sharp).
        Repeater {
            model: [
                { name: "up", glyph: "▲", state: root.model ? root.model.upLight : "off", side: -1 },
                { name: "down", glyph: "▼", state: root.model ? root.model.downLight : "off", side: 1 }
            ]
            Item {
                objectName: modelData.name + "Light"
                property string lightState: modelData.state
                width: 44; height: 44
                x: face.pivotX + modelData.side * face.arcRadius * 0.55 - width / 2
                y: face.pivotY - face.arcRadius * 0.55 - height / 2
                visible: root.model ? root.model.lightsVisible : false
                readonly property color lampColour: modelData.state === "green" ? Theme.green
                                                   : modelData.state === "red" ? Theme.red : "#3a3f48"
                Rectangle {
                    anchors.centerIn: parent
                    width: 58; height: 58; radius: 29
                    color: "transparent"
                    border.width: 6
                    border.color: parent.lampColour
                    opacity: modelData.state === "off" ? 0 : 0.35
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 22
                    color: parent.lampColour
                    border.color: Qt.darker(parent.lampColour, 1.5)
                }
                Text {
                    anchors.centerIn: parent
                    text: modelData.glyph
                    color: "#101010"
                    font.pixelSize: 18
                }
            }
        }

        // The needle turns about the pivot at the arc's centre.
        Item {
            id: needle
            objectName: "needle"
            x: face.pivotX - width / 2
            y: face.pivotY - height
            width: 10
            height: face.arcRadius + 8
            visible: root.model ? root.model.needleVisible : true
            transformOrigin: Item.Bottom
            rotation: root.model ? root.model.needleAngle : -45
            Behavior on rotation { SmoothedAnimation { velocity: 240 } }
            // Only the outer part is drawn, over the scale, so that the needle never crosses
            // the note and octave labels inside the arc.
            Rectangle {
                objectName: "needleBlade"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.top: parent.top
                width: 4
                height: (face.arcRadius + 8) - face.arcRadius * 0.7
                radius: 2
                color: Theme.red
            }
        }
        Rectangle {
            x: face.pivotX - 13; y: face.pivotY - 13
            width: 26; height: 26; radius: 13
            color: Theme.panelRaised
            border.color: Theme.border
            border.width: 2
        }

        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            y: face.pivotY - face.arcRadius * 0.62
            spacing: 2
            Text {
                objectName: "noteLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.model ? root.model.noteLabel : ""
                color: Theme.text
                font.pixelSize: 46
                font.bold: true
            }
            Text {
                objectName: "octaveLabel"
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.model ? root.model.octaveLabel : ""
                color: Theme.subtleText
                font.pixelSize: 16
            }
        }

        Text {
            anchors { left: parent.left; top: parent.top; margins: 12 }
            text: root.model ? root.model.instrumentName : ""
            color: Theme.subtleText
            font.pixelSize: 13
        }
        Text {
            objectName: "referenceLabel"
            anchors { right: parent.right; top: parent.top; margins: 12 }
            text: root.model ? "A4 = " + root.model.referenceLabel : ""
            color: Theme.subtleText
            font.pixelSize: 13
        }
    }

    // The readings and the plot.
    Row {
        anchors { left: parent.left; right: parent.right; top: face.bottom; bottom: status.top; margins: 14 }
        spacing: 14

        Rectangle {
            width: parent.width - plot.width - parent.spacing
            height: parent.height
            radius: 14
            color: Theme.panel
            border.color: Theme.border
            Column {
                anchors.centerIn: parent
                spacing: 14
                Text {
                    objectName: "stringLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.model && root.model.stringLabel !== "" ? root.model.stringLabel : "—"
                    color: Theme.heading
                    font.pixelSize: 24
                    font.bold: true
                }
                Text {
                    objectName: "freqLabel"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.model && root.model.freqLabel !== "" ? root.model.freqLabel : "— Hz"
                    color: Theme.text
                    font.pixelSize: 22
                    font.family: "DejaVu Sans Mono"
                }
            }
        }

        Rectangle {
            id: plot
            objectName: "frequencyPlot"
            width: Math.min(parent.height, parent.width * 0.5)
            height: width
            radius: 14
            color: "#07080a"
            border.color: Theme.border

            Canvas {
                id: plotCanvas
                anchors.fill: parent
                anchors.margins: 2
                property var red: root.model ? root.model.redCurve : []
                property var green: root.model ? root.model.greenCurve : []
                onRedChanged: requestPaint()
                onGreenChanged: requestPaint()
                onPaint: {
                    var ctx = getContext("2d")
                    ctx.reset()
                    var w = width, h = height
                    ctx.strokeStyle = "#555b66"
                    ctx.lineWidth = 1
                    ctx.beginPath()
                    ctx.moveTo(0, h / 2); ctx.lineTo(w, h / 2)
                    ctx.moveTo(w / 2, 0); ctx.lineTo(w / 2, h)
                    ctx.stroke()
                    function curve(points, colour) {
                        if (!points || points.length === 0) return
                        ctx.strokeStyle = colour
                        ctx.lineWidth = 2
                        ctx.beginPath()
                        ctx.moveTo(points[0].x * w, points[0].y * h)
                        for (var i = 1; i < points.length; ++i) ctx.lineTo(points[i].x * w, points[i].y * h)
                        ctx.stroke()
                    }
                    curve(red, "#ff4646")
                    curve(green, "#2fe06b")
                }
            }
            MouseArea {
                anchors.fill: parent
                onClicked: if (root.model) root.model.plotTapped()
            }
        }
    }

    // The input's status, taking no room while there is none. The text sits in a box of its
    // height so that its own height stays its wrapped text's (no binding loop).
    Item {
        id: status
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom; margins: 10 }
        height: statusText.text === "" ? 0 : statusText.implicitHeight
        Text {
            id: statusText
            objectName: "inputStatus"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.model ? root.model.inputStatus : ""
            color: Theme.amber
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }
    }
}
