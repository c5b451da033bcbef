import QtQuick
import QtQuick.Controls.Basic
import "components"

// The toolbar every feature screen shares: the instrument and its tuning, capo, fingering and
// note display, the octave, and the tools that open as popovers over the screen. Each button
// glows while its popover shows or its mode is on; the model is the ScreenBase.
Rectangle {
    id: root
    property var model
    readonly property bool ready: model !== null && model !== undefined && model.active

    // One row of fixed height, scrolled sideways when the window is narrow, so that the screen
    // below never changes size with the buttons' texts.
    implicitHeight: 50
    color: Theme.backgroundTop
    border.color: Theme.border

    component BarButton: GlowButton {
        height: 36
        fontSize: 13
        radius: 8
        padding: 20
        minimumWidth: 40
        enabled: root.ready
    }
    // More buttons than room: each end keeps room for its arrow, so that no button lies under it.
    readonly property bool overflowing: bar.width > width - 16

    Flickable {
        id: flick
        objectName: "toolbarFlickable"
        anchors.fill: parent
        anchors.leftMargin: root.overflowing ? 32 : 8
        anchors.rightMargin: root.overflowing ? 32 : 8
        contentWidth: bar.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        interactive: contentWidth > width
        clip: true

        Row {
            id: bar
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            // Shown only while nothing can be heard; a press looks for the output again.
            BarButton {
                objectName: "toolbarSoundOff"
                visible: app.soundOff
                text: qsTr("Sound off")
                glow: "red"
                enabled: true
                onClicked: {
                    app.retrySound()
                    soundProblemTip.open()
                }
            }
            BarButton {
                objectName: "toolbarInstrument"
                width: Math.max(140, implicitWidth)
                text: root.ready ? root.model.instrumentName : ""
                enabled: root.ready && !root.model.instrumentLocked
                highlighted: root.ready && root.model.instrumentHighlighted
                onClicked: root.model.showInstrumentChooser(1)
            }
            BarButton {
                objectName: "toolbarTuning"
                text: qsTr("Tuning")
                enabled: root.ready && !root.model.pianoMode && !root.model.instrumentLocked
                highlighted: root.ready && root.model.tuningHighlighted
                onClicked: root.model.togglePopover("StringTuner")
            }
            BarButton {
                objectName: "toolbarCapo"
                text: qsTr("Capo")
                enabled: root.ready && !root.model.pianoMode && !root.model.instrumentLocked
                highlighted: root.ready && root.model.capoHighlighted
                onClicked: root.model.toggleCapo()
            }
            BarButton {
                objectName: "toolbarFingering"
                text: qsTr("Fingers")
                highlighted: root.ready && root.model.fingeringHighlighted
                onClicked: root.model.toggleChordFingering()
            }
            BarButton {
                objectName: "toolbarNotes"
                text: qsTr("Notes")
                glow: root.ready ? root.model.notesGlow : ""
                onClicked: root.model.switchShowNotesMode()
            }
            Row {
                spacing: 4
                BarButton {
                    objectName: "toolbarOctaveDown"
                    width: 40
                    text: "−"
                    onClicked: root.model.stepOctave(-1)
                }
                Text {
                    height: 36
                    verticalAlignment: Text.AlignVCenter
                    text: qsTr("Octave")
                    color: Theme.subtleText
                    font.pixelSize: 12
                }
                Text {
                    objectName: "toolbarOctave"
                    width: 30
                    height: 36
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    // The screen leaves the text empty at the instrument's own octave.
                    text: !root.ready ? "" : root.model.octaveText !== "" ? root.model.octaveText : "0"
                    color: Theme.heading
                    font.pixelSize: 15
                    font.bold: true
                }
                BarButton {
                    objectName: "toolbarOctaveUp"
                    width: 40
                    text: "+"
                    onClicked: root.model.stepOctave(1)
                }
            }
            BarButton {
                objectName: "toolbarKey"
                visible: app.choosers !== null
                text: qsTr("Key")
                onClicked: app.choosers.openKeyChooser()
            }
            BarButton {
                objectName: "toolbarTuner"
                text: qsTr("Tuner")
                highlighted: root.ready && root.model.tunerHighlighted
                onClicked: root.model.togglePopover("Tuner")
            }
            BarButton {
                objectName: "toolbarMetronome"
                text: qsTr("Metronome")
                highlighted: root.ready && root.model.metronomeHighlighted
                onClicked: root.model.togglePopover("Metronome")
            }
            BarButton {
                objectName: "toolbarInstrumentList"
                text: qsTr("Instruments")
                highlighted: root.ready && root.model.instrumentListHighlighted
                onClicked: root.model.togglePopover("InstrumentList")
            }
            BarButton {
                objectName: "toolbarScaleTable"
                text: qsTr("Scales")
                highlighted: root.ready && root.model.scaleTableHighlighted
                onClicked: root.model.togglePopover("ScaleTable")
            }
            BarButton {
                objectName: "toolbarFretlight"
                text: qsTr("Fretlight")
                highlighted: root.ready && root.model.fretlightHighlighted
                onClicked: root.model.togglePopover("FretlightConfig")
            }
            BarButton {
                objectName: "toolbarSettings"
                text: "⚙"
                width: 40
                highlighted: root.ready && root.model.settingsHighlighted
                onClicked: root.model.togglePopover("Settings")
            }
            BarButton {
                objectName: "toolbarHelp"
                text: "?"
                width: 40
                highlighted: root.ready && root.model.showingHelp
                onClicked: root.model.togglePopover("Help")
            }
        }
    }

    // When the buttons do not fit, an arrow at each end that has more shows that the bar
    // scrolls, and moves it on a click; the mouse wheel scrolls it too.
    WheelHandler {
        enabled: flick.interactive
        acceptedDevices: PointerDevice.Mouse | PointerDevice.TouchPad
        onWheel: (event) => {
            const delta = event.angleDelta.x !== 0 ? event.angleDelta.x : event.angleDelta.y
            flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width,
                                                  flick.contentX - delta))
        }
    }
    component ScrollCue: Rectangle {
        id: cue
        property int direction: 1
        width: 30
        anchors { top: parent.top; bottom: parent.bottom; margins: 1 }
        gradient: Gradient {
            orientation: Gradient.Horizontal
            GradientStop { position: 0; color: cue.direction > 0 ? "transparent" : Theme.backgroundTop }
            GradientStop { position: 0.55; color: Theme.backgroundTop }
            GradientStop { position: 1; color: cue.direction > 0 ? Theme.backgroundTop : "transparent" }
        }
        Text {
            anchors.centerIn: parent
            text: cue.direction > 0 ? "›" : "‹"
            color: Theme.heading
            font.pixelSize: 26
            font.bold: true
        }
        MouseArea {
            anchors.fill: parent
            onClicked: flick.contentX = Math.max(0, Math.min(flick.contentWidth - flick.width,
                                                             flick.contentX + cue.direction * flick.width * 0.6))
        }
    }
    ScrollCue {
        objectName: "toolbarMoreLeft"
        direction: -1
        anchors.left: parent.left
        visible: flick.interactive && flick.contentX > 1
    }
    ScrollCue {
        objectName: "toolbarMoreRight"
        direction: 1
        anchors.right: parent.right
        visible: flick.interactive && flick.contentX < flick.contentWidth - flick.width - 1
    }

    // Why there is no sound, shown under the bar for a few seconds after the button is pressed
    // (a popup, so that the screen below does not cover it).
    Popup {
        id: soundProblemTip
        objectName: "soundProblemTip"
        x: 8
        y: root.height + 4
        padding: 8
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        background: Rectangle {
            radius: 8
            color: Theme.panelRaised
            border.color: Theme.red
        }
        contentItem: Text {
            text: app.soundProblem
            color: Theme.text
            font.pixelSize: 13
        }
        Timer {
            running: soundProblemTip.visible
            interval: 5000
            onTriggered: soundProblemTip.close()
        }
    }
}
