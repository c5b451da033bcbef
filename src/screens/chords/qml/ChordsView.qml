import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Doveded.Fretboard
import "qrc:/components"

// The Chords screen under the shared toolbar: the fretboard (or the keyboard for the piano)
// across the top, and below it the chord selection wheels, the chord options and the chord
// being played on a display.
Rectangle {
    id: root
    // The ChordsScreen.
    property var model
    readonly property bool ready: model !== null && model !== undefined && model.ready
    readonly property bool piano: model ? model.pianoMode : false

    color: Theme.background
    implicitWidth: 1180
    implicitHeight: 720

    // Keeps a wheel on the model's entry without fighting a turn in progress.
    function follow(wheel, index) {
        if (index >= 0 && wheel.currentIndex !== index) wheel.currentIndex = index
    }

    Connections {
        target: root.model
        function onScreenChanged() {
            root.follow(keyWheel, root.model.keyIndex)
            root.follow(typeWheel, root.model.chordTypeIndex)
            root.follow(fingeringWheel, root.model.fingeringIndex)
        }
        function onFingeringsChanged() { root.follow(fingeringWheel, root.model.fingeringIndex) }
        function onListsChanged() {
            root.follow(keyWheel, root.model.keyIndex)
            root.follow(typeWheel, root.model.chordTypeIndex)
        }
    }
    Component.onCompleted: if (model) {
        follow(keyWheel, model.keyIndex)
        follow(typeWheel, model.chordTypeIndex)
        follow(fingeringWheel, model.fingeringIndex)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        // The neck, or the keyboard.
        Rectangle {
            objectName: "chordsBoardFrame"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(200, root.height * 0.4)
            Layout.fillHeight: true
            radius: Theme.radius
            color: "#0b0d11"
            border.color: Theme.border
            clip: true

            Loader {
                id: boardLoader
                objectName: "chordsBoardLoader"
                anchors.fill: parent
                anchors.margins: 3
                active: root.model !== null && root.model !== undefined
                sourceComponent: root.piano ? keyboardItem : neckItem
            }
            Component {
                id: neckItem
                Fretboard {
                    objectName: "chordsFretboard"
                    board: root.model.fretboard
                }
            }
            Component {
                id: keyboardItem
                PianoKeyboard {
                    objectName: "chordsKeyboard"
                    board: root.model.fretboard
                    latching: root.model.detectiveOn
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 262
            Layout.minimumHeight: 262
            Layout.maximumHeight: 262
            spacing: 12

            Panel {
                objectName: "chordSelectionPanel"
                title: root.model ? root.model.selectionTitle : ""
                Layout.fillHeight: true
                Layout.preferredWidth: 600
                Layout.minimumWidth: 420
                // Wide windows give their room to the other panels: the diagrams keep their
                // shape instead of stretching along the neck.
                Layout.maximumWidth: 740
                Layout.fillWidth: true

                RowLayout {
                    width: parent.width
                    height: 190
                    spacing: 8

                    PickerWheel {
                        id: keyWheel
                        objectName: "keyWheel"
                        Layout.fillHeight: true
                        Layout.preferredWidth: 64
                        rowHeight: 36
                        enabled: root.ready
                        model: root.model ? root.model.keyNames : []
                        onMoved: index => root.model.selectKey(index)
                        onReselected: index => root.model.selectKey(index)
                    }
                    PickerWheel {
                        id: typeWheel
                        objectName: "chordTypeWheel"
                        Layout.fillHeight: true
                        Layout.fillWidth: true
                        Layout.minimumWidth: 120
                        Layout.preferredWidth: 160
                        Layout.maximumWidth: 200
                        rowHeight: 36
                        enabled: root.ready
                        model: root.model ? root.model.chordTypeNames : []
                        onMoved: index => root.model.selectChordType(index)
                        onReselected: index => root.model.selectChordType(index)
                    }
                    FingeringWheel {
                        id: fingeringWheel
                        objectName: "fingeringWheel"
                        Layout.fillHeight: true
                        Layout.fillWidth: true
                        Layout.minimumWidth: 140
                        Layout.preferredWidth: 290
                        Layout.maximumWidth: 360
                        enabled: root.ready
                        namesOnly: root.piano
                        fingerings: root.model ? root.model.fingerings : null
                        chosenIndex: root.model ? root.model.fingeringIndex : -1
                        onMoved: index => root.model.selectFingering(index)
                        onReselected: root.model.reselectFingering()
                    }
                    // Step through the fingerings; past either end comes the other.
                    Column {
                        id: steps
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 8
                        GlowButton {
                            objectName: "previousFingering"
                            text: "\u25b2"
                            implicitWidth: 48
                            enabled: root.ready && root.model.fingeringCount > 0
                            onClicked: root.model.previousFingering()
                        }
                        GlowButton {
                            objectName: "firstFingering"
                            text: "1"
                            implicitWidth: 48
                            enabled: root.ready && root.model.fingeringCount > 0
                            onClicked: root.model.firstFingering()
                        }
                        GlowButton {
                            objectName: "nextFingering"
                            text: "\u25bc"
                            implicitWidth: 48
                            enabled: root.ready && root.model.fingeringCount > 0
                            onClicked: root.model.nextFingering()
                        }
                    }
                }
                Text {
                    text: root.model ? root.model.selectorLabel : ""
                    color: Theme.subtleText
                    font.pixelSize: 10
                    font.letterSpacing: 2
                }
            }

            Panel {
                objectName: "chordOptionsPanel"
                title: root.model ? root.model.optionsTitle : ""
                Layout.fillHeight: true
                Layout.preferredWidth: 250
                Layout.minimumWidth: 190
                Layout.maximumWidth: 260
                Layout.fillWidth: true

                GridLayout {
                    width: parent.width
                    columns: 2
                    rowSpacing: 12
                    columnSpacing: 10
                    GlowButton {
                        objectName: "majorButton"
                        Layout.fillWidth: true
                        text: qsTr("Major")
                        enabled: root.ready
                        glow: root.model && root.model.majorSelected ? "green" : ""
                        onClicked: root.model.major()
                    }
                    GlowButton {
                        objectName: "minorButton"
                        Layout.fillWidth: true
                        text: qsTr("Minor")
                        enabled: root.ready
                        glow: root.model && root.model.minorSelected ? "green" : ""
                        onClicked: root.model.minor()
                    }
                    GlowButton {
                        objectName: "detectiveButton"
                        Layout.fillWidth: true
                        Layout.columnSpan: 2
                        text: qsTr("Chord Detective")
                        fontSize: 14
                        enabled: root.ready
                        highlighted: root.model ? root.model.detectiveOn : false
                        onClicked: root.model.toggleDetective()
                    }
                    GlowButton {
                        objectName: "transposerButton"
                        Layout.fillWidth: true
                        Layout.columnSpan: 2
                        // Buttons read in title case, as the others do ("Chord Tones").
                        text: root.model ? root.model.transposerTitle.toLowerCase().replace(/\b\w/g, (c) => c.toUpperCase()) : ""
                        fontSize: 14
                        enabled: root.ready && root.model.transposerEnabled
                        glow: root.model && root.model.transposerHighlighted ? "amber" : ""
                        onClicked: root.model.toggleTransposer()
                    }
                    GlowButton {
                        objectName: "chartButton"
                        Layout.fillWidth: true
                        Layout.columnSpan: 2
                        text: qsTr("Save Chart")
                        fontSize: 14
                        enabled: root.ready && root.model.fingeringCount > 0
                        onClicked: chartMessage.text = root.model.exportChart()
                    }
                }
            }

            Panel {
                objectName: "chordPlayingPanel"
                title: root.model ? root.model.playingTitle : ""
                Layout.fillHeight: true
                Layout.preferredWidth: 330
                Layout.minimumWidth: 200
                Layout.fillWidth: true

                // The display: what is played (or named), and its notes.
                Rectangle {
                    width: parent.width
                    height: 104
                    radius: 10
                    color: "#07080a"
                    border.color: Theme.border
                    border.width: 2

                    Column {
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        spacing: 6
                        Text {
                            objectName: "detectorText"
                            width: parent.width
                            text: root.model ? root.model.detectorText : ""
                            color: Theme.segmentOn("green")
                            font.pixelSize: 24
                            font.bold: true
                            font.family: "DejaVu Sans Mono"
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "chordNoteText"
                            width: parent.width
                            // A long list of tones wraps, and shrinks a little when two lines
                            // are not enough, rather than losing its end.
                            height: 44
                            text: root.model ? root.model.chordNoteText : ""
                            color: Theme.segmentOn("blue")
                            font.pixelSize: 17
                            font.family: "DejaVu Sans Mono"
                            wrapMode: Text.WordWrap
                            fontSizeMode: Text.Fit
                            minimumPixelSize: 10
                        }
                    }
                    Row {
                        objectName: "searchingIndicator"
                        anchors { right: parent.right; top: parent.top; margins: 8 }
                        spacing: 6
                        visible: root.model ? root.model.searching : false
                        BusyIndicator {
                            width: 18
                            height: 18
                            running: parent.visible
                        }
                        Text {
                            text: qsTr("searching")
                            color: Theme.subtleText
                            font.pixelSize: 11
                            anchors.verticalCenter: parent.verticalCenter
                        }
                    }
                }
                GlowButton {
                    objectName: "playChordButton"
                    width: parent.width
                    text: qsTr("Play Chord")
                    enabled: root.ready
                    glow: "blue"
                    onClicked: root.model.playChord()
                }
                // Where Save Chart put the chart, or why it could not.
                Text {
                    id: chartMessage
                    objectName: "chartMessage"
                    width: parent.width
                    visible: text.length > 0
                    color: Theme.subtleText
                    font.pixelSize: 12
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
    }
}
