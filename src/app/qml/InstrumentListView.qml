import QtQuick
import "components"

// The visible-instrument list: a tap on a row checks or clears it; OK makes the checked
// instruments the ones the instrument chooser offers, Cancel leaves them as they were.
Rectangle {
    id: root
    property var model
    color: Theme.background
    implicitWidth: 460
    implicitHeight: 640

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
                text: m.title
            }
            Text {
                id: summary
                objectName: "visibleSummary"
                anchors { right: parent.right; rightMargin: 16; top: parent.top; topMargin: 16 }
                text: qsTr("%1 of %2 shown").arg(m.visibleCount).arg(m.rows.length)
                color: m.visibleCount > 0 ? Theme.subtleText : Theme.amber
                font.pixelSize: 12
            }

            Rectangle {
                id: frame
                anchors { left: parent.left; right: parent.right; top: heading.bottom; bottom: buttons.top; margins: 16 }
                radius: Theme.radius
                color: Theme.panel
                border.color: Theme.border
                clip: true

                Flickable {
                    id: flick
                    objectName: "instrumentListFlick"
                    anchors.fill: parent
                    anchors.margins: 6
                    contentHeight: rowsColumn.height
                    boundsBehavior: Flickable.StopAtBounds

                    Column {
                        id: rowsColumn
                        width: flick.width
                        Repeater {
                            // One delegate per instrument, kept while the flags change.
                            model: m.rows.length
                            delegate: Rectangle {
                                required property int index
                                readonly property var modelData: m.rows[index]
                                objectName: "instrumentRow_" + modelData.name
                                width: rowsColumn.width
                                height: 46
                                radius: 8
                                color: tap.pressed ? Theme.panelRaised : "transparent"
                                Text {
                                    anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                                    text: modelData.name
                                    color: modelData.visible ? Theme.text : Theme.subtleText
                                    font.pixelSize: 16
                                }
                                Rectangle {
                                    objectName: "instrumentCheck_" + modelData.name
                                    anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
                                    width: 28; height: 28; radius: 14
                                    color: "transparent"
                                    border.width: 2
                                    border.color: modelData.visible ? Theme.green : Theme.border
                                    Text {
                                        anchors.centerIn: parent
                                        text: "✓"
                                        visible: modelData.visible
                                        color: Theme.green
                                        font.pixelSize: 17
                                        font.bold: true
                                    }
                                }
                                Rectangle {
                                    anchors { left: parent.left; right: parent.right; bottom: parent.bottom; leftMargin: 14 }
                                    height: 1
                                    color: Theme.border
                                    opacity: 0.5
                                }
                                MouseArea {
                                    id: tap
                                    anchors.fill: parent
                                    onClicked: m.toggle(index)
                                }
                            }
                        }
                    }
                }
            }

            Row {
                id: buttons
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 16 }
                spacing: 24
                GlowButton {
                    objectName: "listCancel"
                    width: 130
                    text: qsTr("Cancel")
                    glow: "red"
                    onClicked: m.cancel()
                }
                GlowButton {
                    objectName: "listOk"; isDefault: true
                    width: 130
                    text: qsTr("OK")
                    glow: "green"
                    onClicked: m.ok()
                }
            }
        }
    }
}
