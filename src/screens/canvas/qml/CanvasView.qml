import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Doveded.Fretboard
import "qrc:/components"

// The canvas under the shared toolbar: the fretboard across the top, where touches paint and
// the animations draw exactly what the light-up guitar shows, and below it the five groups:
// the game of life, the waves, text for the guitar, the root flash and the controls.
Rectangle {
    id: root
    // The CanvasScreen.
    property var model
    readonly property bool ready: model !== null && model !== undefined && model.ready
    readonly property bool piano: model ? model.pianoMode : false

    color: Theme.background
    implicitWidth: 1180
    implicitHeight: 720

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        // The neck, or the keyboard.
        Rectangle {
            objectName: "canvasBoardFrame"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(200, root.height * 0.4)
            Layout.fillHeight: true
            radius: Theme.radius
            color: "#0b0d11"
            border.color: Theme.border
            clip: true

            Loader {
                objectName: "canvasBoardLoader"
                anchors.fill: parent
                anchors.margins: 3
                active: root.model !== null && root.model !== undefined
                sourceComponent: root.piano ? keyboardItem : neckItem
            }
            // The whole neck in sight, as the guitar shows all its frets at once: the board
            // is drawn no taller than lets every fret fit across.
            Component {
                id: neckItem
                Item {
                    Fretboard {
                        id: neck
                        objectName: "canvasFretboard"
                        readonly property real wholeNeckHeight: board && board.boardWidth > 0
                            ? parent.width * board.boardHeight / board.boardWidth + numberStripHeight
                            : parent.height
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        height: Math.min(parent.height, wholeNeckHeight)
                        board: root.model.fretboard
                    }
                }
            }
            Component {
                id: keyboardItem
                PianoKeyboard {
                    objectName: "canvasKeyboard"
                    board: root.model.fretboard
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 230
            Layout.minimumHeight: 230
            Layout.maximumHeight: 230
            spacing: 12

            Panel {
                objectName: "lifePanel"
                title: root.model ? root.model.lifeTitle : ""
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 220
                Layout.minimumWidth: 160

                GlowButton {
                    objectName: "lifeButton"
                    width: parent.width
                    text: qsTr("Life")
                    enabled: root.ready
                    glow: root.model && root.model.lifeRunning ? "green" : ""
                    onClicked: root.model.life()
                }
                SpeedSlider {
                    objectName: "lifeSpeed"
                    width: parent.width
                    enabled: root.ready
                    from: root.model ? root.model.minSpeed : 1
                    to: root.model ? root.model.maxSpeed : 20
                    value: root.model ? root.model.lifeSpeed : 5
                    reading: root.model ? root.model.lifeSpeedText : ""
                    onMoved: speed => root.model.setLifeSpeed(speed)
                }
            }

            Panel {
                objectName: "wavePanel"
                title: root.model ? root.model.waveTitle : ""
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 240
                Layout.minimumWidth: 180

                RowLayout {
                    width: parent.width
                    spacing: 8
                    GlowButton {
                        objectName: "waveButton"
                        Layout.fillWidth: true
                        text: qsTr("Wave")
                        enabled: root.ready
                        glow: root.model && root.model.waveRunning ? "green" : ""
                        onClicked: root.model.wave()
                    }
                    GlowButton {
                        objectName: "inverseWaveButton"
                        Layout.fillWidth: true
                        text: qsTr("Inverse")
                        enabled: root.ready
                        glow: root.model && root.model.inverseWaveRunning ? "green" : ""
                        onClicked: root.model.inverseWave()
                    }
                }
                SpeedSlider {
                    objectName: "waveSpeed"
                    width: parent.width
                    enabled: root.ready
                    from: root.model ? root.model.minSpeed : 1
                    to: root.model ? root.model.maxSpeed : 20
                    value: root.model ? root.model.waveSpeed : 5
                    reading: root.model ? root.model.waveSpeedText : ""
                    onMoved: speed => root.model.setWaveSpeed(speed)
                }
            }

            Panel {
                objectName: "textPanel"
                title: root.model ? root.model.textTitle : ""
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 300
                Layout.minimumWidth: 220

                TextField {
                    id: textField
                    objectName: "canvasText"
                    width: parent.width
                    enabled: root.ready
                    text: root.model ? root.model.text : ""
                    placeholderText: qsTr("Text for the guitar")
                    placeholderTextColor: Theme.subtleText
                    color: Theme.text
                    font.pixelSize: 16
                    onTextEdited: root.model.text = text
                    onAccepted: root.model.sendText()
                    background: Rectangle {
                        radius: 6
                        color: Theme.panelRaised
                        border.color: textField.activeFocus ? Theme.heading : Theme.border
                    }
                }
                RowLayout {
                    width: parent.width
                    spacing: 8
                    GlowButton {
                        objectName: "sendTextButton"
                        Layout.fillWidth: true
                        text: qsTr("Send")
                        enabled: root.ready
                        onClicked: root.model.sendText()
                    }
                    GlowButton {
                        objectName: "scrollTextButton"
                        Layout.fillWidth: true
                        text: qsTr("Scroll")
                        enabled: root.ready
                        glow: root.model && root.model.textScrolling ? "green" : ""
                        onClicked: root.model.scrollText()
                    }
                }
                SpeedSlider {
                    objectName: "scrollSpeed"
                    width: parent.width
                    enabled: root.ready
                    from: root.model ? root.model.minSpeed : 1
                    to: root.model ? root.model.maxSpeed : 20
                    value: root.model ? root.model.scrollSpeed : 5
                    reading: root.model ? root.model.scrollSpeedText : ""
                    onMoved: speed => root.model.setScrollSpeed(speed)
                }
            }

            ColumnLayout {
                Layout.fillHeight: true
                Layout.preferredWidth: 200
                Layout.minimumWidth: 150
                Layout.maximumWidth: 240
                spacing: 12

                Panel {
                    objectName: "flashPanel"
                    title: root.model ? root.model.flashTitle : ""
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    GlowButton {
                        objectName: "flashButton"
                        width: parent.width
                        text: qsTr("Flash")
                        enabled: root.ready
                        glow: root.model && root.model.flashOn ? "red" : ""
                        onClicked: root.model.flash()
                    }
                }
                Panel {
                    objectName: "controlPanel"
                    title: root.model ? root.model.controlTitle : ""
                    Layout.fillWidth: true
                    Layout.fillHeight: true

                    RowLayout {
                        width: parent.width
                        spacing: 8
                        GlowButton {
                            objectName: "stopButton"
                            Layout.fillWidth: true
                            text: qsTr("Stop")
                            enabled: root.ready
                            onClicked: root.model.stop()
                        }
                        GlowButton {
                            objectName: "refreshButton"
                            Layout.fillWidth: true
                            text: qsTr("Refresh")
                            enabled: root.ready
                            onClicked: root.model.refresh()
                        }
                    }
                }
            }
        }
    }
}
