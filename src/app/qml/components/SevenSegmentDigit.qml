import QtQuick

// One seven-segment digit: 0-9, "-" and space.
Item {
    id: root
    property string character: " "
    property color onColour: Theme.segmentOn("red")
    property color offColour: Theme.segmentOff("red")

    implicitWidth: 30
    implicitHeight: 52

    readonly property var segmentsFor: ({
        "0": "abcdef", "1": "bc", "2": "abdeg", "3": "abcdg", "4": "bcfg", "5": "acdfg",
        "6": "acdefg", "7": "abc", "8": "abcdefg", "9": "abcdfg", "-": "g", " ": ""
    })
    readonly property string lit: segmentsFor[character] !== undefined ? segmentsFor[character] : ""
    readonly property real t: Math.max(2, width * 0.17)
    readonly property real half: height / 2

    // name, x, y, width, height
    readonly property var geometry: [
        ["a", t * 0.7, 0, width - t * 1.4, t],
        ["b", width - t, t * 0.7, t, half - t],
        ["c", width - t, half + t * 0.3, t, half - t],
        ["d", t * 0.7, height - t, width - t * 1.4, t],
        ["e", 0, half + t * 0.3, t, half - t],
        ["f", 0, t * 0.7, t, half - t],
        ["g", t * 0.7, half - t / 2, width - t * 1.4, t]
    ]

    Repeater {
        model: root.geometry
        Rectangle {
            readonly property bool on: root.lit.indexOf(modelData[0]) >= 0
            x: modelData[1]
            y: modelData[2]
            width: modelData[3]
            height: modelData[4]
            radius: Math.min(width, height) / 2
            color: on ? root.onColour : root.offColour
        }
    }
}
