import QtQuick
import QtQuick.Controls.Basic
import "components"

// The hamburger menu: sections under headers that open on a tap (with their arrows), rows with
// check marks tinted green or blue, dimmed disabled rows. A chosen row is routed by the model
// once the popover has finished animating away.
Popup {
    id: root
    property var sections: []
    signal toggleSection(int section)
    signal chooseRow(int section, int row)
    signal animatingChanged(bool animating)

    width: 340
    padding: 6
    modal: true
    dim: false
    height: Math.min(list.contentHeight + 12, parent ? parent.height - y - 10 : 600)

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 120 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 100 }
    }
    onAboutToShow: animatingChanged(true)
    onOpened: animatingChanged(false)
    onAboutToHide: animatingChanged(true)
    onClosed: animatingChanged(false)

    background: Rectangle {
        radius: 14
        color: Theme.panel
        border.color: Theme.border
    }

    ListView {
        id: list
        anchors.fill: parent
        clip: true
        model: root.sections
        interactive: contentHeight > height
        delegate: Column {
            id: sectionColumn
            readonly property int sectionIndex: index
            readonly property var section: modelData
            width: list.width

            Rectangle {
                visible: sectionColumn.section.category !== ""
                objectName: "menuSection_" + sectionColumn.section.category
                width: parent.width
                height: visible ? 40 : 0
                color: headerArea.pressed ? Theme.panelRaised : "transparent"
                radius: 8
                Text {
                    anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                    text: (sectionColumn.section.open ? "▾  " : "▸  ") + sectionColumn.section.category.toUpperCase()
                    color: Theme.heading
                    font.pixelSize: 12
                    font.bold: true
                    font.letterSpacing: 2
                }
                MouseArea {
                    id: headerArea
                    anchors.fill: parent
                    onClicked: root.toggleSection(sectionColumn.sectionIndex)
                }
            }
            Repeater {
                model: sectionColumn.section.rows
                Rectangle {
                    objectName: "menuRow_" + modelData.title
                    width: sectionColumn.width
                    height: 44
                    radius: 8
                    color: rowArea.pressed ? Qt.rgba(0.18, 0.6, 1.0, 0.3) : "transparent"
                    opacity: modelData.opacity
                    readonly property color tint: modelData.tint === "green" ? Theme.green : Theme.blue
                    Text {
                        anchors { left: parent.left; leftMargin: 18; verticalCenter: parent.verticalCenter }
                        text: modelData.title
                        color: modelData.checked ? parent.tint : Theme.text
                        font.pixelSize: 16
                    }
                    Text {
                        visible: modelData.checked
                        anchors { right: parent.right; rightMargin: 14; verticalCenter: parent.verticalCenter }
                        text: "✓"
                        color: parent.tint
                        font.pixelSize: 18
                        font.bold: true
                    }
                    MouseArea {
                        id: rowArea
                        anchors.fill: parent
                        enabled: modelData.enabled
                        onClicked: root.chooseRow(sectionColumn.sectionIndex, index)
                    }
                }
            }
            Rectangle {
                visible: sectionColumn.section.rows.length > 0
                width: parent.width
                height: 1
                color: Theme.border
            }
        }
    }
}
