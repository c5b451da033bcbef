import QtQuick
import "components"

// The instrument chooser: step through the visible instruments, set the shown one's sound,
// fret width and fretboard wood, and confirm with OK (or leave everything with Cancel).
Rectangle {
    id: root
    property var model
    color: Theme.background
    implicitWidth: 560
    implicitHeight: 720

    Loader {
        anchors.fill: parent
        active: !!root.model
        sourceComponent: content
    }

    Component {
        id: content
        Item {
            readonly property var m: root.model

            Column {
                id: groups
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
                spacing: 12

                Panel {
                    title: qsTr("INSTRUMENT SELECTION")
                    width: parent.width

                    Item {
                        width: parent.width
                        height: 116
                        GlowButton {
                            objectName: "instrumentPrevious"
                            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                            width: 52; height: 52; radius: 26
                            text: "◀"
                            enabled: m.count > 1
                            onClicked: m.previousInstrument()
                        }
                        Rectangle {
                            id: display
                            anchors { horizontalCenter: parent.horizontalCenter; top: parent.top }
                            width: parent.width - 140
                            height: 116
                            radius: 12
                            color: "#07080a"
                            border.color: Theme.border
                            InstrumentChooserIcon {
                                objectName: "instrumentIcon"
                                anchors { horizontalCenter: parent.horizontalCenter; top: parent.top; topMargin: 8 }
                                width: parent.width - 30
                                height: 70
                                icon: m.icon
                                visible: m.hasInstrument
                            }
                            Text {
                                objectName: "instrumentName"
                                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 10 }
                                width: parent.width - 16
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                text: m.hasInstrument ? m.displayName : qsTr("NO VISIBLE INSTRUMENT")
                                color: m.hasInstrument ? Theme.segmentOn("blue") : Theme.red
                                font.pixelSize: 19
                                font.bold: true
                                font.letterSpacing: 2
                                font.family: "DejaVu Sans Mono"
                            }
                        }
                        GlowButton {
                            objectName: "instrumentNext"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            width: 52; height: 52; radius: 26
                            text: "▶"
                            enabled: m.count > 1
                            onClicked: m.nextInstrument()
                        }
                    }
                    Text {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: m.hasInstrument ? (m.position + 1) + " / " + m.count : ""
                        color: Theme.subtleText
                        font.pixelSize: 12
                    }
                    Item {
                        width: parent.width
                        height: 44
                        enabled: m.hasInstrument
                        opacity: enabled ? 1 : 0.4
                        Text {
                            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                            text: m.fretWidthLabel
                            color: Theme.text
                            font.pixelSize: 15
                        }
                        GlowButton {
                            id: narrower
                            objectName: "fretWidthMinus"
                            anchors { right: widthDisplay.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                            width: 40; height: 36
                            text: "−"
                            enabled: m.canDecreaseFretWidth
                            onClicked: m.decreaseFretWidth()
                        }
                        Rectangle {
                            id: widthDisplay
                            anchors { right: wider.left; rightMargin: 6; verticalCenter: parent.verticalCenter }
                            width: 70; height: 36; radius: 8
                            color: "#07080a"
                            border.color: Theme.border
                            Text {
                                objectName: "fretWidth"
                                anchors.centerIn: parent
                                text: m.fretWidthText
                                color: Theme.segmentOn("red")
                                font.pixelSize: 20
                                font.bold: true
                                font.family: "DejaVu Sans Mono"
                            }
                        }
                        GlowButton {
                            id: wider
                            objectName: "fretWidthPlus"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            width: 40; height: 36
                            text: "+"
                            enabled: m.canIncreaseFretWidth
                            onClicked: m.increaseFretWidth()
                        }
                    }
                }

                Panel {
                    title: qsTr("INSTRUMENT SOUND SELECTION")
                    width: parent.width
                    enabled: m.hasInstrument

                    Row {
                        anchors.horizontalCenter: parent.horizontalCenter
                        spacing: 22
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 10
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: qsTr("PIANO SOUND")
                                color: Theme.subtleText
                                font.pixelSize: 12
                                font.bold: true
                                font.letterSpacing: 1.5
                            }
                            GlowButton {
                                objectName: "pianoSoundButton"
                                anchors.horizontalCenter: parent.horizontalCenter
                                width: 84; height: 40
                                text: m.pianoSound ? qsTr("ON") : qsTr("OFF")
                                glow: m.pianoSound ? "green" : "red"
                                enabled: m.pianoSoundEnabled
                                onClicked: m.togglePianoSound()
                            }
                        }
                        InstrumentChooserKnob {
                            objectName: "reverbKnob"
                            text: qsTr("REVERB")
                            value: m.reverb
                            onMoved: function(v) { m.reverb = v }
                        }
                        InstrumentChooserKnob {
                            objectName: "distortionKnob"
                            text: qsTr("DISTORTION")
                            value: m.distortion
                            onMoved: function(v) { m.distortion = v }
                        }
                    }
                }

                Panel {
                    title: qsTr("FRETBOARD MATERIAL SELECTION")
                    width: parent.width
                    enabled: m.materialEnabled
                    opacity: enabled ? 1 : 0.45

                    Item {
                        width: parent.width
                        height: 64
                        GlowButton {
                            objectName: "materialPrevious"
                            anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                            width: 44; height: 44; radius: 22
                            text: "◀"
                            onClicked: m.previousMaterial()
                        }
                        InstrumentChooserWood {
                            objectName: "materialSwatch"
                            anchors { horizontalCenter: parent.horizontalCenter; verticalCenter: parent.verticalCenter }
                            width: parent.width - 130
                            height: 56
                            material: m.material
                            Rectangle {
                                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 4 }
                                width: materialName.implicitWidth + 16
                                height: materialName.implicitHeight + 4
                                radius: 6
                                color: "#b0000000"
                                Text {
                                    id: materialName
                                    objectName: "materialName"
                                    anchors.centerIn: parent
                                    text: m.materialTitle.toUpperCase()
                                    color: Theme.segmentOn("green")
                                    font.pixelSize: 13
                                    font.bold: true
                                    font.letterSpacing: 1.5
                                }
                            }
                        }
                        GlowButton {
                            objectName: "materialNext"
                            anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                            width: 44; height: 44; radius: 22
                            text: "▶"
                            onClicked: m.nextMaterial()
                        }
                    }
                }
            }

            Row {
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
                spacing: 24
                GlowButton {
                    objectName: "chooserCancel"
                    width: 130
                    text: qsTr("Cancel")
                    glow: "red"
                    onClicked: m.cancel()
                }
                GlowButton {
                    objectName: "chooserOk"; isDefault: true
                    width: 130
                    text: qsTr("OK")
                    glow: "green"
                    onClicked: m.ok()
                }
            }
        }
    }
}
