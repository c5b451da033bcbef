import QtQuick
import QtQuick.Controls.Basic

// A popover over the main window: a rounded panel with a title bar, an information button
// (helpTopic) and a close button, dimming what is behind it.
Popup {
    id: root
    property string title: ""
    property string helpTopic: ""
    default property alias content: body.data
    signal helpClicked(string topic)

    modal: true
    dim: true
    padding: 0
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: Math.min(parent ? parent.width - 40 : 600, 640)
    height: Math.min(parent ? parent.height - 40 : 600, 720)
    closePolicy: Popup.CloseOnEscape
    // Takes the keyboard when it opens, so that Escape reaches it without a click first.
    focus: true

    // Enter presses the popover's default button (its OK), when one is shown and enabled.
    function defaultButton(item) {
        if (!item || !item.visible) return null
        if (item.isDefault === true && item.enabled) return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = defaultButton(item.children[i])
            if (found) return found
        }
        return null
    }
    function pressDefault() {
        const button = defaultButton(contentItem)
        if (button) button.clicked()
        return button !== null
    }

    enter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 140 } }
    exit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 } }

    background: Rectangle {
        radius: 18
        color: Theme.background
        border.color: Theme.border
        border.width: 1
    }

    Item {
        anchors.fill: parent
        focus: true
        Keys.onReturnPressed: (event) => { event.accepted = root.pressDefault() }
        Keys.onEnterPressed: (event) => { event.accepted = root.pressDefault() }

        Rectangle {
            id: titleBar
            anchors { left: parent.left; right: parent.right; top: parent.top }
            height: 52
            radius: 18
            gradient: Gradient {
                GradientStop { position: 0; color: Theme.backgroundTop }
                GradientStop { position: 1; color: Theme.background }
            }
            Text {
                anchors.centerIn: parent
                text: root.title
                color: Theme.text
                font.pixelSize: 19
                font.bold: true
                font.letterSpacing: 1.5
            }
            GlowButton {
                objectName: "popoverHelp"
                visible: root.helpTopic !== ""
                anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
                width: 36; height: 36; radius: 18
                text: "i"
                onClicked: root.helpClicked(root.helpTopic)
            }
            GlowButton {
                objectName: "popoverClose"
                anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
                width: 36; height: 36; radius: 18
                text: "✕"
                onClicked: root.close()
            }
        }

        Item {
            id: body
            anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: parent.bottom }
            anchors.margins: 12
        }
    }
}
