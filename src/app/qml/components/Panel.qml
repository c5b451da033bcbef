import QtQuick

// A rounded group of controls under its heading.
Rectangle {
    id: root
    property string title: ""
    default property alias content: column.data
    property alias spacing: column.spacing

    implicitWidth: column.implicitWidth + 28
    implicitHeight: column.implicitHeight + (heading.visible ? heading.implicitHeight + 34 : 28)
    radius: Theme.radius
    color: Theme.panel
    border.color: Theme.border

    GroupHeading {
        id: heading
        text: root.title
        visible: root.title !== ""
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 14 }
    }
    Column {
        id: column
        spacing: 10
        anchors { left: parent.left; right: parent.right; margins: 14 }
        y: heading.visible ? heading.y + heading.height + 14 : 14
    }
}
