import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Doveded.Fretboard
import "qrc:/components"

// The Instrument Comparison screen under the shared toolbar: the two instruments' boards one
// above the other, each with its instrument, capo and tuning buttons beside it, and below them
// instrument 1's fingerings, the shared key and chord-type wheels with the chord's name, and
// instrument 2's fingerings.
Rectangle {
    id: root
    // The ComparisonScreen.
    property var model
    readonly property bool ready: model !== null && model !== undefined && model.ready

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
        }
        function onListsChanged() {
            root.follow(keyWheel, root.model.keyIndex)
            root.follow(typeWheel, root.model.chordTypeIndex)
        }
    }
    Component.onCompleted: if (model) {
        follow(keyWheel, model.keyIndex)
        follow(typeWheel, model.chordTypeIndex)
    }

    // One instrument's board with its buttons at its side.
    component InstrumentBoard: RowLayout {
        id: side
        property int instrument: 1
        readonly property string prefix: instrument === 2 ? "instrument2" : "instrument1"
        readonly property bool piano: root.model ? (instrument === 2 ? root.model.pianoMode2
                                                                      : root.model.pianoMode) : false
        readonly property int capo: root.model ? (instrument === 2 ? root.model.capoFret2
                                                                    : root.model.capoFret) : 0
        spacing: 8

        ColumnLayout {
            Layout.preferredWidth: 136
            Layout.maximumWidth: 136
            Layout.fillHeight: true
            spacing: 6
            GlowButton {
                objectName: side.prefix + "Button"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                fontSize: 13
                text: root.model ? (side.instrument === 2 ? root.model.instrumentName2
                                                          : root.model.instrumentName) : ""
                enabled: root.ready
                highlighted: root.model ? (side.instrument === 2 ? root.model.instrumentHighlighted2
                                                                  : root.model.instrumentHighlighted) : false
                onClicked: root.model.chooseInstrument(side.instrument)
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                GlowButton {
                    objectName: side.prefix + "CapoButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    implicitWidth: 60
                    fontSize: 12
                    text: side.capo > 0 ? qsTr("Capo %1").arg(side.capo) : qsTr("Capo")
                    enabled: root.ready && !side.piano
                    highlighted: side.capo > 0
                    onClicked: root.model.toggleCapo(side.instrument)
                }
                GlowButton {
                    objectName: side.prefix + "TuningButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    implicitWidth: 60
                    fontSize: 12
                    text: qsTr("Tune")
                    enabled: root.ready && !side.piano
                    highlighted: root.model ? (side.instrument === 2 ? root.model.tuningHighlighted2
                                                                      : root.model.tuningHighlighted) : false
                    onClicked: root.model.tuneStrings(side.instrument)
                }
            }
            Item { Layout.fillHeight: true }
        }

        Rectangle {
            objectName: side.prefix + "BoardFrame"
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: Theme.radius
            color: "#0b0d11"
            border.color: Theme.border
            clip: true

            Loader {
                objectName: side.prefix + "BoardLoader"
                anchors.fill: parent
                anchors.margins: 3
                active: root.model !== null && root.model !== undefined
                sourceComponent: side.piano ? keyboardItem : neckItem
            }
            Component {
                id: neckItem
                Fretboard {
                    objectName: side.prefix + "Fretboard"
                    numberStripHeight: 16
                    board: side.instrument === 2 ? root.model.fretboard2 : root.model.fretboard
                }
            }
            Component {
                id: keyboardItem
                PianoKeyboard {
                    objectName: side.prefix + "Keyboard"
                    board: side.instrument === 2 ? root.model.fretboard2 : root.model.fretboard
                }
            }
        }
    }

    // A titled group whose content fills what its heading leaves.
    component Group: Rectangle {
        id: group
        property string title: ""
        default property alias content: body.data
        radius: Theme.radius
        color: Theme.panel
        border.color: Theme.border
        GroupHeading {
            id: heading
            text: group.title
            anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        }
        Item {
            id: body
            anchors {
                left: parent.left; right: parent.right; bottom: parent.bottom
                top: heading.bottom; margins: 10
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        InstrumentBoard {
            objectName: "instrument1Side"
            instrument: 1
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 110
        }
        InstrumentBoard {
            objectName: "instrument2Side"
            instrument: 2
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 110
        }

        RowLayout {
            objectName: "comparisonPickers"
            Layout.fillWidth: true
            // The wheels keep three rows in sight; the boards take what is left.
            Layout.preferredHeight: Math.max(176, Math.min(236, root.height * 0.36))
            Layout.maximumHeight: Layout.preferredHeight
            Layout.minimumHeight: 176
            spacing: 8

            Group {
                objectName: "instrument1Panel"
                title: root.model ? root.model.instrumentTitle : ""
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 300
                Layout.minimumWidth: 200
                FingeringWheel {
                    id: fingeringWheel1
                    objectName: "instrument1FingeringWheel"
                    name: "instrument1Fingering"
                    emptyName: "instrument1NoFingerings"
                    anchors.fill: parent
                    rowHeight: height / 3
                    enabled: root.ready
                    namesOnly: root.model ? root.model.pianoMode : false
                    fingerings: root.model ? root.model.fingerings : null
                    chosenIndex: root.model ? root.model.fingeringIndex : -1
                    onMoved: index => root.model.selectFingering(1, index)
                    onReselected: root.model.reselectFingering(1)
                }
            }

            Group {
                objectName: "chordSelectionPanel"
                title: root.model ? root.model.selectionTitle : ""
                Layout.fillHeight: true
                Layout.fillWidth: true
                Layout.preferredWidth: 300
                Layout.minimumWidth: 220
                Layout.maximumWidth: 340

                ColumnLayout {
                    anchors.fill: parent
                    spacing: 6
                    Text {
                        objectName: "chordLabel"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        text: root.model ? root.model.chordLabel : ""
                        color: Theme.segmentOn("green")
                        font.pixelSize: 18
                        font.bold: true
                        font.family: "DejaVu Sans Mono"
                        elide: Text.ElideRight
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        spacing: 6
                        PickerWheel {
                            id: keyWheel
                            objectName: "keyWheel"
                            Layout.fillHeight: true
                            Layout.preferredWidth: 60
                            visibleItemCount: 3
                            rowHeight: 30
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
                            visibleItemCount: 3
                            rowHeight: 30
                            enabled: root.ready
                            model: root.model ? root.model.chordTypeNames : []
                            onMoved: index => root.model.selectChordType(index)
                            onReselected: index => root.model.selectChordType(index)
                        }
                    }
                }
            }

            Group {
                objectName: "instrument2Panel"
                title: root.model ? root.model.instrumentTitle2 : ""
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 300
                Layout.minimumWidth: 200
                FingeringWheel {
                    id: fingeringWheel2
                    objectName: "instrument2FingeringWheel"
                    name: "instrument2Fingering"
                    emptyName: "instrument2NoFingerings"
                    anchors.fill: parent
                    rowHeight: height / 3
                    enabled: root.ready
                    namesOnly: root.model ? root.model.pianoMode2 : false
                    fingerings: root.model ? root.model.fingerings2 : null
                    chosenIndex: root.model ? root.model.fingeringIndex2 : -1
                    onMoved: index => root.model.selectFingering(2, index)
                    onReselected: root.model.reselectFingering(2)
                }
            }
        }
    }
}
