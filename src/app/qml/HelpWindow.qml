import QtQuick
import QtQuick.Window
import "components"

// The help pages in a window of their own.
Window {
    id: root
    property var model
    title: qsTr("Doveded Help") + (model && model.title !== "" ? " — " + model.title : "")
    width: 640
    height: 720
    color: Theme.background
    HelpView {
        anchors.fill: parent
        model: root.model
    }
}
