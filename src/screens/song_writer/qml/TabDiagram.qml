import QtQuick

// One note on its string, drawn like a line of tablature in white: a line per string (thicker
// towards the low strings), two fret lines inside the edges, the nut when the note is at the
// first fret or open, the fret number above the note's string and a dot on it.
Canvas {
    id: root
    property int string: 0
    property int fret: 0
    property int strings: 6
    property color dotColour: "#3fd0ff"

    implicitWidth: 110
    implicitHeight: 90
    onStringChanged: requestPaint()
    onFretChanged: requestPaint()
    onStringsChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        const n = Math.max(1, strings)
        const top = 10
        const gap = n > 1 ? Math.floor((height - 16) / (n - 1)) : 0
        ctx.strokeStyle = "white"
        // String index 0 (the lowest) is the bottom line.
        for (let s = 0; s < n; ++s) {
            const y = top + (n - 1 - s) * gap
            ctx.lineWidth = 0.5 + 0.5 * s
            ctx.beginPath(); ctx.moveTo(0, y); ctx.lineTo(width, y); ctx.stroke()
        }
        ctx.lineWidth = 1
        for (const x of [15, width - 15]) {
            ctx.beginPath(); ctx.moveTo(x, top); ctx.lineTo(x, top + (n - 1) * gap); ctx.stroke()
        }
        if (fret === 0 || fret === 1) {
            ctx.lineWidth = 7
            ctx.beginPath(); ctx.moveTo(11, top); ctx.lineTo(11, top + (n - 1) * gap); ctx.stroke()
        }
        const y = top + (n - 1 - Math.min(Math.max(string, 0), n - 1)) * gap
        const x = fret === 0 ? 6 : width / 2
        ctx.fillStyle = "white"
        ctx.font = "20px 'DejaVu Sans'"
        ctx.textAlign = "center"
        ctx.fillText(String(fret), x, Math.max(18, y - 6))
        ctx.fillStyle = dotColour
        ctx.beginPath(); ctx.arc(x, y, 3, 0, 2 * Math.PI); ctx.fill()
    }
}
