import QtQuick
import "components"

// The scale reference table: the current key's scale (interval names and notes) and a generic
// table of intervals, degrees and the chromatic scale from every root. It reads the current
// key and scale type each time it is shown.
Rectangle {
    id: root
    property var model
    color: Theme.background
    implicitWidth: 820
    implicitHeight: 720

    Component.onCompleted: if (model) model.refresh()
    onVisibleChanged: if (visible && model) model.refresh()

    Loader {
        anchors.fill: parent
        active: !!root.model
        sourceComponent: content
    }

    Component {
        id: content
        Item {
            readonly property var m: root.model
            readonly property real headerWidth: 96
            readonly property real cellWidth: (width - 32 - headerWidth) / 12

            Flickable {
                anchors { left: parent.left; right: parent.right; top: parent.top; bottom: closeButton.top; margins: 16 }
                contentHeight: sectionsColumn.height
                clip: true
                boundsBehavior: Flickable.StopAtBounds

                Column {
                    id: sectionsColumn
                    width: parent.width
                    spacing: 14

                    Repeater {
                        model: m.sections
                        delegate: Rectangle {
                            required property var modelData
                            required property int index
                            readonly property int sectionIndex: index
                            width: sectionsColumn.width
                            height: sectionBody.height + 20
                            radius: Theme.radius
                            color: Theme.panel
                            border.color: Theme.border

                            Column {
                                id: sectionBody
                                x: 10; y: 10
                                width: parent.width - 20
                                spacing: 2
                                GroupHeading {
                                    objectName: "scaleSection_" + sectionIndex
                                    width: parent.width
                                    text: modelData.title
                                }
                                Item { width: 1; height: 6 }
                                Repeater {
                                    model: modelData.rows
                                    delegate: Row {
                                        required property var modelData
                                        required property int index
                                        readonly property int rowIndex: index
                                        height: 28
                                        Text {
                                            width: headerWidth - 4
                                            height: parent.height
                                            verticalAlignment: Text.AlignVCenter
                                            text: modelData.header
                                            color: Theme.heading
                                            font.pixelSize: 13
                                            font.bold: true
                                            elide: Text.ElideRight
                                        }
                                        Repeater {
                                            model: modelData.cells
                                            delegate: Rectangle {
                                                required property var modelData
                                                required property int index
                                                objectName: "scaleCell_" + sectionIndex + "_" + rowIndex + "_" + index
                                                property string text: modelData.text
                                                width: cellWidth - 2
                                                height: 26
                                                radius: 4
                                                color: modelData.greyed ? "#22262e" : "#07080a"
                                                border.color: Theme.border
                                                opacity: modelData.halfOpacity ? 0.5 : 1.0
                                                // Long interval names shrink to fit.
                                                Text {
                                                    anchors.centerIn: parent
                                                    width: parent.width - 4
                                                    height: parent.height - 2
                                                    horizontalAlignment: Text.AlignHCenter
                                                    verticalAlignment: Text.AlignVCenter
                                                    wrapMode: Text.WordWrap
                                                    fontSizeMode: Text.Fit
                                                    minimumPixelSize: 7
                                                    text: modelData.text
                                                    color: modelData.greyed ? Theme.subtleText : Theme.segmentOn("blue")
                                                    font.pixelSize: 13
                                                    font.bold: true
                                                }
                                            }
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }

            GlowButton {
                id: closeButton
                objectName: "scaleTableClose"; isDefault: true
                anchors { horizontalCenter: parent.horizontalCenter; bottom: parent.bottom; bottomMargin: 14 }
                width: 130
                text: qsTr("Done")
                glow: "blue"
                onClicked: m.close()
            }
        }
    }
}
