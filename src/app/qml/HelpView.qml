import QtQuick
import QtQuick.Controls.Basic
import "components"

// A help page: our own HTML; help links open here, others in the browser.
Rectangle {
    id: root
    property var model
    color: Theme.background

    Row {
        id: bar
        anchors { left: parent.left; right: parent.right; top: parent.top; margins: 10 }
        spacing: 10
        GlowButton {
            objectName: "helpContents"
            text: qsTr("Contents")
            onClicked: root.model.open("help:anchor=index")
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: root.model ? root.model.title : ""
            color: Theme.text
            font.pixelSize: 20
            font.bold: true
        }
    }
    Flickable {
        id: flick
        anchors { left: parent.left; right: parent.right; top: bar.bottom; bottom: parent.bottom; margins: 14 }
        contentHeight: page.height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Text {
            id: page
            objectName: "helpPage"
            width: flick.width - 12
            // Links in our colours, which the pages leave to the viewer.
            text: root.model ? "<style>a { color: " + Theme.heading + "; }</style>" + root.model.html : ""
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
            color: Theme.text
            linkColor: Theme.heading
            font.pixelSize: 15
            onLinkActivated: (link) => { if (!root.model.followLink(link)) Qt.openUrlExternally(link) }
            onTextChanged: flick.contentY = 0
        }
    }
}
