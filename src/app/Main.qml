import QtQuick
import QtQuick.Window

Window {
    id: root
    width: 1024
    height: 700
    minimumWidth: 480
    minimumHeight: 320
    visible: true
    title: "Doveded"
    color: "#1e1f22"

    Column {
        anchors.centerIn: parent
        spacing: 8
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Doveded"
            color: "#f0f0f0"
            font.pixelSize: 40
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Version %1").arg(appVersion)
            color: "#a0a0a0"
            font.pixelSize: 14
        }
    }
}
