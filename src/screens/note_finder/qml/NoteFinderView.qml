import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Doveded.Fretboard
import "qrc:/components"

// The Note Finder under the shared toolbar: the fretboard (or the keyboard for the piano)
// across the top with every shown degree of the scale in its colour, and below it the key and
// scale wheels, the seven degree buttons and the quick selections.
Rectangle {
    id: root
    // The NoteFinderScreen.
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
            root.follow(scaleWheel, root.model.scaleTypeIndex)
        }
        function onListsChanged() {
            root.follow(keyWheel, root.model.keyIndex)
            root.follow(scaleWheel, root.model.scaleTypeIndex)
        }
    }
    Component.onCompleted: if (model) {
        follow(keyWheel, model.keyIndex)
        follow(scaleWheel, model.scaleTypeIndex)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        // The neck, or the keyboard.
        Rectangle {
            objectName: "noteFinderBoardFrame"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(200, root.height * 0.4)
            Layout.fillHeight: true
            radius: Theme.radius
            color: "#0b0d11"
            border.color: Theme.border
            clip: true

            Loader {
                objectName: "noteFinderBoardLoader"
                anchors.fill: parent
                anchors.margins: 3
                active: root.model !== null && root.model !== undefined
                sourceComponent: root.piano ? keyboardItem : neckItem
            }
            Component {
                id: neckItem
                Fretboard {
                    objectName: "noteFinderFretboard"
                    board: root.model.fretboard
                }
            }
            Component {
                id: keyboardItem
                PianoKeyboard {
                    objectName: "noteFinderKeyboard"
                    board: root.model.fretboard
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 250
            Layout.minimumHeight: 250
            Layout.maximumHeight: 250
            spacing: 12

            Panel {
                objectName: "keyAndScalePanel"
                title: root.model ? root.model.selectionTitle : ""
                Layout.fillHeight: true
                Layout.preferredWidth: 300
                Layout.minimumWidth: 230
                Layout.maximumWidth: 360
                Layout.fillWidth: true

                RowLayout {
                    width: parent.width
                    height: 180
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
                        id: scaleWheel
                        objectName: "scaleTypeWheel"
                        Layout.fillHeight: true
                        Layout.fillWidth: true
                        rowHeight: 36
                        enabled: root.ready
                        model: root.model ? root.model.scaleTypeNames : []
                        onMoved: index => root.model.selectScaleType(index)
                        onReselected: index => root.model.selectScaleType(index)
                    }
                }
            }

            Panel {
                objectName: "degreePanel"
                title: root.model ? root.model.displayTitle : ""
                Layout.fillHeight: true
                Layout.preferredWidth: 520
                Layout.minimumWidth: 330
                Layout.fillWidth: true
                spacing: 8

                // The scale in front: its name and its notes from the current mode.
                Rectangle {
                    width: parent.width
                    height: 58
                    radius: 10
                    color: "#07080a"
                    border.color: Theme.border
                    border.width: 2
                    Column {
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 10 }
                        spacing: 3
                        Text {
                            objectName: "keyLabel"
                            width: parent.width
                            text: root.model ? root.model.keyLabel : ""
                            color: Theme.segmentOn("green")
                            font.pixelSize: 18
                            font.bold: true
                            font.family: "DejaVu Sans Mono"
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "noteLabel"
                            width: parent.width
                            text: root.model ? root.model.noteLabel : ""
                            color: Theme.segmentOn("blue")
                            font.pixelSize: 13
                            font.family: "DejaVu Sans Mono"
                            elide: Text.ElideRight
                        }
                    }
                }
                RowLayout {
                    width: parent.width
                    spacing: 6
                    Repeater {
                        model: root.model ? root.model.degrees : null
                        NoteFinderDegreeButton {
                            required property int slot
                            required property string noteName
                            required property string degree
                            required property bool slotEnabled
                            required property bool slotShown
                            required property color slotColour
                            objectName: "degreeButton_" + slot
                            Layout.fillWidth: true
                            Layout.minimumWidth: 36
                            enabled: root.ready && slotEnabled
                            title: noteName
                            degreeLabel: degree
                            tint: slotColour
                            shown: slotShown
                            onClicked: root.model.toggleDegree(slot)
                        }
                    }
                }
                GlowButton {
                    objectName: "noteDisplayButton"
                    width: parent.width
                    implicitHeight: 36
                    fontSize: 13
                    text: root.model && root.model.showIntervals ? qsTr("Showing Degrees") : qsTr("Showing Note Names")
                    enabled: root.ready
                    highlighted: root.model ? !root.model.showIntervals : false
                    onClicked: root.model.toggleNoteDisplay()
                }
            }

            Panel {
                objectName: "quickSelectionPanel"
                title: root.model ? root.model.quickTitle : ""
                Layout.fillHeight: true
                Layout.preferredWidth: 230
                Layout.minimumWidth: 170
                Layout.maximumWidth: 260
                Layout.fillWidth: true

                GridLayout {
                    width: parent.width
                    columns: 2
                    rowSpacing: 12
                    columnSpacing: 10
                    GlowButton {
                        objectName: "coreButton"
                        Layout.fillWidth: true
                        Layout.columnSpan: 2
                        text: qsTr("Root / 3 / 5")
                        fontSize: 14
                        enabled: root.ready
                        onClicked: root.model.showCore()
                    }
                    GlowButton {
                        objectName: "allButton"
                        Layout.fillWidth: true
                        Layout.columnSpan: 2
                        text: root.model ? root.model.allTitle : ""
                        fontSize: 14
                        enabled: root.ready
                        glow: root.model && root.model.allOn ? "amber" : ""
                        onClicked: root.model.toggleAll()
                    }
                    GlowButton {
                        objectName: "majorButton"
                        Layout.fillWidth: true
                        text: qsTr("Major")
                        fontSize: 14
                        enabled: root.ready
                        glow: root.model && root.model.majorSelected ? "green" : ""
                        onClicked: root.model.major()
                    }
                    GlowButton {
                        objectName: "minorButton"
                        Layout.fillWidth: true
                        text: qsTr("Minor")
                        fontSize: 14
                        enabled: root.ready
                        glow: root.model && root.model.minorSelected ? "green" : ""
                        onClicked: root.model.minor()
                    }
                }
            }
        }
    }
}
