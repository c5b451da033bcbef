import QtQuick

// A labelled on/off setting: the button glows green when on and red when off.
Item {
    id: root
    property string text: ""
    property bool checked: false
    signal toggled()

    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    implicitHeight: 44

    Text {
        anchors { left: parent.left; right: button.left; rightMargin: 8; verticalCenter: parent.verticalCenter }
        text: root.text
        color: Theme.text
        font.pixelSize: 15
        elide: Text.ElideRight
    }
    GlowButton {
        id: button
        objectName: root.objectName !== "" ? root.objectName + "Button" : ""
        anchors { right: parent.right; verticalCenter: parent.verticalCenter }
        width: 76; height: 36
        text: root.checked ? qsTr("ON") : qsTr("OFF")
        glow: root.checked ? "green" : "red"
        onClicked: root.toggled()
    }
}
