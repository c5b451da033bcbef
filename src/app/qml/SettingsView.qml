import QtQuick
import QtQuick.Controls.Basic
import "components"

// The settings screen: every preference the user changes, grouped, kept here until OK; the
// reference pitch, MIDI and Bluetooth sections follow their own rules.
Item {
    id: root
    property var model
    signal helpRequested(string topic)
    // Bumped whenever the model changes, so that value() bindings read again.
    property int revision: 0
    Connections {
        target: root.model
        function onChanged() { root.revision++ }
    }
    function val(key) { revision; return root.model ? root.model.value(key) : undefined }
    function put(key, v) { root.model.setValue(key, v) }

    Component.onCompleted: if (model) model.appear()

    Flickable {
        id: flick
        anchors { left: parent.left; right: parent.right; top: parent.top; bottom: buttons.top; bottomMargin: 10 }
        contentHeight: column.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column
            width: flick.width - 12
            spacing: 12

            Panel {
                width: parent.width
                title: qsTr("Fretboard")
                ToggleRow { objectName: "handedNess"; text: qsTr("Left-handed"); checked: root.val("handedNess"); onToggled: root.put("handedNess", !checked) }
                ToggleRow { objectName: "flipGuitar"; text: qsTr("Flip the fretboard"); checked: root.val("flipGuitar"); onToggled: root.put("flipGuitar", !checked) }
                ToggleRow { objectName: "showFretNumbering"; text: qsTr("Fret numbering"); checked: root.val("showFretNumbering"); onToggled: root.put("showFretNumbering", !checked) }
                ToggleRow { objectName: "showFretNumbers"; text: qsTr("Fret numbers on the board"); checked: root.val("showFretNumbers"); onToggled: root.put("showFretNumbers", !checked) }
                ToggleRow { objectName: "showSharpFlatNotes"; text: qsTr("Name sharps and flats both ways"); checked: root.val("showSharpFlatNotes"); onToggled: root.put("showSharpFlatNotes", !checked) }
                ToggleRow { objectName: "lowGMode"; text: qsTr("Low G ukulele"); checked: root.val("lowGMode"); onToggled: root.put("lowGMode", !checked) }
                Text { text: qsTr("Fretboard wood"); color: Theme.text; font.pixelSize: 15 }
                PickerWheel {
                    id: material
                    objectName: "materialWheel"
                    width: parent.width
                    height: 34 * 3
                    visibleItemCount: 3
                    // Shown by title, stored by key.
                    readonly property var keys: root.model ? root.model.fretboardMaterials : []
                    model: root.model ? root.model.fretboardMaterialTitles : []
                    Component.onCompleted: currentIndex = Math.max(0, keys.indexOf(root.val("fretboardMaterial")))
                    onMoved: (index) => root.put("fretboardMaterial", keys[index])
                    onReselected: (index) => root.put("fretboardMaterial", keys[index])
                }
            }

            Panel {
                width: parent.width
                title: qsTr("Chords and theory")
                ToggleRow { objectName: "advancedSwitch"; text: qsTr("Advanced chords and scales"); checked: root.val("advancedSwitch"); onToggled: root.put("advancedSwitch", !checked) }
                ToggleRow { objectName: "showUnplayables"; text: qsTr("Show unplayable fingerings"); checked: root.val("showUnplayables"); onToggled: root.put("showUnplayables", !checked) }
                ToggleRow { objectName: "showInversions"; text: qsTr("Show inversions"); checked: root.val("showInversions"); onToggled: root.put("showInversions", !checked) }
                ToggleRow { objectName: "integrateInversions"; text: qsTr("Mix inversions into the list"); checked: root.val("integrateInversions"); onToggled: root.put("integrateInversions", !checked) }
                ToggleRow { objectName: "showNoteFinderInterval"; text: qsTr("Note Finder shows intervals"); checked: root.val("showNoteFinderInterval"); onToggled: root.put("showNoteFinderInterval", !checked) }
            }

            Panel {
                width: parent.width
                title: qsTr("Playback")
                StepperRow { objectName: "scaleIntervalPlayback"; text: qsTr("Scale note spacing (tenths of a second)"); from: 1; to: 20; value: root.val("scaleIntervalPlayback"); onMoved: (v) => root.put("scaleIntervalPlayback", v) }
                StepperRow { objectName: "measuresPerScaleIncrement"; text: qsTr("Jam: bars per scale step"); from: 1; to: 64; value: root.val("measuresPerScaleIncrement"); onMoved: (v) => root.put("measuresPerScaleIncrement", v) }
                Row {
                    width: parent.width
                    spacing: 10
                    Text { width: parent.width * 0.45; anchors.verticalCenter: parent.verticalCenter; text: qsTr("Reverb"); color: Theme.text; font.pixelSize: 15 }
                    Slider {
                        objectName: "reverbAmount"
                        width: parent.width * 0.5
                        from: 0; to: 1
                        value: root.val("reverbAmount")
                        onMoved: root.put("reverbAmount", value)
                    }
                }
            }

            Panel {
                width: parent.width
                title: qsTr("Fretboard Game")
                StepperRow { objectName: "gameMinutes"; text: qsTr("Minutes"); from: 0; to: 60; value: root.val("gameMinutes"); onMoved: (v) => root.put("gameMinutes", v) }
                StepperRow { objectName: "gameSeconds"; text: qsTr("Seconds"); from: 0; to: 59; value: root.val("gameSeconds"); onMoved: (v) => root.put("gameSeconds", v) }
                StepperRow { objectName: "maxFretForGame"; text: qsTr("Highest fret"); from: 1; to: 24; value: root.val("maxFretForGame"); onMoved: (v) => root.put("maxFretForGame", v) }
                ToggleRow { objectName: "limitToScaleForFretboardGame"; text: qsTr("Only notes of the scale"); checked: root.val("limitToScaleForFretboardGame"); onToggled: root.put("limitToScaleForFretboardGame", !checked) }
                ToggleRow { objectName: "noteRaceMode"; text: qsTr("Race over all strings"); checked: root.val("noteRaceMode"); onToggled: root.put("noteRaceMode", !checked) }
                ToggleRow { objectName: "groupFretboardGameButtons"; text: qsTr("Group the answer buttons"); checked: root.val("groupFretboardGameButtons"); onToggled: root.put("groupFretboardGameButtons", !checked) }
            }

            Panel {
                width: parent.width
                title: root.model ? root.model.referenceHeading : ""
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 12
                    GlowButton {
                        objectName: "refMinus"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 48; height: 48; radius: 24; text: "−"; fontSize: 22
                        onClicked: root.model.decrementFreq()
                        onHeld: root.model.holdFreq(-1, true)
                        onHoldEnded: root.model.holdFreq(-1, false)
                    }
                    SevenSegmentDisplay {
                        objectName: "referenceDisplay"
                        digits: 4
                        digitHeight: 40
                        scheme: "blue"
                        // The tenths digit follows the point.
                        text: root.model ? root.model.referenceText.replace(".", "") : ""
                        onTapped: root.model.resetRefFrequency()
                        Rectangle {
                            x: parent.width - 14 - 40 * 0.56 - 40 * 0.18 / 2 - 3
                            y: parent.height - 12 - 6
                            width: 6; height: 6; radius: 3
                            color: Theme.segmentOn("blue")
                        }
                    }
                    GlowButton {
                        objectName: "refPlus"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 48; height: 48; radius: 24; text: "+"; fontSize: 22
                        onClicked: root.model.incrementFreq()
                        onHeld: root.model.holdFreq(1, true)
                        onHoldEnded: root.model.holdFreq(1, false)
                    }
                    GlowButton {
                        objectName: "refReset"
                        anchors.verticalCenter: parent.verticalCenter
                        text: "440"
                        onClicked: root.model.resetRefFrequency()
                    }
                }
                Text {
                    objectName: "referenceText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.model ? root.model.referenceText + " Hz" : ""
                    color: Theme.subtleText
                    font.pixelSize: 13
                }
            }

            Panel {
                width: parent.width
                title: qsTr("MIDI")
                Row {
                    spacing: 12
                    GlowButton {
                        objectName: "midiButton"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model && root.model.midiOn ? qsTr("MIDI ON") : qsTr("MIDI OFF")
                        glow: root.model && root.model.midiOn ? "green" : "red"
                        onClicked: root.model.pressedMidiButton()
                    }
                    GlowButton {
                        objectName: "channelDown"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40; text: "◀"
                        onClicked: root.model.reverseMidiChannel()
                    }
                    SevenSegmentDisplay {
                        objectName: "midiChannel"
                        digits: 2
                        digitHeight: 36
                        scheme: root.model && root.model.midiDisplayOn ? "blue" : "red"
                        text: root.model ? root.model.midiChannelText : ""
                    }
                    GlowButton {
                        objectName: "channelUp"
                        anchors.verticalCenter: parent.verticalCenter
                        width: 40; text: "▶"
                        onClicked: root.model.advanceMidiChannel()
                    }
                }
                ToggleRow {
                    objectName: "midiNetwork"
                    text: qsTr("Network session")
                    checked: root.model ? root.model.midiNetworkOn : false
                    onToggled: root.model.useNetworkButtonPushed()
                }
                Text { text: qsTr("MIDI input (keyboard or guitar)"); color: Theme.text; font.pixelSize: 15 }
                PickerWheel {
                    objectName: "midiInputWheel"
                    width: parent.width
                    height: 34 * 3
                    visibleItemCount: 3
                    model: root.model ? root.model.midiInputPorts : []
                    Component.onCompleted: currentIndex = Math.max(0, model.indexOf(root.val("midiInputPort")))
                    onModelChanged: currentIndex = Math.max(0, model.indexOf(root.val("midiInputPort")))
                    onMoved: (index) => root.put("midiInputPort", model[index])
                    onReselected: (index) => root.put("midiInputPort", model[index])
                }
                ToggleRow { objectName: "midiInputSound"; text: qsTr("Sound the notes played on the MIDI input"); checked: root.val("midiInputSound"); onToggled: root.put("midiInputSound", !checked) }
                GroupHeading { width: parent.width; text: root.model ? root.model.midiTitle : "" }
                Text {
                    objectName: "midiStatus"
                    width: parent.width
                    text: root.model ? root.model.midiStatus : ""
                    color: Theme.segmentOn("blue")
                    font.pixelSize: 15
                    font.family: "DejaVu Sans Mono"
                    wrapMode: Text.WordWrap
                }
            }

            Panel {
                width: parent.width
                title: qsTr("Fretlight guitar")
                Row {
                    spacing: 12
                    GlowButton {
                        objectName: "bluetoothButton"
                        text: qsTr("Bluetooth")
                        glow: root.model && root.model.bluetoothSetting ? "green" : "red"
                        onClicked: root.model.bluetoothButton()
                    }
                    Text {
                        objectName: "bluetoothStatus"
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.model ? root.model.bluetoothStatus : ""
                        color: Theme.text
                        font.pixelSize: 15
                    }
                }
                ToggleRow { objectName: "flashFretlightRootNotes"; text: qsTr("Flash root notes"); checked: root.val("flashFretlightRootNotes"); onToggled: root.put("flashFretlightRootNotes", !checked) }
            }

            Panel {
                width: parent.width
                title: qsTr("Application")
                Text {
                    text: qsTr("Version %1").arg(root.model ? root.model.version : "")
                    color: Theme.subtleText
                    font.pixelSize: 14
                }
                ToggleRow { objectName: "resetApp"; text: qsTr("Reset every setting at the next start"); checked: root.val("RESET_APP_KEY"); onToggled: root.put("RESET_APP_KEY", !checked) }
            }
        }
    }

    Text {
        objectName: "settingsError"
        anchors { left: parent.left; right: buttons.left; verticalCenter: buttons.verticalCenter }
        text: root.model ? root.model.error : ""
        color: Theme.red
        wrapMode: Text.WordWrap
        font.pixelSize: 13
    }
    Row {
        id: buttons
        anchors { right: parent.right; bottom: parent.bottom }
        spacing: 10
        GlowButton { objectName: "settingsCancel"; text: qsTr("Cancel"); onClicked: root.model.cancel() }
        GlowButton { objectName: "settingsOk"; isDefault: true; text: qsTr("OK"); glow: "green"; onClicked: root.model.ok() }
    }
}
