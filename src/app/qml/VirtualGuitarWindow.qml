import QtQuick
import QtQuick.Window
import "components"

// The virtual light-up guitar in a window of its own. While it is open the virtual guitar is
// switched on (the model's open() and windowClosed()).
Window {
    id: root
    property var model
    title: qsTr("Virtual Guitar")
    width: 1040
    height: 300
    minimumWidth: 640
    minimumHeight: 220
    color: Theme.background

    VirtualGuitarView {
        anchors.fill: parent
        model: root.model
    }
}
