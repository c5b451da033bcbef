import QtQuick
import "components"

// A swatch of fretboard wood with its grain and an inlay dot, coloured after the material.
Rectangle {
    id: root
    property string material: ""
    implicitWidth: 180
    implicitHeight: 56
    radius: 8
    border.color: Theme.border

    readonly property color wood: {
        var m = material.toLowerCase()
        if (m.indexOf("maple") >= 0) return "#e7c98c"
        if (m.indexOf("ebony") >= 0) return "#241b17"
        if (m.indexOf("walnut") >= 0) return "#6b4a30"
        if (m.indexOf("rose") >= 0) return "#5b2d20"
        return "#8a6440"
    }
    gradient: Gradient {
        GradientStop { position: 0; color: Qt.lighter(root.wood, 1.2) }
        GradientStop { position: 1; color: Qt.darker(root.wood, 1.25) }
    }
    onWoodChanged: grain.requestPaint()

    Canvas {
        id: grain
        anchors.fill: parent
        anchors.margins: 2
        onWidthChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = Qt.darker(root.wood, 1.5)
            ctx.globalAlpha = 0.45
            ctx.lineWidth = 1
            for (var i = 0; i < 7; ++i) {
                var y = height * (i + 0.5) / 7
                ctx.beginPath()
                ctx.moveTo(0, y)
                ctx.bezierCurveTo(width * 0.3, y - 3 + i % 3, width * 0.6, y + 4 - i % 2, width, y)
                ctx.stroke()
            }
            ctx.globalAlpha = 1
            ctx.fillStyle = "#f3efe6"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, 5, 0, 2 * Math.PI)
            ctx.fill()
        }
    }
}
