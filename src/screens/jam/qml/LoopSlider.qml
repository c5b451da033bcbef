import QtQuick
import QtQuick.Controls.Basic
import "qrc:/components"

// The loop: two handles over the song, 0 to 1. Holding a handle while the song plays pauses it;
// letting go moves the song to the loop's start (play goes on when play is pressed). A double
// click (or double tap) on a handle sets the loop back to the whole song.
RangeSlider {
    id: root
    property real lowerValue: 0
    property real upperValue: 1
    signal loopMoved(real lower, real upper)
    signal touched()
    signal released()
    signal resetRequested()

    property double lastPress: 0
    property int lastHandle: -1

    from: 0
    to: 1
    stepSize: 0
    first.value: lowerValue
    second.value: upperValue
    first.onMoved: loopMoved(first.value, second.value)
    second.onMoved: loopMoved(first.value, second.value)

    // A second press of the same handle soon after the first is a double click.
    function pressed(handle, down) {
        if (down) {
            const now = Date.now()
            if (handle === lastHandle && now - lastPress < 350) {
                lastPress = 0
                lastHandle = -1
                resetRequested()
                return
            }
            lastPress = now
            lastHandle = handle
            touched()
        } else {
            released()
        }
    }
    first.onPressedChanged: pressed(0, first.pressed)
    second.onPressedChanged: pressed(1, second.pressed)

    background: Rectangle {
        x: root.leftPadding
        y: root.topPadding + root.availableHeight / 2 - height / 2
        width: root.availableWidth
        height: 6
        radius: 3
        color: Theme.panelRaised
        border.color: Theme.border
        Rectangle {
            x: root.first.visualPosition * parent.width
            width: (root.second.visualPosition - root.first.visualPosition) * parent.width
            height: parent.height
            radius: 3
            color: root.enabled ? Theme.amber : Theme.border
        }
    }
    first.handle: Rectangle {
        objectName: "loopStartHandle"
        x: root.leftPadding + root.first.visualPosition * (root.availableWidth - width)
        y: root.topPadding + root.availableHeight / 2 - height / 2
        implicitWidth: 22
        implicitHeight: 22
        radius: 11
        color: root.first.pressed ? Theme.heading : Theme.panelRaised
        border.color: root.enabled ? Theme.amber : Theme.border
        border.width: 2
    }
    second.handle: Rectangle {
        objectName: "loopEndHandle"
        x: root.leftPadding + root.second.visualPosition * (root.availableWidth - width)
        y: root.topPadding + root.availableHeight / 2 - height / 2
        implicitWidth: 22
        implicitHeight: 22
        radius: 11
        color: root.second.pressed ? Theme.heading : Theme.panelRaised
        border.color: root.enabled ? Theme.amber : Theme.border
        border.width: 2
    }
}
