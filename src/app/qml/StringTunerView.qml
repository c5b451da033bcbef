import QtQuick
import QtQuick.Controls.Basic
import "components"

// The string tuner: one row per string, the lowest string index at the bottom as on the
// fretboard. The arrows lower or raise a string by a semitone (within five either way) and
// sound it; a tap on the note sounds it again. Reset returns every string to the instrument's
// own tuning; nothing changes until OK. Above the strings the named tunings (built-in and the
// user's own) set every string at once, and the working tuning can be kept under a name.
Rectangle {
    id: root
    property var model
    color: Theme.background
    implicitWidth: 440
    implicitHeight: 820

    Loader {
        anchors.fill: parent
        active: !!root.model
        sourceComponent: content
    }

    Component {
        id: content
        Item {
            readonly property var m: root.model

            GroupHeading {
                id: heading
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                text: qsTr("STRING TUNING") + (m.instrument !== "" ? " · " + m.instrument : "")
            }

            Column {
                id: named
                anchors { left: parent.left; right: parent.right; top: heading.bottom; margins: 16 }
                spacing: 8
                visible: m.available && m.tuningNames.length > 0
                height: visible ? implicitHeight : 0

                Row {
                    spacing: 8
                    width: parent.width
                    ComboBox {
                        id: tuningBox
                        objectName: "tuningChooser"
                        width: parent.width - deleteButton.width - 8
                        height: 40
                        model: m.tuningNames
                        // Shows the tuning the strings are in, or a prompt when none matches.
                        currentIndex: m.currentTuning
                        displayText: currentIndex >= 0 ? currentText : qsTr("Your own tuning")
                        onActivated: (index) => m.chooseTuning(index)
                    }
                    GlowButton {
                        id: deleteButton
                        objectName: "tuningDelete"
                        width: 90; height: 40
                        text: qsTr("Delete")
                        enabled: m.currentTuningIsUser
                        onClicked: m.deleteTuning(m.currentTuning)
                    }
                }
                Row {
                    spacing: 8
                    width: parent.width
                    TextField {
                        id: tuningName
                        objectName: "tuningName"
                        width: parent.width - saveButton.width - 8
                        height: 40
                        placeholderText: qsTr("Name for this tuning")
                        onAccepted: if (m.saveTuning(text)) text = ""
                    }
                    GlowButton {
                        id: saveButton
                        objectName: "tuningSave"
                        width: 90; height: 40
                        text: qsTr("Save")
                        enabled: tuningName.text.length > 0
                        onClicked: if (m.saveTuning(tuningName.text)) tuningName.text = ""
                    }
                }
                Text {
                    objectName: "tuningProblem"
                    width: parent.width
                    visible: m.saveProblem !== ""
                    text: m.saveProblem
                    color: Theme.red
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                }
            }

            Rectangle {
                id: frame
                anchors { left: parent.left; right: parent.right; top: named.bottom; bottom: buttons.top; margins: 16 }
                radius: Theme.radius
                color: Theme.panel
                border.color: Theme.border
                clip: true

                Text {
                    anchors.centerIn: parent
                    visible: !m.available
                    text: qsTr("No instrument to tune")
                    color: Theme.subtleText
                    font.pixelSize: 15
                }

                Flickable {
                    anchors.fill: parent
                    anchors.margins: 10
                    contentHeight: strings.height
                    boundsBehavior: Flickable.StopAtBounds

                    Column {
                        id: strings
                        width: parent.width
                        spacing: m.compact ? 12 : 18
                        // Few strings sit in the middle of the frame.
                        y: Math.max(0, (frame.height - 20 - height) / 2)

                        Repeater {
                            // One delegate per string, kept while the rows change, so
                            // that a button stays where the finger is.
                            model: m.rows.length
                            delegate: Item {
                                required property int index
                                readonly property var modelData: m.rows[index]
                                width: strings.width
                                height: 44

                                GlowButton {
                                    objectName: "lower_" + modelData.string
                                    anchors { left: parent.left; verticalCenter: parent.verticalCenter }
                                    width: 76; height: 40
                                    text: modelData.lowerText !== "" ? modelData.lowerText : "▼"
                                    glow: modelData.lowerText !== "" ? "amber" : ""
                                    enabled: modelData.canLower
                                    onClicked: m.lower(modelData.string)
                                }
                                Rectangle {
                                    objectName: "note_" + modelData.string
                                    anchors.centerIn: parent
                                    width: parent.width - 190
                                    height: 40
                                    radius: 8
                                    color: "#07080a"
                                    border.color: modelData.lowerText !== "" || modelData.raiseText !== ""
                                                  ? Theme.amber : Theme.border
                                    // The string itself, across the display.
                                    Rectangle {
                                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 6 }
                                        height: 1 + Math.min(3, modelData.number / 3)
                                        color: "#8d8f94"
                                        opacity: 0.6
                                    }
                                    Rectangle {
                                        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
                                        width: 20; height: 20; radius: 10
                                        color: Theme.panelRaised
                                        Text {
                                            anchors.centerIn: parent
                                            text: modelData.number
                                            color: Theme.subtleText
                                            font.pixelSize: 11
                                            font.bold: true
                                        }
                                    }
                                    Rectangle {
                                        anchors.centerIn: parent
                                        width: noteText.implicitWidth + 18
                                        height: 30
                                        radius: 6
                                        color: "#07080a"
                                        Text {
                                            id: noteText
                                            objectName: "noteText_" + modelData.string
                                            anchors.centerIn: parent
                                            text: modelData.note
                                            color: Theme.segmentOn("blue")
                                            font.pixelSize: 21
                                            font.bold: true
                                        }
                                    }
                                    MouseArea {
                                        anchors.fill: parent
                                        onClicked: m.play(modelData.string)
                                    }
                                }
                                GlowButton {
                                    objectName: "raise_" + modelData.string
                                    anchors { right: parent.right; verticalCenter: parent.verticalCenter }
                                    width: 76; height: 40
                                    text: modelData.raiseText !== "" ? modelData.raiseText : "▲"
                                    glow: modelData.raiseText !== "" ? "amber" : ""
                                    enabled: modelData.canRaise
                                    onClicked: m.raise(modelData.string)
                                }
                            }
                        }
                    }
                }
            }

            Row {
                id: buttons
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
                spacing: 16
                GlowButton {
                    objectName: "tunerCancel"
                    width: 110
                    text: qsTr("Cancel")
                    glow: "red"
                    onClicked: m.cancel()
                }
                GlowButton {
                    objectName: "tunerReset"
                    width: 110
                    text: qsTr("Reset")
                    glow: m.modified ? "amber" : ""
                    enabled: m.available
                    onClicked: m.reset()
                }
                GlowButton {
                    objectName: "tunerOk"; isDefault: true
                    width: 110
                    text: qsTr("OK")
                    glow: "green"
                    onClicked: m.ok()
                }
            }
        }
    }
}
