import QtQuick
import QtQuick.Window
import "components"

// The tuner in a window of its own.
Window {
    id: root
    property var model
    title: qsTr("Instrument Tuner")
    width: 560
    height: 540
    minimumWidth: 400
    minimumHeight: 420
    color: Theme.background

    TunerView {
        anchors.fill: parent
        model: root.model
    }
}
