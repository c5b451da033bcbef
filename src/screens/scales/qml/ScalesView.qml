import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Doveded.Fretboard
import "qrc:/components"

// The Scales screen under the shared toolbar: the fretboard (or the keyboard for the piano)
// across the top; below it the key, scale-type and layout wheels, the scale's name and notes
// with the play buttons, and the mode selection.
Rectangle {
    id: root
    // The ScalesScreen.
    property var model
    readonly property bool ready: model !== null && model !== undefined && model.ready
    readonly property bool piano: model ? model.pianoMode : false

    color: Theme.background
    implicitWidth: 1180
    implicitHeight: 720

    function follow(wheel, index) {
        if (index >= 0 && wheel.currentIndex !== index) wheel.currentIndex = index
    }

    Connections {
        target: root.model
        function onScreenChanged() {
            root.follow(keyWheel, root.model.keyIndex)
            root.follow(typeWheel, root.model.scaleTypeIndex)
            root.follow(layoutWheel, root.model.layoutIndex)
        }
        function onLayoutsChanged() { root.follow(layoutWheel, root.model.layoutIndex) }
        function onListsChanged() {
            root.follow(keyWheel, root.model.keyIndex)
            root.follow(typeWheel, root.model.scaleTypeIndex)
        }
    }
    Component.onCompleted: if (model) {
        follow(keyWheel, model.keyIndex)
        follow(typeWheel, model.scaleTypeIndex)
        follow(layoutWheel, model.layoutIndex)
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12

        Rectangle {
            objectName: "scalesBoardFrame"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(180, root.height * 0.4)
            Layout.fillHeight: true
            radius: Theme.radius
            color: "#0b0d11"
            border.color: Theme.border
            clip: true

            Loader {
                id: boardLoader
                objectName: "scalesBoardLoader"
                anchors.fill: parent
                anchors.margins: 3
                active: root.model !== null && root.model !== undefined
                sourceComponent: root.piano ? keyboardItem : neckItem
            }
            Component {
                id: neckItem
                Fretboard {
                    objectName: "scalesFretboard"
                    board: root.model.fretboard
                }
            }
            Component {
                id: keyboardItem
                PianoKeyboard {
                    id: keyboard
                    objectName: "scalesKeyboard"
                    board: root.model.fretboard
                    // The layout's keys in sight, and each played key as the scale runs.
                    readonly property int layoutNote: root.model ? root.model.layoutLowestNote : -1
                    onLayoutNoteChanged: if (layoutNote >= 0) scrollToNote(layoutNote)
                    Component.onCompleted: if (layoutNote >= 0) scrollToNote(layoutNote)
                    Connections {
                        target: keyboard.board
                        function onKeyPlayed(note) { keyboard.scrollToNote(note) }
                    }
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
                objectName: "scaleSelectionPanel"
                title: root.model ? root.model.selectionTitle : ""
                Layout.fillHeight: true
                Layout.preferredWidth: 560
                Layout.minimumWidth: 380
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
                        objectName: "scaleTypeWheel"
                        Layout.fillHeight: true
                        Layout.fillWidth: true
                        Layout.minimumWidth: 110
                        Layout.preferredWidth: 190
                        Layout.maximumWidth: 240
                        rowHeight: 36
                        enabled: root.ready
                        model: root.model ? root.model.scaleTypeNames : []
                        onMoved: index => root.model.selectScaleType(index)
                        onReselected: index => root.model.selectScaleType(index)
                    }
                    ScalesLayoutWheel {
                        id: layoutWheel
                        objectName: "layoutWheel"
                        Layout.fillHeight: true
                        Layout.fillWidth: true
                        Layout.minimumWidth: 130
                        Layout.preferredWidth: 210
                        enabled: root.ready
                        layouts: root.model ? root.model.layouts : null
                        chosenIndex: root.model ? root.model.layoutIndex : -1
                        onMoved: index => root.model.selectLayout(index)
                        onReselected: root.model.reselectLayout()
                    }
                }
            }

            Panel {
                objectName: "scalePlayingPanel"
                title: root.model ? root.model.playingTitle : ""
                Layout.fillHeight: true
                Layout.preferredWidth: 340
                Layout.minimumWidth: 220
                Layout.fillWidth: true

                // The display: the scale's name and its notes from the mode's tonic.
                Rectangle {
                    width: parent.width
                    height: 92
                    radius: 10
                    color: "#07080a"
                    border.color: Theme.border
                    border.width: 2
                    Column {
                        anchors { left: parent.left; right: parent.right; verticalCenter: parent.verticalCenter; margins: 12 }
                        spacing: 6
                        Text {
                            objectName: "scaleNameText"
                            width: parent.width
                            text: root.model ? root.model.nameText : ""
                            color: Theme.segmentOn("green")
                            font.pixelSize: 20
                            font.bold: true
                            font.family: "DejaVu Sans Mono"
                            elide: Text.ElideRight
                        }
                        Text {
                            objectName: "scaleNoteText"
                            width: parent.width
                            text: root.model ? root.model.noteText : ""
                            color: Theme.segmentOn("blue")
                            height: 36
                            font.pixelSize: 14
                            font.family: "DejaVu Sans Mono"
                            wrapMode: Text.WordWrap
                            fontSizeMode: Text.Fit
                            minimumPixelSize: 9
                        }
                    }
                }
                RowLayout {
                    width: parent.width
                    spacing: 6
                    GlowButton {
                        objectName: "playUpButton"
                        Layout.fillWidth: true
                        implicitWidth: 56
                        text: "\u25b2"
                        enabled: root.ready && root.model.layoutCount > 0
                        glow: root.model && root.model.playHighlighted ? "green" : ""
                        onClicked: root.model.playUp()
                    }
                    GlowButton {
                        objectName: "playDownButton"
                        Layout.fillWidth: true
                        implicitWidth: 56
                        text: "\u25bc"
                        enabled: root.ready && root.model.layoutCount > 0
                        glow: root.model && root.model.reverseHighlighted ? "green" : ""
                        onClicked: root.model.playDown()
                    }
                    GlowButton {
                        objectName: "repeatButton"
                        Layout.fillWidth: true
                        implicitWidth: 56
                        text: "\u21c5"
                        enabled: root.ready
                        glow: root.model && root.model.repeatOn ? "amber" : ""
                        onClicked: root.model.toggleRepeat()
                    }
                    GlowButton {
                        objectName: "stopButton"
                        Layout.fillWidth: true
                        implicitWidth: 56
                        text: "\u25a0"
                        enabled: root.ready
                        glow: "red"
                        onClicked: root.model.stop()
                    }
                }
            }

            Panel {
                objectName: "modeSelectionPanel"
                title: root.model ? root.model.modeTitle : ""
                Layout.fillHeight: true
                Layout.preferredWidth: 230
                Layout.minimumWidth: 180
                Layout.maximumWidth: 260
                Layout.fillWidth: true

                GlowButton {
                    objectName: "modesButton"
                    width: parent.width
                    text: qsTr("Modes")
                    enabled: root.ready
                    highlighted: root.model ? root.model.modesOn : false
                    onClicked: root.model.toggleModes()
                }
                RowLayout {
                    width: parent.width
                    spacing: 8
                    GlowButton {
                        objectName: "previousModeButton"
                        Layout.fillWidth: true
                        text: "\u2212"
                        enabled: root.ready && root.model.modesOn
                        onClicked: root.model.previousMode()
                    }
                    GlowButton {
                        objectName: "nextModeButton"
                        Layout.fillWidth: true
                        text: "+"
                        enabled: root.ready && root.model.modesOn
                        onClicked: root.model.nextMode()
                    }
                }
                Text {
                    objectName: "modeText"
                    width: parent.width
                    visible: root.model ? root.model.modesOn : false
                    text: root.model ? root.model.modeText : ""
                    color: Theme.text
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "modeOtherText"
                    width: parent.width
                    visible: root.model ? root.model.modesOn : false
                    text: root.model ? root.model.modeOtherText : ""
                    color: Theme.subtleText
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
                GlowButton {
                    objectName: "chartButton"
                    width: parent.width
                    text: qsTr("Save Chart")
                    fontSize: 14
                    enabled: root.ready && root.model.layoutCount > 0
                    onClicked: chartMessage.text = root.model.exportChart()
                }
                Text {
                    id: chartMessage
                    objectName: "chartMessage"
                    width: parent.width
                    visible: text.length > 0
                    color: Theme.subtleText
                    font.pixelSize: 11
                    wrapMode: Text.WrapAnywhere
                }
            }
        }
    }
}
