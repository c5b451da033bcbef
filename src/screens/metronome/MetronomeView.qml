import QtQuick
import QtQuick.Controls.Basic
import "components"

// The metronome: tempo on a seven-segment panel with its name, the beat lights and the
// swinging light, the time signature sliders and presets, and the transport.
Rectangle {
    id: root
    property var model
    color: Theme.background
    implicitWidth: 520
    implicitHeight: 760

    Component.onCompleted: if (model) model.appear()
    Component.onDestruction: if (model) model.disappear()

    Column {
        id: content
        anchors { fill: parent; margins: 14 }
        spacing: 12

        // Tempo.
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16
            GlowButton {
                objectName: "tempoMinus"
                anchors.verticalCenter: parent.verticalCenter
                width: 56; height: 56; radius: 28
                text: "−"; fontSize: 26
                highlighted: root.model ? root.model.minusHighlighted : false
                onClicked: root.model.decreaseBPM()
                onHeld: root.model.holdTempo(-1, true)
                onHoldEnded: root.model.holdTempo(-1, false)
            }
            Column {
                spacing: 4
                SevenSegmentDisplay {
                    objectName: "tempoDisplay"
                    anchors.horizontalCenter: parent.horizontalCenter
                    digits: 3
                    digitHeight: 60
                    scheme: root.model && root.model.playing ? "green" : "red"
                    text: root.model ? String(root.model.tempo) : ""
                    onTapped: root.model.resetBPM()
                }
                Text {
                    objectName: "tempoName"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.model ? root.model.tempoName : ""
                    color: Theme.heading
                    font.pixelSize: 17
                    font.italic: true
                }
            }
            GlowButton {
                objectName: "tempoPlus"
                anchors.verticalCenter: parent.verticalCenter
                width: 56; height: 56; radius: 28
                text: "+"; fontSize: 26
                highlighted: root.model ? root.model.plusHighlighted : false
                onClicked: root.model.increaseBPM()
                onHeld: root.model.holdTempo(1, true)
                onHoldEnded: root.model.holdTempo(1, false)
            }
        }

        // Beats and the swinging light.
        Panel {
            width: parent.width
            BeatLights {
                id: beatLights
                objectName: "beatLights"
                width: parent.width
                lights: root.model ? root.model.lights : []
                onTapped: (index) => root.model.tapLight(index)
                onWidthChanged: if (root.model) root.model.setLightsWidth(width)
            }
            Item {
                id: track
                width: parent.width
                height: 26
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width; height: 6; radius: 3
                    color: Theme.panelRaised
                    border.color: Theme.border
                }
                Rectangle {
                    id: swingLight
                    objectName: "swingLight"
                    property real position: root.model ? root.model.swingTo : 0
                    width: 22; height: 22; radius: 11
                    anchors.verticalCenter: parent.verticalCenter
                    x: position * (track.width - width)
                    color: root.model && root.model.playing ? Theme.amber : Theme.subtleText
                    border.color: Qt.lighter(color, 1.4)
                    NumberAnimation {
                        id: swing
                        target: swingLight
                        property: "position"
                    }
                    Connections {
                        target: root.model
                        function onSwingChanged() {
                            swing.stop()
                            if (root.model.swinging) {
                                swing.from = root.model.swingFrom
                                swing.to = root.model.swingTo
                                swing.duration = Math.max(1, root.model.swingSeconds * 1000)
                                swing.start()
                            } else {
                                swingLight.position = root.model.swingTo
                            }
                        }
                    }
                }
            }
            Text {
                objectName: "beatLabel"
                // Its line kept while stopped too (a column passes over an empty, zero-wide
                // label), so that nothing below moves on Play and Stop.
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                height: 20
                verticalAlignment: Text.AlignVCenter
                text: root.model ? root.model.beatLabel : ""
                color: Theme.text
                font.pixelSize: 15
            }
        }

        Panel {
            width: parent.width
            title: root.model ? root.model.timeSignatureTitle : ""
            Row {
                width: parent.width
                spacing: 10
                Text {
                    width: 110
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Beats: %1").arg(root.model ? root.model.beatsLabel : "")
                    color: Theme.text
                    font.pixelSize: 15
                }
                Slider {
                    objectName: "beatsSlider"
                    width: parent.width - 120
                    from: root.model ? root.model.minBeats : 1
                    to: root.model ? root.model.maxBeats : 16
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: root.model ? root.model.beatsSlider : 4
                    onMoved: root.model.changeBeatsPerBar(value)
                }
            }
            Row {
                width: parent.width
                spacing: 10
                Text {
                    width: 110
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Note: 1/%1").arg(root.model ? root.model.noteLabel : "")
                    color: Theme.text
                    font.pixelSize: 15
                }
                Slider {
                    objectName: "noteSlider"
                    width: parent.width - 120
                    from: 0
                    to: root.model ? root.model.maxNoteSlider : 5
                    stepSize: 1
                    snapMode: Slider.SnapAlways
                    value: root.model ? root.model.noteSlider : 2
                    onMoved: root.model.changeNoteDuration(value)
                }
            }
            Rectangle {
                width: parent.width
                height: 124
                radius: 8
                color: Theme.panelRaised
                border.color: Theme.border
                clip: true
                ListView {
                    id: presets
                    objectName: "presetList"
                    anchors.fill: parent
                    anchors.margins: 2
                    model: root.model ? root.model.presetNames : []
                    currentIndex: root.model ? root.model.selectedRow : -1
                    boundsBehavior: Flickable.StopAtBounds
                    delegate: Rectangle {
                        objectName: "preset_" + modelData
                        width: presets.width
                        height: 30
                        radius: 6
                        color: ListView.isCurrentItem ? Qt.rgba(0.18, 0.6, 1.0, 0.35) : "transparent"
                        Text {
                            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                            text: modelData
                            color: Theme.text
                            font.pixelSize: 16
                        }
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.model.loadPreset(index)
                        }
                    }
                }
            }
            Row {
                spacing: 10
                GlowButton {
                    objectName: "addPreset"
                    text: qsTr("Add")
                    onClicked: root.model.addPreset()
                }
                GlowButton {
                    objectName: "updatePreset"
                    text: qsTr("Update")
                    onClicked: root.model.updatePreset()
                }
                GlowButton {
                    objectName: "deletePreset"
                    text: qsTr("Delete")
                    glow: "red"
                    enabled: root.model && root.model.selectedRow >= 0
                    // Deleting asks first: a preset the user made does not come back.
                    onClicked: {
                        deleteConfirm.row = root.model.selectedRow
                        deleteConfirm.open()
                    }
                }
            }
        }

        Panel {
            width: parent.width
            title: root.model ? root.model.controlsTitle : ""
            Row {
                spacing: 10
                GlowButton {
                    objectName: "playButton"
                    text: "▶ " + qsTr("Play")
                    glow: root.model && root.model.playing ? "green" : ""
                    onClicked: root.model.play()
                }
                GlowButton {
                    objectName: "stopButton"
                    text: "■ " + qsTr("Stop")
                    highlighted: root.model ? root.model.stopHighlighted : false
                    onClicked: root.model.stop()
                }
                GlowButton {
                    objectName: "minimiseButton"
                    text: qsTr("Minimise")
                    onClicked: root.model.minimiseButton()
                }
                GlowButton {
                    objectName: "closeButton"
                    text: qsTr("Close")
                    glow: "red"
                    onClicked: root.model.closeButton()
                }
            }
            Row {
                spacing: 10
                width: parent.width
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 110
                    text: qsTr("Volume")
                    color: Theme.text
                    font.pixelSize: 15
                }
                Slider {
                    objectName: "volumeSlider"
                    width: parent.width - 120
                    from: 0; to: 1
                    value: root.model ? root.model.volume : 0.5
                    onMoved: root.model.setVolume(value)
                }
            }
        }
    }

    // The add and update prompts.
    Popup {
        id: prompt
        objectName: "presetPrompt"
        modal: true
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 380)
        visible: root.model ? root.model.promptVisible : false
        closePolicy: Popup.NoAutoClose
        onVisibleChanged: if (visible) { nameField.text = root.model.promptText; nameField.forceActiveFocus() }
        background: Rectangle {
            radius: 14
            color: Theme.panel
            border.color: Theme.border
        }
        contentItem: Column {
            spacing: 10
            Text {
                text: root.model ? root.model.promptTitle : ""
                color: Theme.text
                font.pixelSize: 18
                font.bold: true
            }
            Text {
                width: parent.width
                text: root.model ? root.model.promptMessage : ""
                color: Theme.subtleText
                wrapMode: Text.WordWrap
                font.pixelSize: 14
            }
            TextField {
                id: nameField
                objectName: "presetName"
                width: parent.width
                color: Theme.text
                background: Rectangle {
                    radius: 6
                    color: Theme.panelRaised
                    border.color: Theme.border
                }
            }
            Row {
                spacing: 10
                anchors.right: parent.right
                GlowButton {
                    objectName: "promptCancel"
                    text: qsTr("Cancel")
                    onClicked: root.model.answerPrompt(false, nameField.text)
                }
                GlowButton {
                    objectName: "promptOk"
                    text: qsTr("OK")
                    glow: "green"
                    onClicked: root.model.answerPrompt(true, nameField.text)
                }
            }
        }
    }

    // "Delete the preset …?" with the preset's name; only Delete deletes.
    Popup {
        id: deleteConfirm
        objectName: "deletePresetConfirm"
        property int row: -1
        modal: true
        focus: true
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 380)
        closePolicy: Popup.CloseOnEscape
        background: Rectangle {
            radius: 14
            color: Theme.panel
            border.color: Theme.border
        }
        contentItem: Column {
            spacing: 12
            Text {
                width: deleteConfirm.availableWidth
                text: qsTr("Delete the preset \u201c%1\u201d?").arg(
                          root.model && deleteConfirm.row >= 0 && deleteConfirm.row < root.model.presetNames.length
                          ? root.model.presetNames[deleteConfirm.row] : "")
                color: Theme.text
                wrapMode: Text.WordWrap
                font.pixelSize: 16
            }
            Row {
                spacing: 10
                anchors.right: parent.right
                GlowButton {
                    objectName: "deletePresetCancel"
                    text: qsTr("Cancel")
                    onClicked: deleteConfirm.close()
                }
                GlowButton {
                    objectName: "deletePresetConfirmButton"
                    text: qsTr("Delete")
                    glow: "red"
                    onClicked: {
                        deleteConfirm.close()
                        if (deleteConfirm.row >= 0) root.model.deletePreset(deleteConfirm.row)
                    }
                }
            }
        }
    }
}
