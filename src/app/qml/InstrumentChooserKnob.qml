import QtQuick
import "components"

// A rotary knob for an amount from 0 to 1: drag up or down (or use the wheel) to turn it, or
// step it with its minus and plus buttons. The arc glows amber as far as it is turned.
Item {
    id: root
    property string text: ""
    property real value: 0
    property real step: 0.05
    signal moved(real value)

    implicitWidth: 130
    implicitHeight: 160

    function set(v) {
        var c = Math.max(0, Math.min(1, Math.round(v * 100) / 100))
        if (c !== value) moved(c)
    }

    onValueChanged: dial.requestPaint()
    onEnabledChanged: dial.requestPaint()

    Text {
        id: caption
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.text
        color: Theme.subtleText
        font.pixelSize: 12
        font.bold: true
        font.letterSpacing: 1.5
    }

    Canvas {
        id: dial
        objectName: root.objectName !== "" ? root.objectName + "Dial" : ""
        anchors { horizontalCenter: parent.horizontalCenter; top: caption.bottom; topMargin: 6 }
        width: 96; height: 96
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var cx = width / 2, cy = height / 2, r = width / 2 - 8
            var start = 0.75 * Math.PI, sweep = 1.5 * Math.PI
            ctx.lineCap = "round"
            ctx.lineWidth = 6
            ctx.strokeStyle = Theme.border
            ctx.beginPath(); ctx.arc(cx, cy, r, start, start + sweep, false); ctx.stroke()
            if (root.value > 0) {
                ctx.strokeStyle = Theme.amber
                ctx.shadowColor = Theme.amber
                ctx.shadowBlur = 10
                ctx.beginPath(); ctx.arc(cx, cy, r, start, start + sweep * root.value, false); ctx.stroke()
                ctx.shadowBlur = 0
            }
            var g = ctx.createRadialGradient(cx - 8, cy - 10, 4, cx, cy, r - 10)
            g.addColorStop(0, "#5b6272")
            g.addColorStop(1, "#1a1d24")
            ctx.fillStyle = g
            ctx.beginPath(); ctx.arc(cx, cy, r - 12, 0, 2 * Math.PI); ctx.fill()
            var a = start + sweep * root.value
            ctx.strokeStyle = "#f5f5f5"
            ctx.lineWidth = 3
            ctx.beginPath()
            ctx.moveTo(cx + (r - 26) * Math.cos(a), cy + (r - 26) * Math.sin(a))
            ctx.lineTo(cx + (r - 15) * Math.cos(a), cy + (r - 15) * Math.sin(a))
            ctx.stroke()
        }
        MouseArea {
            anchors.fill: parent
            enabled: root.enabled
            property real startY: 0
            property real startValue: 0
            onPressed: function(mouse) { startY = mouse.y; startValue = root.value }
            onPositionChanged: function(mouse) { root.set(startValue + (startY - mouse.y) / 150) }
            onWheel: function(wheel) { root.set(root.value + (wheel.angleDelta.y > 0 ? root.step : -root.step)) }
        }
        Text {
            anchors.centerIn: parent
            text: Math.round(root.value * 100) + "%"
            color: Theme.text
            font.pixelSize: 15
            font.bold: true
        }
    }

    Row {
        anchors { horizontalCenter: parent.horizontalCenter; top: dial.bottom; topMargin: 6 }
        spacing: 10
        GlowButton {
            objectName: root.objectName !== "" ? root.objectName + "Minus" : ""
            width: 44; height: 34
            text: "−"
            enabled: root.value > 0
            onClicked: root.set(root.value - root.step)
        }
        GlowButton {
            objectName: root.objectName !== "" ? root.objectName + "Plus" : ""
            width: 44; height: 34
            text: "+"
            enabled: root.value < 1
            onClicked: root.set(root.value + root.step)
        }
    }
}
