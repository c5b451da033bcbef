import QtQuick
import QtQuick.Controls.Basic
import "components"

// The hamburger menu: section headers, rows with check marks, dimmed disabled rows. A chosen
// command runs once the popup has finished closing, so that what it opens is not hidden by
// the closing animation.
Popup {
    id: root
    property var items: []
    property string pendingCommand: ""
    signal chosen(string command)

    width: 280
    padding: 6
    modal: true
    dim: false
    height: Math.min(list.contentHeight + 12, parent ? parent.height - y - 10 : 600)

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 } }
    onClosed: {
        if (pendingCommand !== "") {
            var c = pendingCommand
            pendingCommand = ""
            chosen(c)
        }
    }

    background: Rectangle {
        radius: 14
        color: Theme.panel
        border.color: Theme.border
    }

    ListView {
        id: list
        anchors.fill: parent
        model: root.items
        interactive: contentHeight > height
        delegate: Item {
            width: list.width
            height: modelData.header ? 30 : 44
            Text {
                visible: modelData.header
                anchors { left: parent.left; leftMargin: 10; bottom: parent.bottom; bottomMargin: 4 }
                text: modelData.title.toUpperCase()
                color: Theme.heading
                font.pixelSize: 11
                font.bold: true
                font.letterSpacing: 2
            }
            Rectangle {
                visible: !modelData.header
                anchors.fill: parent
                anchors.margins: 2
                radius: 8
                color: rowArea.pressed ? Qt.rgba(0.18, 0.6, 1.0, 0.3) : "transparent"
                opacity: modelData.enabled ? 1 : 0.4
                Text {
                    anchors { left: parent.left; leftMargin: 14; verticalCenter: parent.verticalCenter }
                    text: modelData.title
                    color: modelData.checked ? Theme.green : Theme.text
                    font.pixelSize: 16
                }
                Text {
                    visible: modelData.checked
                    anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                    text: "✓"
                    color: Theme.green
                    font.pixelSize: 18
                    font.bold: true
                }
                MouseArea {
                    id: rowArea
                    objectName: "menu_" + modelData.command
                    anchors.fill: parent
                    enabled: modelData.enabled
                    onClicked: {
                        root.pendingCommand = modelData.command
                        root.close()
                    }
                }
            }
        }
    }
}
