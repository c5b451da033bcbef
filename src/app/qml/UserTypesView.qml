import QtQuick
import QtQuick.Controls.Basic
import "components"

// The user's own chord and scale types: a name, the degrees as typed (1 ♭3 5, b and # do
// too), chord or scale, and the notes spelled live in a chosen key with the reason while the
// definition cannot be kept. Below, the types already kept, to change or delete.
Rectangle {
    id: root
    property var model
    signal closeRequested()
    color: Theme.background
    implicitWidth: 520
    implicitHeight: 680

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
                id: form
                anchors { left: parent.left; right: parent.right; top: parent.top; margins: 16 }
                spacing: 10

                GroupHeading { width: parent.width; text: qsTr("A CHORD OR SCALE TYPE OF YOUR OWN") }

                Row {
                    spacing: 10
                    GlowButton {
                        objectName: "kindChord"
                        width: 110
                        text: qsTr("Chord")
                        highlighted: !m.scale
                        onClicked: m.scale = false
                    }
                    GlowButton {
                        objectName: "kindScale"
                        width: 110
                        text: qsTr("Scale")
                        highlighted: m.scale
                        onClicked: m.scale = true
                    }
                }
                TextField {
                    id: nameField
                    objectName: "typeName"
                    width: parent.width
                    height: 40
                    placeholderText: qsTr("Name")
                    text: m.name
                    onTextEdited: m.name = text
                }
                TextField {
                    id: degreesField
                    objectName: "typeDegrees"
                    width: parent.width
                    height: 40
                    placeholderText: qsTr("Degrees, for example 1 ♭3 5 (9)")
                    text: m.degrees
                    onTextEdited: m.degrees = text
                    onAccepted: if (m.canSave) m.save()
                }
                Row {
                    spacing: 10
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Spelled in")
                        color: Theme.subtleText
                        font.pixelSize: 14
                    }
                    ComboBox {
                        objectName: "typeKey"
                        width: 90
                        height: 40
                        model: m.keys
                        currentIndex: m.keyIndex
                        onActivated: (index) => m.keyIndex = index
                    }
                }
                Rectangle {
                    width: parent.width
                    height: 46
                    radius: 8
                    color: "#07080a"
                    border.color: Theme.border
                    Text {
                        objectName: "typeSpelling"
                        anchors.centerIn: parent
                        text: m.spelling
                        color: Theme.segmentOn("blue")
                        font.pixelSize: 20
                        font.bold: true
                    }
                }
                Text {
                    objectName: "typeProblem"
                    width: parent.width
                    text: m.problem !== "" ? m.problem : m.status
                    visible: text !== ""
                    color: m.problem !== "" ? Theme.red : Theme.green
                    wrapMode: Text.WordWrap
                    font.pixelSize: 13
                }
                Row {
                    spacing: 12
                    GlowButton {
                        objectName: "typeSave"
                        width: 110
                        text: qsTr("Save")
                        glow: m.canSave ? "green" : ""
                        enabled: m.canSave
                        onClicked: m.save()
                    }
                    GlowButton {
                        objectName: "typeNew"
                        width: 110
                        text: qsTr("New")
                        onClicked: m.clear()
                    }
                    GlowButton {
                        objectName: "typeClose"
                        width: 110
                        text: qsTr("Close")
                        onClicked: root.closeRequested()
                    }
                }
                GroupHeading { width: parent.width; text: qsTr("KEPT") }
            }

            ListView {
                objectName: "userTypeList"
                anchors { left: parent.left; right: parent.right; top: form.bottom; bottom: parent.bottom; margins: 16 }
                clip: true
                spacing: 6
                model: m.userTypes
                boundsBehavior: Flickable.StopAtBounds
                delegate: Rectangle {
                    required property var modelData
                    width: ListView.view.width
                    height: 44
                    radius: 8
                    color: Theme.panel
                    border.color: Theme.border
                    Text {
                        anchors { left: parent.left; leftMargin: 10; right: buttons.left; verticalCenter: parent.verticalCenter }
                        elide: Text.ElideRight
                        text: (modelData.scale ? qsTr("Scale") : qsTr("Chord")) + " · " + modelData.name
                              + "   " + modelData.degrees
                        color: Theme.text
                        font.pixelSize: 14
                    }
                    Row {
                        id: buttons
                        anchors { right: parent.right; rightMargin: 6; verticalCenter: parent.verticalCenter }
                        spacing: 6
                        GlowButton {
                            objectName: "edit_" + modelData.name
                            height: 34
                            text: qsTr("Edit")
                            onClicked: m.edit(modelData.name, modelData.scale)
                        }
                        GlowButton {
                            objectName: "delete_" + modelData.name
                            height: 34
                            text: qsTr("Delete")
                            glow: "red"
                            onClicked: m.remove(modelData.name, modelData.scale)
                        }
                    }
                }
            }
        }
    }
}
