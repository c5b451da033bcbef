import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Dialogs
import QtQuick.Layouts
import Doveded.Fretboard
import "qrc:/components"

// The Jam screen under the shared toolbar: the fretboard (or the keyboard) across the top;
// below it the transport with the position displays, the loop and the speed; the display mode
// with the scale picker; and the song with its key, tempo and tracks. MIDI files dropped on
// the screen are kept in the Inbox and played.
Rectangle {
    id: root
    // The JamScreen.
    property var model
    readonly property bool ready: model !== null && model !== undefined && model.ready
    readonly property bool piano: model ? model.pianoMode : false
    readonly property bool song: ready && model.hasSong

    color: Theme.background
    implicitWidth: 1180
    implicitHeight: 720

    function follow(wheel, index) {
        if (index >= 0 && wheel.currentIndex !== index) wheel.currentIndex = index
    }
    function syncPopups() {
        if (!root.model) return
        const m = root.model
        if (m.browserShown && !browser.opened) browser.open()
        else if (!m.browserShown && browser.opened) browser.close()
        if (m.trackListShown && !trackList.opened) trackList.open()
        else if (!m.trackListShown && trackList.opened) trackList.close()
        if (m.alertShown && !alert.opened) alert.open()
        else if (!m.alertShown && alert.opened) alert.close()
        if (m.fileDialogRequested && !fileDialog.visible) fileDialog.open()
    }

    Connections {
        target: root.model
        function onScreenChanged() {
            root.follow(keyWheel, root.model.keyIndex)
            root.follow(typeWheel, root.model.scaleTypeIndex)
            root.follow(layoutWheel, root.model.layoutIndex)
            root.syncPopups()
        }
        function onListsChanged() {
            root.follow(keyWheel, root.model.keyIndex)
            root.follow(typeWheel, root.model.scaleTypeIndex)
            root.follow(layoutWheel, root.model.layoutIndex)
        }
    }
    Component.onCompleted: if (model) {
        follow(keyWheel, model.keyIndex)
        follow(typeWheel, model.scaleTypeIndex)
        follow(layoutWheel, model.layoutIndex)
        syncPopups()
    }

    DropArea {
        objectName: "jamDropArea"
        anchors.fill: parent
        keys: ["text/uri-list"]
        onDropped: drop => {
            if (root.ready && root.model.dropFiles(drop.urls)) drop.accept(Qt.CopyAction)
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Rectangle {
            objectName: "jamBoardFrame"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(160, root.height * 0.36)
            Layout.fillHeight: true
            radius: Theme.radius
            color: "#0b0d11"
            border.color: Theme.border
            clip: true

            Loader {
                objectName: "jamBoardLoader"
                anchors.fill: parent
                anchors.margins: 3
                active: root.model !== null && root.model !== undefined
                sourceComponent: root.piano ? keyboardItem : neckItem
            }
            Component {
                id: neckItem
                Fretboard {
                    objectName: "jamFretboard"
                    board: root.model.fretboard
                }
            }
            Component {
                id: keyboardItem
                PianoKeyboard {
                    objectName: "jamKeyboard"
                    board: root.model.fretboard
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 290
            Layout.minimumHeight: 290
            Layout.maximumHeight: 290
            spacing: 10

            Panel {
                objectName: "playFunctionsPanel"
                title: qsTr("PLAY FUNCTIONS")
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 430
                Layout.minimumWidth: 300
                spacing: 8

                // Measure, beat and time; the song's length beside them.
                RowLayout {
                    width: parent.width
                    spacing: 8
                    Column {
                        spacing: 2
                        Text { text: qsTr("Measure"); color: Theme.subtleText; font.pixelSize: 11 }
                        SevenSegmentDisplay {
                            objectName: "measureDisplay"
                            text: root.model ? root.model.measureText : ""
                            digits: 3
                            digitHeight: 30
                            scheme: "green"
                        }
                    }
                    Column {
                        spacing: 2
                        Text { text: qsTr("Beat"); color: Theme.subtleText; font.pixelSize: 11 }
                        SevenSegmentDisplay {
                            objectName: "beatDisplay"
                            text: root.model ? root.model.beatText : ""
                            digits: 1
                            digitHeight: 30
                            scheme: "amber"
                        }
                    }
                    Column {
                        spacing: 2
                        Layout.fillWidth: true
                        Text { text: qsTr("Time"); color: Theme.subtleText; font.pixelSize: 11 }
                        Text {
                            objectName: "timeText"
                            text: root.model ? root.model.timeText + " / " + root.model.durationText : ""
                            color: Theme.segmentOn("blue")
                            font.pixelSize: 22
                            font.family: "DejaVu Sans Mono"
                            // A narrow panel draws the time smaller rather than cutting it.
                            width: parent.width
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 12
                        }
                    }
                }
                ProgressBar {
                    objectName: "songProgress"
                    width: parent.width
                    from: 0
                    to: 1
                    value: root.model ? root.model.progress : 0
                }
                RowLayout {
                    width: parent.width
                    spacing: 5
                    GlowButton {
                        objectName: "jamRestartButton"; Layout.fillWidth: true; minimumWidth: 34; padding: 6
                        text: "|\u25c0"; enabled: root.song
                        onClicked: root.model.restart()
                    }
                    GlowButton {
                        objectName: "jamRewindButton"; Layout.fillWidth: true; minimumWidth: 34; padding: 6
                        text: "\u25c0\u25c0"; enabled: root.song
                        onClicked: root.model.rewind()
                    }
                    GlowButton {
                        objectName: "jamPlayButton"; Layout.fillWidth: true; minimumWidth: 34; padding: 6
                        text: "\u25b6"; enabled: root.ready
                        glow: root.model && root.model.playing && !root.model.paused ? "green" : ""
                        onClicked: root.model.play()
                    }
                    GlowButton {
                        objectName: "jamPauseButton"; Layout.fillWidth: true; minimumWidth: 34; padding: 6
                        text: "\u25ae\u25ae"; enabled: root.song && root.model.playing
                        glow: root.model && root.model.paused ? "amber" : ""
                        onClicked: root.model.pause()
                    }
                    GlowButton {
                        objectName: "jamStopButton"; Layout.fillWidth: true; minimumWidth: 34; padding: 6
                        text: "\u25a0"; enabled: root.song
                        glow: root.model && root.model.playing ? "red" : ""
                        onClicked: root.model.stop()
                    }
                    GlowButton {
                        objectName: "jamFastForwardButton"; Layout.fillWidth: true; minimumWidth: 34; padding: 6
                        text: "\u25b6\u25b6"; enabled: root.song
                        onClicked: root.model.fastForward()
                    }
                    GlowButton {
                        objectName: "jamRepeatButton"; Layout.fillWidth: true; minimumWidth: 34; padding: 6
                        text: "\u21bb"; enabled: root.ready
                        glow: root.model && root.model.repeatOn ? "amber" : ""
                        onClicked: root.model.toggleRepeat()
                    }
                }
                RowLayout {
                    width: parent.width
                    Text { text: qsTr("Loop"); color: Theme.subtleText; font.pixelSize: 12; Layout.preferredWidth: 44 }
                    LoopSlider {
                        objectName: "jamLoopSlider"
                        Layout.fillWidth: true
                        enabled: root.model ? root.model.loopEnabled : false
                        lowerValue: root.model ? root.model.loopLower : 0
                        upperValue: root.model ? root.model.loopUpper : 1
                        onLoopMoved: (lower, upper) => root.model.moveLoop(lower, upper)
                        onTouched: root.model.loopTouched()
                        onReleased: root.model.loopReleased()
                        onResetRequested: root.model.resetLoop()
                    }
                }
                RowLayout {
                    width: parent.width
                    Text {
                        objectName: "jamSpeedLabel"
                        text: root.model ? root.model.speedText : ""
                        color: Theme.heading
                        font.pixelSize: 13
                        font.bold: true
                        Layout.preferredWidth: 44
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -6
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.model.tapSpeed()
                        }
                    }
                    Slider {
                        objectName: "jamSpeedSlider"
                        Layout.fillWidth: true
                        enabled: root.ready
                        from: root.model ? root.model.speedMinimum : 0.25
                        to: root.model ? root.model.speedMaximum : 1.5
                        value: root.model ? root.model.speed : 1
                        onMoved: root.model.moveSpeed(value)
                    }
                    Text {
                        objectName: "tempoText"
                        text: root.model ? root.model.tempoText : ""
                        color: Theme.text
                        font.pixelSize: 13
                        Layout.preferredWidth: 64
                    }
                }
            }

            Panel {
                objectName: "scaleOptionsPanel"
                title: qsTr("SCALE OPTIONS")
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 470
                Layout.minimumWidth: 320
                spacing: 8

                RowLayout {
                    width: parent.width
                    spacing: 4
                    Repeater {
                        model: root.model ? root.model.displayModes : []
                        GlowButton {
                            objectName: "modeButton_" + index
                            Layout.fillWidth: true
                            minimumWidth: 40
                            padding: 6
                            fontSize: 12
                            text: modelData
                            enabled: root.ready
                            highlighted: root.model ? root.model.displayMode === index : false
                            onClicked: root.model.selectMode(index)
                        }
                    }
                }
                RowLayout {
                    width: parent.width
                    height: 170
                    spacing: 6
                    PickerWheel {
                        id: keyWheel
                        objectName: "jamKeyWheel"
                        Layout.fillHeight: true
                        Layout.preferredWidth: 60
                        Layout.preferredHeight: 170
                        rowHeight: 34
                        enabled: root.ready
                        model: root.model ? root.model.keyNames : []
                        onMoved: index => root.model.selectKey(index)
                        onReselected: index => root.model.selectKey(index)
                    }
                    PickerWheel {
                        id: typeWheel
                        objectName: "jamScaleTypeWheel"
                        Layout.fillHeight: true
                        Layout.fillWidth: true
                        Layout.preferredHeight: 170
                        rowHeight: 34
                        enabled: root.ready
                        model: root.model ? root.model.scaleTypeNames : []
                        onMoved: index => root.model.selectScaleType(index)
                        onReselected: index => root.model.selectScaleType(index)
                    }
                    ColumnLayout {
                        Layout.preferredWidth: 86
                        spacing: 4
                        Text { text: qsTr("Position"); color: Theme.subtleText; font.pixelSize: 11 }
                        PickerWheel {
                            id: layoutWheel
                            objectName: "jamLayoutWheel"
                            Layout.fillWidth: true
                            Layout.preferredHeight: 102
                            visibleItemCount: 3
                            rowHeight: 34
                            enabled: root.ready && root.model.displayMode < 2
                            model: root.model ? root.model.layoutNames : []
                            onMoved: index => root.model.selectLayout(index)
                            onReselected: index => root.model.selectLayout(index)
                        }
                        RowLayout {
                            spacing: 4
                            GlowButton {
                                objectName: "previousLayoutButton"; minimumWidth: 40; padding: 6
                                text: "\u2212"; enabled: root.ready && root.model.displayMode < 2
                                onClicked: root.model.previousLayout()
                            }
                            GlowButton {
                                objectName: "nextLayoutButton"; minimumWidth: 40; padding: 6
                                text: "+"; enabled: root.ready && root.model.displayMode < 2
                                onClicked: root.model.nextLayout()
                            }
                        }
                    }
                }
            }

            Panel {
                objectName: "trackSettingsPanel"
                title: qsTr("TRACK SETTINGS")
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 300
                Layout.minimumWidth: 210
                spacing: 6

                Text {
                    objectName: "songTitle"
                    width: parent.width
                    text: root.song ? root.model.titleText : qsTr("No song: open one from the list")
                    color: root.song ? Theme.text : Theme.subtleText
                    font.pixelSize: 16
                    font.bold: root.song
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "songComments"
                    width: parent.width
                    height: 30
                    text: root.model ? root.model.commentText : ""
                    color: Theme.subtleText
                    font.pixelSize: 11
                    wrapMode: Text.WordWrap
                    elide: Text.ElideRight
                    maximumLineCount: 2
                }
                GridLayout {
                    width: parent.width
                    columns: 4
                    columnSpacing: 8
                    rowSpacing: 2
                    Text { text: qsTr("Key"); color: Theme.subtleText; font.pixelSize: 12 }
                    Text {
                        objectName: "jamKeyLabel"
                        text: root.model ? root.model.keyText : ""
                        color: root.model && root.model.transposition !== 0 ? Theme.amber : Theme.segmentOn("green")
                        font.pixelSize: 16
                        font.bold: true
                        MouseArea {
                            anchors.fill: parent
                            anchors.margins: -6
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.model.tapKey()
                        }
                    }
                    Text { text: qsTr("Time"); color: Theme.subtleText; font.pixelSize: 12 }
                    Text {
                        objectName: "timeSignatureText"
                        text: root.model ? root.model.timeSignatureText : ""
                        color: Theme.text
                        font.pixelSize: 14
                    }
                    Text { text: qsTr("Scale"); color: Theme.subtleText; font.pixelSize: 12 }
                    Text {
                        objectName: "scaleText"
                        Layout.columnSpan: 3
                        Layout.fillWidth: true
                        text: root.model ? root.model.scaleText : ""
                        color: Theme.text
                        font.pixelSize: 14
                        elide: Text.ElideRight
                    }
                    Text { text: qsTr("Chord"); color: Theme.subtleText; font.pixelSize: 12 }
                    Text {
                        objectName: "chordText"
                        Layout.columnSpan: 3
                        Layout.fillWidth: true
                        text: root.model ? root.model.chordText : ""
                        color: Theme.segmentOn("amber")
                        font.pixelSize: 16
                        font.bold: true
                        elide: Text.ElideRight
                    }
                }
                RowLayout {
                    width: parent.width
                    spacing: 5
                    GlowButton {
                        objectName: "jamSongsButton"; Layout.fillWidth: true; minimumWidth: 50; padding: 8; fontSize: 13
                        text: qsTr("Songs"); enabled: root.ready
                        onClicked: root.model.openBrowser()
                    }
                    GlowButton {
                        objectName: "jamOpenFileButton"; Layout.fillWidth: true; minimumWidth: 50; padding: 8; fontSize: 13
                        text: qsTr("Open…"); enabled: root.ready
                        onClicked: root.model.openFileDialog()
                    }
                    GlowButton {
                        objectName: "jamTracksButton"; Layout.fillWidth: true; minimumWidth: 50; padding: 8; fontSize: 13
                        text: qsTr("Tracks"); enabled: root.song
                        onClicked: root.model.showTracks()
                    }
                }
            }
        }
    }

    SongBrowser {
        id: browser
        objectName: "songBrowser"
        model: root.model
    }
    TrackList {
        id: trackList
        objectName: "trackList"
        model: root.model
    }
    Popup {
        id: alert
        objectName: "jamAlert"
        modal: true
        anchors.centerIn: parent
        width: 340
        height: 160
        background: Rectangle { radius: Theme.radius; color: Theme.panel; border.color: Theme.border }
        onClosed: if (root.model && root.model.alertShown) root.model.dismissAlert()
        ColumnLayout {
            anchors.fill: parent
            spacing: 10
            Text {
                objectName: "alertTitle"
                text: root.model ? root.model.alertTitle : ""
                color: Theme.text
                font.pixelSize: 17
                font.bold: true
            }
            Text {
                objectName: "alertMessage"
                Layout.fillWidth: true
                text: root.model ? root.model.alertMessage : ""
                color: Theme.text
                wrapMode: Text.WordWrap
            }
            Item { Layout.fillHeight: true }
            GlowButton {
                objectName: "alertAction"
                Layout.alignment: Qt.AlignRight
                text: root.model ? root.model.alertAction : ""
                isDefault: true
                onClicked: root.model.dismissAlert()
            }
        }
    }
    FileDialog {
        id: fileDialog
        objectName: "jamFileDialog"
        title: qsTr("Open MIDI File")
        fileMode: FileDialog.OpenFile
        nameFilters: [qsTr("MIDI files (*.mid *.midi *.MID *.MIDI)")]
        currentFolder: root.model ? root.model.documentsFolder : ""
        onAccepted: root.model.filePicked(selectedFile)
        onRejected: root.model.filePicked("")
    }
}
