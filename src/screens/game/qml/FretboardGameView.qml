import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Doveded.Fretboard
import "qrc:/components"

// The Fretboard Game under the shared toolbar: the fretboard across the top, the twelve note
// buttons under it, and below them the clock, the counters, the scores and the game's buttons.
// The options open in a popover over the screen.
Rectangle {
    id: root
    // The FretboardGameScreen.
    property var model
    readonly property bool ready: model !== null && model !== undefined && model.ready

    color: Theme.background
    implicitWidth: 1180
    implicitHeight: 720

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        // The neck.
        Rectangle {
            objectName: "gameBoardFrame"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(200, root.height * 0.4)
            Layout.fillHeight: true
            radius: Theme.radius
            color: "#0b0d11"
            border.color: Theme.border
            clip: true

            Loader {
                objectName: "gameBoardLoader"
                anchors.fill: parent
                anchors.margins: 3
                active: root.model !== null && root.model !== undefined
                sourceComponent: Fretboard {
                    objectName: "gameFretboard"
                    board: root.model.fretboard
                }
            }
        }

        Text {
            objectName: "gameStatus"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: root.model ? root.model.statusText : ""
            color: Theme.text
            font.pixelSize: 16
            font.bold: true
        }

        // The twelve note buttons, spaced evenly across the row.
        RowLayout {
            objectName: "noteButtonRow"
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            spacing: 6
            Repeater {
                model: root.model ? root.model.noteButtons : null
                GlowButton {
                    required property int noteIndex
                    required property string noteName
                    required property bool noteEnabled
                    required property string noteGlow
                    objectName: "noteButton_" + noteIndex
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    Layout.minimumWidth: 40
                    text: noteName
                    fontSize: 18
                    enabled: root.ready && noteEnabled
                    glow: noteGlow
                    onClicked: root.model.selectNote(noteIndex)
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 190
            Layout.minimumHeight: 190
            Layout.maximumHeight: 190
            spacing: 12

            Panel {
                objectName: "timePanel"
                title: qsTr("Time")
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 280

                Row {
                    spacing: 6
                    opacity: root.model && root.model.timeDimmed ? 0.4 : 1.0
                    SevenSegmentDisplay {
                        objectName: "timeMinutes"
                        digits: 2
                        digitHeight: 44
                        text: root.model ? root.model.minutesText : ""
                        scheme: root.model ? root.model.timeColour : "blue"
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: ":"
                        color: Theme.segmentOn(root.model ? root.model.timeColour : "blue")
                        font.pixelSize: 40
                        font.bold: true
                    }
                    SevenSegmentDisplay {
                        objectName: "timeSeconds"
                        digits: 2
                        digitHeight: 44
                        text: root.model ? root.model.secondsText : ""
                        scheme: root.model ? root.model.timeColour : "blue"
                    }
                }
                Row {
                    spacing: 8
                    GlowButton {
                        objectName: "subtractTimeButton"
                        width: 48; height: 36
                        text: "−15"
                        fontSize: 13
                        enabled: root.ready && root.model.stopped
                        onClicked: root.model.subtractTime()
                    }
                    GlowButton {
                        objectName: "addTimeButton"
                        width: 48; height: 36
                        text: "+15"
                        fontSize: 13
                        enabled: root.ready && root.model.stopped
                        onClicked: root.model.addTime()
                    }
                    Text {
                        objectName: "timeLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model ? root.model.timeText : ""
                        color: Theme.subtleText
                        font.pixelSize: 15
                        font.family: "DejaVu Sans Mono"
                    }
                }
            }

            Panel {
                objectName: "answersPanel"
                title: qsTr("Right / Wrong")
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 250

                Row {
                    spacing: 10
                    Column {
                        spacing: 6
                        SevenSegmentDisplay {
                            objectName: "correctDisplay"
                            digits: 2
                            digitHeight: 40
                            scheme: "green"
                            text: root.model ? root.model.correctText : ""
                        }
                        Rectangle {
                            objectName: "rightIndicator"
                            property bool lit: root.model ? root.model.rightIndicator : false
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 22; height: 22; radius: 11
                            color: lit ? Theme.green : Theme.segmentOff("green")
                            border.color: Theme.border
                        }
                    }
                    Column {
                        spacing: 6
                        SevenSegmentDisplay {
                            objectName: "wrongDisplay"
                            digits: 2
                            digitHeight: 40
                            scheme: "red"
                            text: root.model ? root.model.wrongText : ""
                        }
                        Rectangle {
                            objectName: "wrongIndicator"
                            property bool lit: root.model ? root.model.wrongIndicator : false
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 22; height: 22; radius: 11
                            color: lit ? Theme.red : Theme.segmentOff("red")
                            border.color: Theme.border
                        }
                    }
                }
            }

            Panel {
                objectName: "scorePanel"
                title: qsTr("Score / Best")
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 260
                spacing: 8

                SevenSegmentDisplay {
                    objectName: "scoreDisplay"
                    digits: 5
                    digitHeight: 34
                    scheme: "blue"
                    text: root.model ? root.model.scoreText : ""
                }
                SevenSegmentDisplay {
                    objectName: "bestScoreDisplay"
                    digits: 5
                    digitHeight: 34
                    scheme: "green"
                    text: root.model ? root.model.bestScoreText : ""
                }
            }

            Panel {
                objectName: "gameControls"
                title: qsTr("Game")
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 260

                GridLayout {
                    width: parent.width
                    columns: 2
                    rowSpacing: 10
                    columnSpacing: 10
                    GlowButton {
                        objectName: "startButton"
                        Layout.fillWidth: true
                        text: !root.model || root.model.stopped ? qsTr("▶ Start")
                              : root.model.running ? qsTr("❚❚ Pause") : qsTr("▶ Resume")
                        fontSize: 14
                        enabled: root.ready
                        glow: root.model ? root.model.startGlow : ""
                        onClicked: root.model.start()
                    }
                    GlowButton {
                        objectName: "resetButton"
                        Layout.fillWidth: true
                        text: qsTr("■ Stop")
                        fontSize: 14
                        enabled: root.ready
                        onClicked: root.model.resetGame()
                    }
                    GlowButton {
                        objectName: "peekButton"
                        Layout.fillWidth: true
                        text: qsTr("Peek")
                        fontSize: 14
                        enabled: root.ready && !root.model.stopped
                        // Held down, the notes show; let go, the game goes on.
                        MouseArea {
                            anchors.fill: parent
                            enabled: parent.enabled
                            onPressed: root.model.peekPressed()
                            onReleased: root.model.peekReleased()
                            onCanceled: root.model.peekReleased()
                        }
                    }
                    GlowButton {
                        objectName: "optionsButton"
                        Layout.fillWidth: true
                        text: qsTr("Options")
                        fontSize: 14
                        enabled: root.ready && root.model.optionsEnabled
                        highlighted: root.model ? root.model.optionsShowing : false
                        onClicked: root.model.toggleOptions()
                    }
                }
            }
        }
    }

    GameOptionsPopover {
        id: optionsPopover
        objectName: "gameOptionsPopover"
        model: root.model
    }
    Connections {
        target: root.model
        function onScreenChanged() {
            if (!root.model) return
            if (root.model.optionsShowing && !optionsPopover.opened) optionsPopover.open()
            else if (!root.model.optionsShowing && optionsPopover.opened) optionsPopover.close()
        }
    }
}
