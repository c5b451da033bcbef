import QtQuick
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
        enabled: root.ready
    }

    Flickable {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        contentWidth: bar.width
        contentHeight: height
        flickableDirection: Flickable.HorizontalFlick
        interactive: contentWidth > width
        clip: true

        Row {
            id: bar
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8

            BarButton {
                objectName: "toolbarInstrument"
                width: Math.max(150, implicitWidth)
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
                    objectName: "toolbarOctave"
                    width: 30
                    height: 36
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    text: root.ready ? root.model.octaveText : ""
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
}
