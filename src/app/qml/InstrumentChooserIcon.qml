import QtQuick
import "components"

// An instrument's icon, drawn: the catalogue names an icon ("electricGuitarIcon", "banjoIcon",
// "pianoIcon" …) and this draws that kind of instrument lying with its neck to the right.
Item {
    id: root
    property string icon: ""
    implicitWidth: 240
    implicitHeight: 96

    readonly property string kind: {
        var i = icon.toLowerCase()
        if (i.indexOf("piano") >= 0) return "piano"
        if (i.indexOf("banjo") >= 0) return "banjo"
        if (i.indexOf("mandolin") >= 0 || i.indexOf("bouzouki") >= 0) return "teardrop"
        if (i.indexOf("balalaika") >= 0) return "triangle"
        if (i.indexOf("electric") >= 0) return "electric"
        if (i.indexOf("bass") >= 0) return "bass"
        if (i.indexOf("ukulele") >= 0 || i.indexOf("cavaquinho") >= 0) return "small"
        return "guitar"
    }
    readonly property color bodyColour: {
        var i = icon.toLowerCase()
        if (i.indexOf("electric") >= 0) return "#d8322b"
        if (i.indexOf("bass") >= 0) return "#2f6fd0"
        if (i.indexOf("classical") >= 0) return "#e2a95a"
        if (i.indexOf("bouzouki") >= 0) return "#9b5a2a"
        return "#c9823a"
    }

    onKindChanged: canvas.requestPaint()
    onBodyColourChanged: canvas.requestPaint()

    Canvas {
        id: canvas
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: {
            var ctx = getContext("2d")
            ctx.reset()
            var w = width, h = height, cy = h / 2
            var body = root.bodyColour
            function fillBody(path) {
                var g = ctx.createLinearGradient(0, 0, 0, h)
                g.addColorStop(0, Qt.lighter(body, 1.35))
                g.addColorStop(1, Qt.darker(body, 1.5))
                // Outline first, then the fill over it, so that only the outer edge of
                // overlapping shapes shows.
                ctx.lineWidth = 4
                ctx.strokeStyle = Qt.darker(body, 2.2)
                path()
                ctx.stroke()
                ctx.fillStyle = g
                path()
                ctx.fill()
            }
            function neck(x0, x1, thickness) {
                ctx.fillStyle = "#5a3a1e"
                ctx.fillRect(x0, cy - thickness / 2, x1 - x0, thickness)
                ctx.strokeStyle = "#c9ccd2"
                ctx.lineWidth = 1
                for (var f = 1; f < 9; ++f) {
                    var fx = x0 + (x1 - x0) * (1 - Math.pow(0.84, f))
                    ctx.beginPath(); ctx.moveTo(fx, cy - thickness / 2); ctx.lineTo(fx, cy + thickness / 2); ctx.stroke()
                }
                // Headstock with its tuning pegs.
                ctx.fillStyle = "#3b2612"
                ctx.fillRect(x1, cy - thickness * 0.9, w * 0.09, thickness * 1.8)
                ctx.fillStyle = "#e9e3d3"
                for (var p = 0; p < 3; ++p) {
                    ctx.beginPath(); ctx.arc(x1 + w * 0.02 + p * w * 0.025, cy - thickness * 1.05, 2.4, 0, 2 * Math.PI); ctx.fill()
                    ctx.beginPath(); ctx.arc(x1 + w * 0.02 + p * w * 0.025, cy + thickness * 1.05, 2.4, 0, 2 * Math.PI); ctx.fill()
                }
            }
            function strings(x0, x1, spread) {
                ctx.strokeStyle = "rgba(245,245,245,0.85)"
                ctx.lineWidth = 0.8
                for (var s = -1; s <= 1; s += 0.5) {
                    ctx.beginPath(); ctx.moveTo(x0, cy + s * spread); ctx.lineTo(x1, cy + s * spread); ctx.stroke()
                }
            }
            function hole(x, r) {
                ctx.fillStyle = "#1a0f06"
                ctx.beginPath(); ctx.arc(x, cy, r, 0, 2 * Math.PI); ctx.fill()
            }

            if (root.kind === "piano") {
                var keys = 14, kw = (w - 8) / keys, top = h * 0.12, kh = h * 0.76
                ctx.fillStyle = "#16181d"
                ctx.fillRect(0, top - 8, w, kh + 14)
                for (var k = 0; k < keys; ++k) {
                    ctx.fillStyle = "#f4f4f0"
                    ctx.fillRect(4 + k * kw + 1, top, kw - 2, kh)
                }
                var black = [1, 1, 0, 1, 1, 1, 0]
                for (var b = 0; b < keys - 1; ++b) {
                    if (!black[b % 7]) continue
                    ctx.fillStyle = "#0c0d10"
                    ctx.fillRect(4 + (b + 1) * kw - kw * 0.3, top, kw * 0.6, kh * 0.6)
                }
                return
            }
            var neckStart, neckEnd = w * 0.88, thickness = h * 0.12
            if (root.kind === "banjo") {
                var r = h * 0.42
                fillBody(function() { ctx.beginPath(); ctx.arc(r + 4, cy, r, 0, 2 * Math.PI) })
                ctx.fillStyle = "#f1ede2"
                ctx.beginPath(); ctx.arc(r + 4, cy, r * 0.8, 0, 2 * Math.PI); ctx.fill()
                neckStart = 2 * r
            } else if (root.kind === "teardrop") {
                fillBody(function() {
                    ctx.beginPath()
                    ctx.moveTo(w * 0.42, cy)
                    ctx.bezierCurveTo(w * 0.30, cy - h * 0.5, 0, cy - h * 0.5, 4, cy)
                    ctx.bezierCurveTo(0, cy + h * 0.5, w * 0.30, cy + h * 0.5, w * 0.42, cy)
                })
                hole(w * 0.2, h * 0.11)
                neckStart = w * 0.40
            } else if (root.kind === "triangle") {
                fillBody(function() {
                    ctx.beginPath()
                    ctx.moveTo(4, cy - h * 0.45); ctx.lineTo(4, cy + h * 0.45); ctx.lineTo(w * 0.42, cy); ctx.closePath()
                })
                hole(w * 0.14, h * 0.09)
                neckStart = w * 0.40
            } else {
                var scale = root.kind === "small" ? 0.72 : 1.0
                var lower = h * 0.46 * scale, upper = h * 0.36 * scale
                fillBody(function() {
                    ctx.beginPath()
                    ctx.arc(lower + 4, cy, lower, 0, 2 * Math.PI)
                    ctx.moveTo(lower * 2 + upper * 0.9, cy)
                    ctx.arc(lower * 1.75 + 4, cy, upper, 0, 2 * Math.PI)
                })
                if (root.kind === "electric" || root.kind === "bass") {
                    ctx.fillStyle = "#f2f2f2"
                    ctx.fillRect(lower * 0.7, cy - h * 0.16, h * 0.08, h * 0.32)
                    ctx.fillRect(lower * 1.15, cy - h * 0.16, h * 0.08, h * 0.32)
                    ctx.fillStyle = "#111"
                    ctx.fillRect(lower * 0.35, cy - h * 0.12, h * 0.05, h * 0.24)
                } else {
                    hole(lower * 1.6 + 4, upper * 0.45)
                }
                neckStart = lower * 1.75 + upper * 0.6
                if (root.kind === "bass") thickness = h * 0.10
            }
            neck(neckStart, neckEnd, thickness)
            strings(h * 0.1, neckEnd, thickness * 0.35)
        }
    }
}
