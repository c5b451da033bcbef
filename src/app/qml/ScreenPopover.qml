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

    // Set while the screen wants it gone; cleared once it is.
    property bool wantClosed: false

    onShowingChanged: {
        closeWhenOpen = false
        wantClosed = !showing
        if (showing) open()
        else if (!visible || opened) close()
        else closeWhenOpen = true
    }
    Component.onCompleted: if (showing) open()
    onOpened: if (closeWhenOpen) {
        closeWhenOpen = false
        close()
    }
    onClosed: {
        wantClosed = false
        if (showing && app.screen.active) app.screen.popoverDismissedByUser(name)
    }
    // A close that met a transition at the wrong moment on a busy machine is asked again, so
    // the popover never stays up once its screen has let it go.
    Timer {
        interval: 400
        repeat: true
        running: root.wantClosed && root.visible
        onTriggered: root.close()
    }
}
