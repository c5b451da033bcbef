import QtQuick
import QtQuick.Controls.Basic
import "qrc:/components"

// The game's options: the key, the note the note buttons start on, the highest fret asked and
// the switches. OK applies them; closing it any other way leaves the game as it was.
Popover {
    id: root
    // The FretboardGameScreen.
    property var model
    readonly property var titles: model ? model.optionGroupTitles : []

    title: qsTr("Game Options")
    helpTopic: "gameOptions"
    width: Math.min(parent ? parent.width - 40 : 560, 560)
    height: Math.min(parent ? parent.height - 40 : 700, 700)
    onHelpClicked: if (root.model) root.model.optionsHelp()
    // Closed by its own button or Escape: the options are dismissed.
    onClosed: if (root.model && root.model.optionsShowing) root.model.optionsCancel()

    component Stepper: Row {
        id: stepper
        property string text: ""
        property string back: ""
        property string forward: ""
        property string prefix: ""
        spacing: 8
        GlowButton {
            objectName: stepper.prefix + "Back"
            width: 44; height: 40
            text: "◀"
            onClicked: root.model.optionAction(stepper.back)
        }
        Rectangle {
            width: 180; height: 52; radius: 8
            color: "#07080a"
            border.color: Theme.border
            Text {
                objectName: stepper.prefix + "Text"
                anchors.centerIn: parent
                horizontalAlignment: Text.AlignHCenter
                text: stepper.text
                color: Theme.segmentOn("blue")
                font.pixelSize: 16
                font.bold: true
            }
        }
        GlowButton {
            objectName: stepper.prefix + "Forward"
            width: 44; height: 40
            text: "▶"
            onClicked: root.model.optionAction(stepper.forward)
        }
    }

    Flickable {
        anchors.fill: parent
        anchors.bottomMargin: 56
        contentHeight: body.implicitHeight
        clip: true
        Column {
            id: body
            width: parent.width
            spacing: 10

            GroupHeading { width: parent.width; text: root.titles.length > 0 ? root.titles[0] : "" }
            Stepper {
                prefix: "optionKey"
                text: root.model ? root.model.optionKeyLine : ""
                back: "keyBack"
                forward: "keyForward"
            }
            GroupHeading { width: parent.width; text: root.titles.length > 1 ? root.titles[1] : "" }
            Stepper {
                prefix: "optionStartNote"
                text: root.model ? root.model.optionStartNote : ""
                back: "startNoteBack"
                forward: "startNoteForward"
            }
            GroupHeading { width: parent.width; text: root.titles.length > 2 ? root.titles[2] : "" }
            Stepper {
                prefix: "optionMaxFret"
                text: root.model ? root.model.optionMaxFret : ""
                back: "maxFretDown"
                forward: "maxFretUp"
            }
            GroupHeading { width: parent.width; text: root.titles.length > 3 ? root.titles[3] : "" }
            ToggleRow {
                objectName: "optionNoteRace"
                text: qsTr("Note race")
                checked: root.model ? root.model.optionNoteRace : false
                onToggled: root.model.optionAction("noteRace")
            }
            GroupHeading { width: parent.width; text: root.titles.length > 4 ? root.titles[4] : "" }
            ToggleRow {
                objectName: "optionLimitToScale"
                text: qsTr("Only notes of the key's scale")
                checked: root.model ? root.model.optionLimitToScale : false
                onToggled: root.model.optionAction("limitToScale")
            }
            ToggleRow {
                objectName: "optionSharpFlat"
                text: qsTr("Show ♯ and ♭ hints")
                checked: root.model ? root.model.optionSharpFlat : false
                onToggled: root.model.optionAction("sharpFlat")
            }
            GroupHeading { width: parent.width; text: root.titles.length > 5 ? root.titles[5] : "" }
            ToggleRow {
                objectName: "optionOneHanded"
                text: qsTr("One-handed mode")
                checked: root.model ? root.model.optionOneHanded : false
                onToggled: root.model.optionAction("oneHanded")
            }
        }
    }
    Row {
        anchors { right: parent.right; bottom: parent.bottom }
        spacing: 10
        GlowButton {
            objectName: "optionsCancel"
            text: qsTr("Cancel")
            onClicked: root.model.optionsCancel()
        }
        GlowButton {
            objectName: "optionsOk"; isDefault: true
            text: qsTr("OK")
            glow: "green"
            onClicked: root.model.optionsOk()
        }
    }
}
