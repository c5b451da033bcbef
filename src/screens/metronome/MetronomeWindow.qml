import QtQuick
import QtQuick.Window
import "components"

// The metronome in a window of its own. "Minimise" closes the window and the clicks go on;
// "Close" stops them first.
Window {
    id: root
    property var model
    title: qsTr("Metronome")
    width: 540
    height: 860
    minimumWidth: 460
    minimumHeight: 820
    color: Theme.background

    MetronomeView {
        anchors.fill: parent
        model: root.model
    }
    Connections {
        target: root.model
        function onCloseRequested() { root.close() }
        function onMinimiseRequested() { root.close() }
    }
}
