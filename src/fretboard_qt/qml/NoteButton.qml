import QtQuick

// One marked position: a round chip in its look's colour with the note's title, or the cross
// of a string that plays nothing.
Item {
    id: chip

    property string label
    property string style: "default"
    property bool crossed: false
    property var tint
    property bool lightWood: true

    readonly property color fill: tint !== undefined && tint !== null ? tint
                                  : style === "root" ? "#d63a2f"
                                  : style === "selected" ? "#1f7ae0"
                                  : style === "alternate" ? "#2ea05a"
                                  : lightWood ? "#3b2a1e" : "#f3ecdc"
    readonly property bool marked: style !== "default" && style !== "clear"
                                   || (tint !== undefined && tint !== null)
    readonly property color ink: marked ? "white" : lightWood ? "#f7efe0" : "#2b1d14"

    // The chip's shadow on the wood.
    Rectangle {
        visible: !chip.crossed && chip.style !== "clear"
        x: 1; y: 2
        width: chip.width; height: chip.height
        radius: width / 2
        color: "#000000"
        opacity: 0.28
    }

    Rectangle {
        id: face
        visible: !chip.crossed && (chip.style !== "clear" || chip.label.length > 0)
        anchors.fill: parent
        radius: width / 2
        color: chip.style === "clear" ? "transparent" : chip.fill
        opacity: chip.marked ? 1.0 : 0.86
        border.width: chip.marked ? Math.max(1, chip.width * 0.06) : 1
        border.color: chip.marked ? Qt.lighter(chip.fill, 1.45) : Qt.rgba(0, 0, 0, 0.25)
        gradient: chip.style === "clear" ? null : shine
        Gradient {
            id: shine
            GradientStop { position: 0.0; color: Qt.lighter(chip.fill, 1.25) }
            GradientStop { position: 0.55; color: chip.fill }
            GradientStop { position: 1.0; color: Qt.darker(chip.fill, 1.2) }
        }
    }

    Text {
        visible: face.visible && chip.label.length > 0
        anchors.centerIn: parent
        text: chip.label
        color: chip.style === "clear" ? (chip.lightWood ? "#2b1d14" : "#f3ecdc") : chip.ink
        font.pixelSize: Math.max(7, chip.height * (chip.label.length > 2 ? 0.36 : 0.46))
        // No bold face on the system draws the double sharp and double flat signs; such a
        // name is written in the regular face rather than with a box.
        font.bold: chip.label.indexOf("𝄪") < 0 && chip.label.indexOf("𝄫") < 0
    }

    // Not played: a ring with a cross, on the string's open position.
    Rectangle {
        visible: chip.crossed
        anchors.centerIn: parent
        width: chip.width * 0.8; height: width
        radius: width / 2
        color: Qt.rgba(0, 0, 0, 0.35)
        border.color: "#e25b4f"
        border.width: Math.max(1.5, width * 0.09)
        Text {
            anchors.centerIn: parent
            text: "\u00d7"
            color: "#ffd9d4"
            font.pixelSize: parent.height * 0.8
            font.bold: true
        }
    }
}
