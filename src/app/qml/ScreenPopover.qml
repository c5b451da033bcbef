import QtQuick
import "components"

// A popover of the feature screen in front: it opens and closes with the screen's showing flag
// for it, and tells the screen when the user closes it (it closed while still meant to show).
// The frame may also open it itself while no screen is in front.
Popover {
    id: root
    // The screen's name for it: "Tuner", "Metronome", …
    property string name: ""
    property bool showing: false
    // A popup closed during its opening animation stays on screen: it closes once open.
    property bool closeWhenOpen: false

    onShowingChanged: {
        closeWhenOpen = false
        if (showing) open()
        else if (!visible || opened) close()
        else closeWhenOpen = true
    }
    Component.onCompleted: if (showing) open()
    onOpened: if (closeWhenOpen) {
        closeWhenOpen = false
        close()
    }
    onClosed: if (showing && app.screen.active) app.screen.popoverDismissedByUser(name)
}
