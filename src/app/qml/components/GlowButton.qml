import QtQuick

// A raised button that glows in the colour of its state ("green", "red", "amber", "blue" or
// none). A long press reports held() and then holdEnded() instead of clicked().
Item {
    id: root
    property string text: ""
    property string glow: ""
    property bool highlighted: false
    property int fontSize: 15
    property real radius: 10
    readonly property bool pressed: area.pressed
    readonly property bool holding: area.holding
    signal clicked()
    signal held()
    signal holdEnded()

    // Room beside the text, and the narrowest the button gets.
    // The button Enter presses in its popover (its OK).
    property bool isDefault: false
    property real padding: 30
    property real minimumWidth: 72
    implicitWidth: Math.max(minimumWidth, label.implicitWidth + padding)
    implicitHeight: 42
    opacity: enabled ? 1.0 : 0.4

    readonly property color glowColour: Theme.glowColour(glow)
    readonly property bool lit: glow !== "" || highlighted

    // The glow: soft rings of the state's colour around the face.
    Repeater {
        model: 3
        Rectangle {
            anchors.fill: face
            anchors.margins: -(index + 1) * 2
            radius: face.radius + (index + 1) * 2
            color: "transparent"
            border.width: 2
            border.color: root.highlighted ? Theme.blue : root.glowColour
            opacity: root.lit ? 0.45 - index * 0.13 : 0
            Behavior on opacity { NumberAnimation { duration: 120 } }
        }
    }

    Rectangle {
        id: face
        anchors.fill: parent
        radius: root.radius
        border.width: 1
        border.color: root.lit ? (root.highlighted ? Theme.blue : root.glowColour) : Theme.border
        gradient: Gradient {
            GradientStop {
                position: 0.0
                color: area.pressed ? Theme.panel : Qt.lighter(Theme.panelRaised, Theme.dark ? 1.35 : 1.02)
            }
            GradientStop {
                position: 1.0
                color: area.pressed ? Theme.panelRaised : Theme.panel
            }
        }
    }

    Text {
        id: label
        anchors.centerIn: parent
        text: root.text
        color: root.lit ? Qt.lighter(root.highlighted ? Theme.blue : root.glowColour, 1.25) : Theme.text
        font.pixelSize: root.fontSize
        font.bold: true
        font.family: Theme.fontFamily
    }

    MouseArea {
        id: area
        property bool holding: false
        anchors.fill: parent
        enabled: root.enabled
        onClicked: root.clicked()
        onPressAndHold: {
            holding = true
            root.held()
        }
        onReleased: if (holding) { holding = false; root.holdEnded() }
        onCanceled: if (holding) { holding = false; root.holdEnded() }
    }
}
