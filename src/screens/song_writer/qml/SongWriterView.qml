import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Doveded.Fretboard
import "qrc:/components"

// The Song Writer under the shared toolbar: the fretboard (or the song strip) across the top;
// below it the chord buttons of the key, the key and mode controls, the example patterns and
// the song's transport, name and list.
Rectangle {
    id: root
    // The SongWriterScreen.
    property var model
    readonly property bool ready: model !== null && model !== undefined && model.ready
    readonly property bool piano: model ? model.pianoMode : false

    color: Theme.background
    implicitWidth: 1180
    implicitHeight: 760

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Rectangle {
            objectName: "songBoardFrame"
            Layout.fillWidth: true
            Layout.preferredHeight: Math.max(170, root.height * 0.36)
            Layout.fillHeight: true
            radius: Theme.radius
            color: "#0b0d11"
            border.color: Theme.border
            clip: true

            Loader {
                objectName: "songBoardLoader"
                anchors.fill: parent
                anchors.margins: 3
                visible: !(root.model && root.model.showSongDetail)
                active: root.model !== null && root.model !== undefined
                sourceComponent: root.piano ? keyboardItem : neckItem
            }
            Component {
                id: neckItem
                Fretboard { objectName: "songFretboard"; board: root.model.fretboard }
            }
            Component {
                id: keyboardItem
                PianoKeyboard { objectName: "songKeyboard"; board: root.model.fretboard }
            }

            // The song strip: key and instrument, then one tile per entry.
            Item {
                id: strip
                objectName: "songStrip"
                anchors.fill: parent
                anchors.margins: 8
                visible: root.model ? root.model.showSongDetail : false

                Column {
                    id: stripHead
                    width: 120
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 6
                    GlowButton {
                        objectName: "songKeyButton"
                        width: 110
                        text: root.model ? root.model.songKey : ""
                        fontSize: 26
                        onClicked: keyMenu.open()
                    }
                    Text {
                        objectName: "songInstrumentText"
                        width: 116
                        text: root.model ? root.model.songInstrument : ""
                        color: Theme.text
                        font.pixelSize: 12
                        font.bold: true
                        wrapMode: Text.WordWrap
                        MouseArea {
                            anchors.fill: parent
                            onClicked: root.model.chooseInstrument()
                        }
                    }
                }
                Menu {
                    id: keyMenu
                    objectName: "songKeyMenu"
                    Repeater {
                        model: root.model ? root.model.keyNames : []
                        MenuItem {
                            objectName: "songKey_" + index
                            text: modelData
                            onTriggered: root.model.changeSongKey(modelData)
                        }
                    }
                }
                ListView {
                    id: tiles
                    objectName: "songTiles"
                    anchors { left: stripHead.right; right: parent.right; top: parent.top; bottom: parent.bottom; leftMargin: 8 }
                    orientation: ListView.Horizontal
                    spacing: 0
                    clip: true
                    model: root.model ? root.model.tiles : null
                    readonly property real follow: root.model ? root.model.stripScroll : 0
                    onFollowChanged: contentX = Math.max(0, Math.min(follow, contentWidth - width))
                    delegate: Rectangle {
                        objectName: "songTile_" + index
                        readonly property bool highlighted: root.model && root.model.highlightedTile === index
                        width: root.model ? root.model.tileWidth : 120
                        height: tiles.height
                        color: highlighted ? "#1d3b5c" : (index % 2 ? "#15181e" : "#111318")
                        border.color: highlighted ? Theme.blue : Theme.border
                        Text {
                            id: tileTitle
                            anchors { top: parent.top; left: parent.left; right: parent.right; margins: 6 }
                            text: title
                            color: kind === "rest" ? Theme.subtleText : Theme.text
                            font.pixelSize: 15
                            font.bold: true
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                        }
                        ChordDiagram {
                            readonly property bool shown: model.kind === "chord" && model.diagram !== undefined
                            visible: shown
                            anchors { top: tileTitle.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: 6 }
                            diagram: shown ? model.diagram : ({})
                        }
                        TabDiagram {
                            visible: model.kind === "note"
                            anchors { top: tileTitle.bottom; left: parent.left; right: parent.right; bottom: parent.bottom; margins: 6 }
                            string: model.string
                            fret: model.fret
                            strings: Math.max(1, model.strings)
                        }
                        MouseArea { anchors.fill: parent; onClicked: root.model.tapTile(index) }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 300
            Layout.minimumHeight: 300
            Layout.maximumHeight: 300
            spacing: 10

            Panel {
                objectName: "chordButtonsPanel"
                title: qsTr("PRIMARY CHORDS FOR SCALE")
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 430

                Grid {
                    width: parent.width
                    columns: 4
                    spacing: 6
                    Repeater {
                        model: root.model ? root.model.chordButtons : null
                        delegate: GlowButton {
                            objectName: "chordButton_" + index
                            visible: !alternate
                            width: (parent.width - 18) / 4
                            implicitHeight: 38
                            fontSize: 13
                            text: title
                            glow: model.glow
                            enabled: root.ready && title !== "" && !(root.model && root.model.playing)
                            onClicked: root.model.pushChord(index)
                        }
                    }
                }
                GroupHeading { width: parent.width; text: qsTr("ALTERNATE CHORDS FOR SCALE") }
                Grid {
                    width: parent.width
                    columns: 6
                    spacing: 6
                    Repeater {
                        model: root.model ? root.model.chordButtons : null
                        delegate: GlowButton {
                            objectName: "alternateButton_" + index
                            visible: alternate
                            width: (parent.width - 30) / 6
                            implicitHeight: 38
                            fontSize: 12
                            text: title
                            glow: model.glow
                            enabled: root.ready && title !== "" && !(root.model && root.model.playing)
                            onClicked: root.model.pushChord(index)
                        }
                    }
                }
            }

            Panel {
                objectName: "keyPanel"
                title: qsTr("KEY AND MODE")
                Layout.fillHeight: true
                Layout.preferredWidth: 190
                Layout.maximumWidth: 210

                RowLayout {
                    width: parent.width
                    spacing: 4
                    GlowButton {
                        id: rewindKey
                        objectName: "previousKeyButton"
                        implicitWidth: 44
                        text: "\u25c0"
                        enabled: root.ready && !root.model.recording && !root.model.playing
                        onClicked: root.model.previousKey()
                        onHeld: keyRepeat.start(-1)
                        onHoldEnded: keyRepeat.stop()
                    }
                    Text {
                        objectName: "keyLabel"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: root.model ? root.model.keyLabel : ""
                        color: Theme.segmentOn("green")
                        font.pixelSize: 24
                        font.bold: true
                    }
                    GlowButton {
                        objectName: "nextKeyButton"
                        implicitWidth: 44
                        text: "\u25b6"
                        enabled: root.ready && !root.model.recording && !root.model.playing
                        onClicked: root.model.nextKey()
                        onHeld: keyRepeat.start(1)
                        onHoldEnded: keyRepeat.stop()
                    }
                }
                Timer {
                    id: keyRepeat
                    property int step: 1
                    interval: 300
                    repeat: true
                    function start(s) { step = s; running = true }
                    onTriggered: step > 0 ? root.model.nextKey() : root.model.previousKey()
                }
                RowLayout {
                    width: parent.width
                    spacing: 6
                    GlowButton {
                        objectName: "majorMinorButton"
                        Layout.fillWidth: true
                        text: root.model ? root.model.scaleType : ""
                        fontSize: 13
                        enabled: root.ready && !root.model.recording && !root.model.playing
                        onClicked: root.model.toggleMajorMinor()
                    }
                    GlowButton {
                        objectName: "seventhButton"
                        implicitWidth: 56
                        text: "7th"
                        fontSize: 13
                        highlighted: root.model ? root.model.seventhsOn : false
                        onClicked: root.model.toggleSevenths()
                    }
                }
                RowLayout {
                    width: parent.width
                    spacing: 6
                    GlowButton {
                        objectName: "modesButton"
                        Layout.fillWidth: true
                        text: qsTr("Modes")
                        fontSize: 13
                        highlighted: root.model ? root.model.modesShown : false
                        enabled: root.ready && !root.model.recording
                        onClicked: root.model.toggleModes()
                    }
                    GlowButton {
                        objectName: "previousModeButton"
                        implicitWidth: 40
                        text: "\u2212"
                        enabled: root.ready && root.model.modesShown && !root.model.recording
                        onClicked: root.model.previousMode()
                    }
                    GlowButton {
                        objectName: "nextModeButton"
                        implicitWidth: 40
                        text: "+"
                        enabled: root.ready && root.model.modesShown && !root.model.recording
                        onClicked: root.model.nextMode()
                    }
                }
                Text {
                    objectName: "modeText"
                    width: parent.width
                    text: root.model ? root.model.modeText : ""
                    color: Theme.subtleText
                    font.pixelSize: 13
                    elide: Text.ElideRight
                }
            }

            Panel {
                objectName: "patternPanel"
                title: qsTr("EXAMPLE CHORD PATTERNS")
                Layout.fillHeight: true
                Layout.preferredWidth: 250
                Layout.minimumWidth: 250
                Layout.maximumWidth: 260

                PickerWheel {
                    id: patternWheel
                    objectName: "patternWheel"
                    width: parent.width
                    height: 170
                    rowHeight: 32
                    model: root.model ? root.model.patterns : []
                    enabled: root.ready
                    onReselected: index => root.model.playPattern(index)
                }
                GlowButton {
                    objectName: "playPatternButton"
                    width: parent.width
                    text: qsTr("Play pattern")
                    fontSize: 13
                    enabled: root.ready && patternWheel.currentIndex >= 0 && !root.model.playing
                    onClicked: root.model.playPattern(patternWheel.currentIndex)
                }
            }

            Panel {
                objectName: "songPanel"
                title: qsTr("SONG")
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 330

                TextField {
                    id: nameField
                    objectName: "songNameField"
                    width: parent.width
                    text: root.model ? root.model.songName : ""
                    placeholderText: qsTr("Song name")
                    enabled: root.ready && root.model.saved
                    font.pixelSize: 13
                    onAccepted: { root.model.rename(text); focus = false }
                }
                RowLayout {
                    width: parent.width
                    spacing: 5
                    GlowButton {
                        objectName: "recordButton"
                        Layout.fillWidth: true
                        implicitWidth: 44
                        text: "\u25cf"
                        glow: root.model && root.model.recording ? "red" : ""
                        enabled: root.ready
                        onClicked: root.model.record()
                    }
                    GlowButton {
                        objectName: "playButton"
                        Layout.fillWidth: true
                        implicitWidth: 44
                        text: "\u25b6"
                        glow: root.model && root.model.playing ? "green" : ""
                        enabled: root.ready && root.model.entryCount > 0
                        onClicked: root.model.play()
                    }
                    GlowButton {
                        objectName: "pauseButton"
                        Layout.fillWidth: true
                        implicitWidth: 44
                        text: "\u275a\u275a"
                        glow: root.model && root.model.paused ? "amber" : ""
                        enabled: root.ready && (root.model.recording || root.model.playing || root.model.paused)
                        onClicked: root.model.pause()
                    }
                    GlowButton {
                        objectName: "stopButton"
                        Layout.fillWidth: true
                        implicitWidth: 44
                        text: "\u25a0"
                        enabled: root.ready
                        onClicked: root.model.stop()
                    }
                    GlowButton {
                        objectName: "repeatButton"
                        Layout.fillWidth: true
                        implicitWidth: 44
                        text: "\u27f3"
                        glow: root.model && root.model.repeatOn ? "amber" : ""
                        enabled: root.ready
                        onClicked: root.model.toggleRepeat()
                    }
                }
                RowLayout {
                    width: parent.width
                    spacing: 5
                    GlowButton {
                        objectName: "saveButton"
                        Layout.fillWidth: true
                        implicitWidth: 50
                        text: qsTr("Save")
                        fontSize: 13
                        glow: root.model && root.model.saveFlashing ? "red" : ""
                        enabled: root.ready
                        onClicked: root.model.save()
                    }
                    GlowButton {
                        objectName: "songListButton"
                        Layout.fillWidth: true
                        implicitWidth: 50
                        text: qsTr("Songs")
                        fontSize: 13
                        enabled: root.ready
                        onClicked: root.model.openSongList()
                    }
                    GlowButton {
                        objectName: "stripButton"
                        Layout.fillWidth: true
                        implicitWidth: 50
                        text: qsTr("Strip")
                        fontSize: 13
                        highlighted: root.model ? root.model.showSongDetail : false
                        enabled: root.ready
                        onClicked: root.model.toggleSongDetail()
                    }
                    GlowButton {
                        objectName: "showScalesButton"
                        Layout.fillWidth: true
                        implicitWidth: 50
                        text: qsTr("Scale")
                        fontSize: 13
                        highlighted: root.model ? root.model.showScales : false
                        enabled: root.ready
                        onClicked: root.model.toggleShowScales()
                    }
                    GlowButton {
                        objectName: "exportMidiButton"
                        Layout.fillWidth: true
                        implicitWidth: 50
                        text: "MIDI"
                        fontSize: 13
                        enabled: root.ready && root.model.entryCount > 0
                        onClicked: root.model.exportMidi()
                    }
                    GlowButton {
                        objectName: "exportPdfButton"
                        Layout.fillWidth: true
                        implicitWidth: 50
                        text: "PDF"
                        fontSize: 13
                        enabled: root.ready && root.model.entryCount > 0
                        onClicked: root.model.exportChordSheet()
                    }
                }
                Text {
                    objectName: "nowPlayingText"
                    width: parent.width
                    text: root.model && root.model.nowPlaying !== "" ? qsTr("Playing: ") + root.model.nowPlaying : " "
                    color: Theme.segmentOn("blue")
                    font.pixelSize: 15
                    font.bold: true
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "songMessage"
                    width: parent.width
                    text: root.model ? root.model.message : ""
                    color: Theme.subtleText
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                    maximumLineCount: 3
                    elide: Text.ElideRight
                }
            }
        }
    }

    Connections {
        target: root.model
        function onScreenChanged() {
            const shown = root.model.songListShown
            if (shown && !songList.opened) songList.open()
            else if (!shown && songList.opened) songList.close()
        }
    }

    // The song list: numbered rows, each with its bin; a song that cannot be read is marked.
    Popup {
        id: songList
        objectName: "songListPopover"
        modal: true
        anchors.centerIn: parent
        width: Math.min(root.width - 80, 720)
        height: Math.min(root.height - 80, 520)
        onClosed: if (root.model && root.model.songListShown) root.model.closeSongList()
        background: Rectangle { radius: Theme.radius; color: Theme.panel; border.color: Theme.border }
        focus: true
        onOpened: songRows.forceActiveFocus()

        ColumnLayout {
            anchors.fill: parent
            spacing: 8
            GroupHeading { Layout.fillWidth: true; text: qsTr("SONG LIST") }
            Text {
                visible: songRows.count === 0
                text: qsTr("No songs yet: record one and save it.")
                color: Theme.subtleText
            }
            ListView {
                id: songRows
                objectName: "songRows"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: root.model ? root.model.songs : null
                currentIndex: root.model ? root.model.songListSelection : -1
                focus: true
                Keys.onDownPressed: root.model.moveSongSelection(1)
                Keys.onUpPressed: root.model.moveSongSelection(-1)
                delegate: Rectangle {
                    objectName: "songRow_" + index
                    width: songRows.width
                    height: problem !== "" ? 44 : 30
                    color: index === songRows.currentIndex ? "#1d3b5c" : "transparent"
                    Column {
                        anchors { left: parent.left; right: bin.left; verticalCenter: parent.verticalCenter; leftMargin: 8 }
                        Text {
                            width: parent.width
                            text: (damaged ? "\u26a0 " : "") + model.text
                            color: damaged ? Theme.amber : Theme.text
                            font.pixelSize: 14
                            elide: Text.ElideRight
                        }
                        Text {
                            visible: problem !== ""
                            width: parent.width
                            text: problem
                            color: Theme.amber
                            font.pixelSize: 11
                            elide: Text.ElideRight
                        }
                    }
                    MouseArea {
                        anchors { left: parent.left; right: bin.left; top: parent.top; bottom: parent.bottom }
                        onClicked: root.model.selectSong(index)
                    }
                    GlowButton {
                        id: bin
                        objectName: "songDelete_" + index
                        anchors { right: parent.right; verticalCenter: parent.verticalCenter; rightMargin: 6 }
                        implicitWidth: 72
                        implicitHeight: 26
                        fontSize: 12
                        text: qsTr("Delete")
                        glow: "red"
                        onClicked: root.model.deleteSong(index)
                    }
                }
            }
            Text {
                Layout.fillWidth: true
                text: root.model ? root.model.message : ""
                color: Theme.subtleText
                font.pixelSize: 12
                elide: Text.ElideRight
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                GlowButton {
                    objectName: "songListCancel"
                    text: qsTr("Cancel")
                    onClicked: root.model.closeSongList()
                }
                GlowButton {
                    objectName: "songListOk"
                    text: qsTr("OK")
                    onClicked: {
                        if (songRows.currentIndex >= 0) root.model.selectSong(songRows.currentIndex)
                        root.model.closeSongList()
                    }
                }
            }
        }
    }
}
