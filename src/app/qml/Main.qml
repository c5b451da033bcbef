import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import QtQml.Models
import "components"

// The main window: the menu bar, the tool bar with the hamburger menu, the tabs of the feature
// screens (the bar hidden with one screen or none), the popovers, and the secondary windows.
// Closing it ends the program.
ApplicationWindow {
    id: root
    // Room for the toolbar and a feature screen at their natural size.
    width: 1280
    height: 880
    minimumWidth: 640
    minimumHeight: 480
    visible: true
    title: app.windowTitle
    color: Theme.background

    property var tunerWindow: null
    property var metronomeWindow: null
    property var helpWindow: null
    property var instrumentWindow: null
    property var virtualGuitarWindow: null

    Binding { target: Theme; property: "dark"; value: app.dark }

    // The controls' own colours (the menus and their items among them) follow the theme.
    palette {
        window: Theme.panel
        windowText: Theme.text
        base: Theme.panel
        alternateBase: Theme.panelRaised
        text: Theme.text
        button: Theme.panelRaised
        buttonText: Theme.text
        brightText: Theme.text
        mid: Theme.border
        dark: Theme.border
        light: Theme.panelRaised
        midlight: Theme.panelRaised
        highlight: Theme.heading
        highlightedText: Theme.dark ? "#0b0d11" : "#ffffff"
        placeholderText: Theme.subtleText
        toolTipBase: Theme.panelRaised
        toolTipText: Theme.text
    }

    onClosing: {
        app.mainWindowClosing()
        Qt.quit()
    }

    // Bringing a window forward is the platform's to grant; the offscreen one cannot.
    function bringForward(w) {
        if (Qt.platform.pluginName !== "offscreen") w.raise()
        w.requestActivate()
    }
    function openTuner() {
        if (app.openTunerWindow()) {
            tunerWindow = tunerWindowComponent.createObject(null, { model: app.tuner })
            tunerWindow.show()
        } else if (tunerWindow) {
            bringForward(tunerWindow)
        }
    }
    function openMetronome() {
        if (app.openMetronomeWindow()) {
            metronomeWindow = metronomeWindowComponent.createObject(null, { model: app.metronome })
            metronomeWindow.show()
        } else if (metronomeWindow) {
            bringForward(metronomeWindow)
        }
    }
    // One instrument choice window; a second request brings the first forward.
    function openInstrumentWindow() {
        if (!app.choosers) return
        if (app.openInstrumentWindow()) {
            app.choosers.prepareWindowChooser()
            instrumentWindow = instrumentWindowComponent.createObject(null, { model: app.choosers.windowChooser })
            instrumentWindow.show()
        } else if (instrumentWindow) {
            bringForward(instrumentWindow)
        }
    }
    // One virtual guitar window; opening it switches the virtual guitar on.
    function openVirtualGuitar() {
        if (!app.virtualGuitar) return
        if (app.virtualGuitar.open()) {
            virtualGuitarWindow = virtualGuitarWindowComponent.createObject(null, { model: app.virtualGuitar })
            virtualGuitarWindow.show()
        } else if (virtualGuitarWindow) {
            bringForward(virtualGuitarWindow)
        }
    }
    function openHelp() {
        if (!helpWindow) helpWindow = helpWindowComponent.createObject(null, { model: app.help })
        if (helpWindow.visible) bringForward(helpWindow)
        helpWindow.show()
    }

    Connections {
        target: app
        function onTunerRequested() { root.openTuner() }
        function onMetronomeRequested() { root.openMetronome() }
        function onSettingsRequested() {
            // In front of a screen the screen's flag opens it, so that its button lights.
            if (!app.screen.active) settingsPopover.open()
            else if (!app.screen.showingSettings) app.screen.togglePopover("Settings")
        }
        function onFretlightRequested() { fretlightPopover.open() }
        function onUserTypesRequested() { userTypesPopover.open() }
        function onHelpRequested() { root.openHelp() }
        function onInstrumentWindowRequested() { root.openInstrumentWindow() }
        function onVirtualGuitarRequested() { root.openVirtualGuitar() }
        function onQuitRequested() { root.close() }
        function onMenuDismissRequested() { hamburger.close() }
        function onAlertRequested(title, message, button) {
            alert.title = title
            alert.message = message
            alert.button = button
            alert.open()
        }
    }

    Component {
        id: tunerWindowComponent
        TunerWindow {
            onClosing: {
                app.tunerWindowClosed()
                root.tunerWindow = null
                destroy()
            }
        }
    }
    Component {
        id: metronomeWindowComponent
        MetronomeWindow {
            onClosing: {
                app.metronomeWindowClosed()
                root.metronomeWindow = null
                destroy()
            }
        }
    }
    Component {
        id: helpWindowComponent
        HelpWindow {}
    }
    Component {
        id: instrumentWindowComponent
        Window {
            id: instrumentWindowItem
            property var model
            title: qsTr("Instrument Selection")
            width: 560
            height: 720
            color: Theme.background
            InstrumentChooserView {
                anchors.fill: parent
                model: instrumentWindowItem.model
            }
            Connections {
                target: app.choosers
                function onWindowChooserClosed() { instrumentWindowItem.close() }
            }
            onClosing: {
                app.instrumentWindowClosed()
                root.instrumentWindow = null
                destroy()
            }
        }
    }
    Component {
        id: virtualGuitarWindowComponent
        VirtualGuitarWindow {
            onClosing: {
                app.virtualGuitar.windowClosed()
                root.virtualGuitarWindow = null
                destroy()
            }
        }
    }

    // A window-menu command, its title and shortcut from the program's shortcut table.
    component WindowAction: Action {
        property string command
        text: app.commandTitle(command)
        shortcut: app.commandShortcut(command)
        onTriggered: app.runCommand(command)
    }

    // A chooser over the screen. In a window smaller than the chooser, its view is drawn smaller
    // as a whole rather than scrolled, so that its buttons (OK, Cancel) are always in reach.
    component ChooserPopover: ScreenPopover {
        id: chooserPopover
        property Component view
        property real viewWidth: 480
        property real viewHeight: 640
        onHelpClicked: (topic) => app.showHelp("help:anchor=" + topic)
        width: Math.min((parent ? parent.width : 640) - 20, viewWidth + 24)
        height: Math.min((parent ? parent.height : 600) - 20, viewHeight + 76)
        Item {
            id: chooserArea
            objectName: "chooserArea"
            anchors.fill: parent
            clip: true
            readonly property real fit: Math.min(1, width / chooserPopover.viewWidth,
                                                 height / chooserPopover.viewHeight)
            Loader {
                id: chooserLoader
                width: chooserArea.width / Math.max(0.1, chooserArea.fit)
                height: chooserArea.height / Math.max(0.1, chooserArea.fit)
                scale: chooserArea.fit
                transformOrigin: Item.TopLeft
                active: chooserPopover.visible && chooserPopover.view !== null
                sourceComponent: chooserPopover.view
            }
        }
    }

    menuBar: MenuBar {
        id: menuBar
        objectName: "menuBar"
        background: Rectangle { color: Theme.backgroundTop }
        delegate: MenuBarItem {
            id: menuBarItem
            contentItem: Text {
                text: menuBarItem.text.replace("&", "")
                color: Theme.text
                font.pixelSize: 14
            }
            background: Rectangle {
                color: menuBarItem.highlighted ? Theme.panelRaised : "transparent"
                radius: 4
            }
        }
        Menu {
            title: qsTr("&Window")
            WindowAction { command: "tuner" }
            WindowAction { command: "metronome" }
            WindowAction { command: "fretlight" }
            WindowAction { command: "instruments" }
            WindowAction { command: "virtualGuitar" }
            WindowAction { command: "userTypes" }
            WindowAction { command: "settings" }
            WindowAction { command: "dark"; checkable: true; checked: app.dark }
            MenuSeparator {}
            WindowAction { command: "help" }
            WindowAction { command: "quit" }
        }
    }

    // The registry's menus with their Control-key commands, ahead of the window menu.
    Instantiator {
        model: app.menuBarMenus
        delegate: Menu {
            id: registryMenu
            readonly property int menuIndex: index
            title: modelData.title
            Instantiator {
                model: registryMenu.menuIndex >= 0 ? modelData.entries : []
                delegate: MenuItem {
                    id: entryItem
                    // The entry as it is now, read again whenever the registry changes.
                    readonly property var entry: app.menuRevision >= 0
                                                 ? app.menuBarEntry(registryMenu.menuIndex, index) : ({})
                    action: Action {
                        text: entryItem.entry.title || ""
                        shortcut: entryItem.entry.shortcut || ""
                        enabled: entryItem.entry.enabled === true
                        checkable: entryItem.entry.checked === true
                        checked: entryItem.entry.checked === true
                        onTriggered: {
                            app.runMenuBarEntry(registryMenu.menuIndex, index)
                            // Choosing a checked entry toggles it here; the mark is the
                            // registry's to give.
                            checked = Qt.binding(() => entryItem.entry.checked === true)
                        }
                    }
                }
                onObjectAdded: (i, item) => registryMenu.insertItem(i, item)
                onObjectRemoved: (i, item) => registryMenu.removeItem(item)
            }
        }
        onObjectAdded: (i, menu) => menuBar.insertMenu(i, menu)
        onObjectRemoved: (i, menu) => menuBar.removeMenu(menu)
    }

    header: Rectangle {
        height: 58
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.backgroundTop }
            GradientStop { position: 1; color: Theme.background }
        }
        Row {
            anchors { left: parent.left; leftMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 10
            GlowButton {
                id: hamburgerButton
                objectName: "hamburger"
                width: 46; height: 42
                text: "☰"; fontSize: 20
                onClicked: {
                    if (hamburger.opened) {
                        hamburger.close()
                    } else {
                        app.openMenu()
                        hamburger.open()
                    }
                }
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: "Doveded"
                color: Theme.text
                font.pixelSize: 22
                font.bold: true
                font.letterSpacing: 1
            }
        }
        // The tools as windows, until a feature screen brings its own toolbar.
        Row {
            visible: !app.screen.active
            anchors { right: parent.right; rightMargin: 10; verticalCenter: parent.verticalCenter }
            spacing: 8
            GlowButton { objectName: "toolTuner"; text: qsTr("Tuner"); glow: app.tunerShowing ? "blue" : ""; onClicked: app.runCommand("tuner") }
            GlowButton { objectName: "toolMetronome"; text: qsTr("Metronome"); glow: app.metronomeShowing ? "blue" : ""; onClicked: app.runCommand("metronome") }
            GlowButton { objectName: "toolSettings"; text: qsTr("Settings"); onClicked: app.runCommand("settings") }
            GlowButton { objectName: "toolFretlight"; text: qsTr("Fretlight"); onClicked: app.runCommand("fretlight") }
            GlowButton { objectName: "toolHelp"; width: 42; text: "?"; onClicked: app.runCommand("help") }
        }
    }

    footer: TabBar {
        id: tabBar
        objectName: "tabBar"
        visible: app.tabBarVisible
        currentIndex: app.currentIndex
        onCurrentIndexChanged: app.selectTabBarView(currentIndex)
        background: Rectangle { color: "#000000" }
        Repeater {
            model: app.screens
            TabButton {
                text: modelData
                contentItem: Text {
                    text: modelData
                    horizontalAlignment: Text.AlignHCenter
                    color: index === app.currentIndex ? Theme.heading : "#c0c0c0"
                    font.pixelSize: 14
                }
                background: Rectangle { color: "transparent" }
            }
        }
    }

    // The feature screens arrive as tabs; until one is there the window greets the player with
    // the tools.
    Item {
        id: content
        objectName: "content"
        anchors.fill: parent
        focus: true
        Keys.onLeftPressed: app.selectPreviousIndex()
        Keys.onRightPressed: app.selectNextIndex()

        // The screen in front under the shared toolbar.
        ScreenToolbar {
            id: screenToolbar
            objectName: "screenToolbar"
            anchors { left: parent.left; right: parent.right; top: parent.top }
            visible: app.screen.active
            model: app.screen
        }
        Loader {
            id: featureView
            objectName: "featureView"
            anchors { left: parent.left; right: parent.right; top: screenToolbar.bottom; bottom: parent.bottom }
            visible: app.screen.active
            // The first screen is built while the window already shows: its many items would
            // otherwise hold back the first frame. Later screens are built at once when their
            // tab is chosen: built in the background, views such as the wheels were left
            // undrawn by the threaded renderer until the window changed size.
            property bool firstLoaded: false
            asynchronous: !firstLoaded
            onLoaded: firstLoaded = true
            // The screen in front comes with its view and the model the view binds to.
            readonly property var viewModel: app.screenModel
            readonly property string viewSource: app.screenView
            // Made at its final size: wheels laid out at no size first would be laid out twice.
            function load() {
                if (viewSource === "") setSource("")
                else setSource(viewSource, { model: app.screenModel, width: width, height: height })
            }
            onViewSourceChanged: load()
            Component.onCompleted: if (viewSource !== "") load()
        }

        Column {
            anchors.centerIn: parent
            spacing: 22
            visible: app.screens.length === 0
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Doveded"
                color: Theme.text
                font.pixelSize: 44
                font.bold: true
                font.letterSpacing: 3
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Chords, scales and practice tools for fretted instruments")
                color: Theme.subtleText
                font.pixelSize: 16
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 18
                Repeater {
                    model: [
                        { title: qsTr("Tuner"), glyph: "♪", command: "tuner" },
                        { title: qsTr("Metronome"), glyph: "♩", command: "metronome" },
                        { title: qsTr("Fretlight"), glyph: "✦", command: "fretlight" },
                        { title: qsTr("Settings"), glyph: "⚙", command: "settings" }
                    ]
                    Rectangle {
                        objectName: "tile_" + modelData.command
                        width: 150; height: 150
                        radius: 22
                        color: tileArea.pressed ? Theme.panelRaised : Theme.panel
                        border.color: Theme.border
                        Column {
                            anchors.centerIn: parent
                            spacing: 8
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData.glyph
                                color: Theme.heading
                                font.pixelSize: 48
                            }
                            Text {
                                anchors.horizontalCenter: parent.horizontalCenter
                                text: modelData.title
                                color: Theme.text
                                font.pixelSize: 16
                                font.bold: true
                            }
                        }
                        MouseArea {
                            id: tileArea
                            anchors.fill: parent
                            onClicked: app.runCommand(modelData.command)
                        }
                    }
                }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Version %1").arg(app.version)
                color: Theme.subtleText
                font.pixelSize: 13
            }
        }
    }

    HamburgerMenu {
        id: hamburger
        objectName: "hamburgerMenu"
        x: 10
        y: 4
        sections: app.menuSections
        onToggleSection: (section) => app.toggleMenuSection(section)
        onChooseRow: (section, row) => app.chooseMenuRow(section, row)
        onAnimatingChanged: (animating) => app.setMenuAnimating(animating)
    }

    ScreenPopover {
        id: settingsPopover
        objectName: "settingsPopover"
        name: "Settings"
        showing: app.screen.showingSettings
        title: qsTr("Settings")
        helpTopic: "settings"
        onHelpClicked: (topic) => app.showHelp("help:anchor=" + topic)
        Loader {
            anchors.fill: parent
            active: settingsPopover.opened || settingsPopover.visible
            sourceComponent: SettingsView {
                model: app.settings
            }
        }
        Connections {
            target: app.settings
            function onClosed() {
                app.screen.settingsClosed()
                settingsPopover.close()
            }
        }
    }

    // The user's own chord and scale types; the screen in front lists them again on closing.
    Popover {
        id: userTypesPopover
        objectName: "userTypesPopover"
        title: qsTr("Your Chords and Scales")
        width: Math.min((parent ? parent.width : 640) - 20, 540)
        height: Math.min((parent ? parent.height : 720) - 20, 700)
        Loader {
            anchors.fill: parent
            active: userTypesPopover.opened || userTypesPopover.visible
            sourceComponent: UserTypesView {
                model: app.userTypes
                onCloseRequested: userTypesPopover.close()
            }
        }
        onClosed: app.screen.typesChanged()
    }

    // Alerts of the frame (low memory).
    Popover {
        id: alert
        objectName: "alert"
        property string message: ""
        property string button: ""
        width: Math.min((parent ? parent.width : 640) - 20, 420)
        height: 220
        Column {
            anchors.fill: parent
            spacing: 16
            Text {
                width: parent.width
                text: alert.message
                color: Theme.text
                font.pixelSize: 16
                wrapMode: Text.WordWrap
            }
            GlowButton {
                objectName: "alertButton"
                anchors.right: parent.right
                text: alert.button
                onClicked: alert.close()
            }
        }
    }

    ScreenPopover {
        id: fretlightPopover
        objectName: "fretlightPopover"
        name: "FretlightConfig"
        showing: app.screen.showingFretlightConfig
        title: qsTr("Fretlight Guitar")
        helpTopic: "fretlight"
        width: Math.min((parent ? parent.width : 640) - 20, 480)
        height: Math.min((parent ? parent.height : 600) - 20, 520)
        onHelpClicked: (topic) => app.showHelp("help:anchor=" + topic)
        Loader {
            anchors.fill: parent
            active: fretlightPopover.visible
            sourceComponent: FretlightConfigView {
                model: app.fretlight
            }
        }
        Connections {
            target: app.fretlight
            function onClosed() { fretlightPopover.close() }
        }
    }

    // The tuner over the screen: it listens while shown and lets the microphone go when hidden.
    ScreenPopover {
        id: tunerPopover
        objectName: "tunerPopover"
        name: "Tuner"
        // A tuner window of its own shows it instead.
        showing: app.screen.showingTuner && !app.tunerShowing
        title: qsTr("Instrument Tuner")
        helpTopic: "tuner"
        width: Math.min((parent ? parent.width : 640) - 20, 560)
        height: Math.min((parent ? parent.height : 600) - 20, 600)
        onHelpClicked: (topic) => app.showHelp("help:anchor=" + topic)
        Loader {
            objectName: "tunerPopoverView"
            anchors.fill: parent
            active: tunerPopover.visible
            sourceComponent: TunerView { model: app.tuner }
        }
    }

    // The metronome over the screen. Minimised, it goes on clicking and its button stays lit.
    ScreenPopover {
        id: metronomePopover
        objectName: "metronomePopover"
        name: "Metronome"
        showing: app.screen.showingMetronome && !app.metronomeShowing
        title: qsTr("Metronome")
        helpTopic: "metronome"
        width: Math.min((parent ? parent.width : 640) - 20, 540)
        height: Math.min((parent ? parent.height : 600) - 20, 860)
        onHelpClicked: (topic) => app.showHelp("help:anchor=" + topic)
        Loader {
            objectName: "metronomePopoverView"
            anchors.fill: parent
            active: metronomePopover.visible
            // Drawn a little smaller where that lets it fit (Play and Stop in reach); scrolled
            // only in windows smaller still.
            sourceComponent: Flickable {
                id: metronomeScroll
                clip: true
                readonly property real fit: Math.max(0.75, Math.min(1, height / metronomeView.implicitHeight))
                contentHeight: metronomeView.implicitHeight * fit
                MetronomeView {
                    id: metronomeView
                    width: metronomeScroll.width / metronomeScroll.fit
                    height: implicitHeight
                    scale: metronomeScroll.fit
                    transformOrigin: Item.TopLeft
                    model: app.metronome
                }
            }
        }
        Connections {
            target: app.metronome
            enabled: metronomePopover.visible
            function onMinimiseRequested() { app.screen.popoverDismissedByUser("Metronome") }
            function onCloseRequested() { app.screen.popoverDismissedByUser("Metronome") }
        }
    }

    // Help on the screen's page.
    ScreenPopover {
        id: helpPopover
        objectName: "helpPopover"
        name: "Help"
        showing: app.screen.showingHelp
        title: qsTr("Help")
        onAboutToShow: app.help.open("help:anchor=" + app.screen.helpPage)
        Loader {
            anchors.fill: parent
            active: helpPopover.visible
            sourceComponent: HelpView { model: app.help }
        }
    }

    // The choosers of the screen in front.
    ChooserPopover {
        id: instrumentChooserPopover
        objectName: "instrumentChooserPopover"
        name: "InstrumentChooser"
        // The instrument choice window shows it instead.
        showing: app.choosers !== null && app.screen.showingInstrumentChooser && !app.instrumentWindowShowing
        title: qsTr("Instrument Selection")
        helpTopic: "instrument-selection"
        viewWidth: 560
        viewHeight: 720
        onAboutToShow: app.choosers.prepareInstrumentChooser(app.screen.instrumentChooserSlot)
        // Shown for one slot, it turns to the other when the screen asks for that one.
        readonly property int slot: app.screen.instrumentChooserSlot
        onSlotChanged: if (visible) app.choosers.prepareInstrumentChooser(slot)
        view: InstrumentChooserView { model: app.choosers.instrumentChooser }
    }
    ChooserPopover {
        id: stringTunerPopover
        objectName: "stringTunerPopover"
        name: "StringTuner"
        showing: app.choosers !== null && app.screen.showingStringTuner
        title: qsTr("String Tuning")
        helpTopic: "instrument-selection"
        viewWidth: 440
        viewHeight: 820
        onAboutToShow: app.choosers.prepareStringTuner(app.screen.stringTunerSlot)
        readonly property int slot: app.screen.stringTunerSlot
        onSlotChanged: if (visible) app.choosers.prepareStringTuner(slot)
        view: StringTunerView { model: app.choosers.stringTuner }
    }
    ChooserPopover {
        id: instrumentListPopover
        objectName: "instrumentListPopover"
        name: "InstrumentList"
        showing: app.choosers !== null && app.screen.showingInstrumentList
        title: qsTr("Instruments")
        helpTopic: "instrument-selection"
        viewWidth: 460
        viewHeight: 640
        onAboutToShow: app.choosers.prepareInstrumentList()
        view: InstrumentListView { model: app.choosers.instrumentList }
    }
    ChooserPopover {
        id: scaleTablePopover
        objectName: "scaleTablePopover"
        name: "ScaleTable"
        showing: app.choosers !== null && app.screen.showingScaleTable
        title: qsTr("Scale Table")
        helpTopic: "scale-table"
        viewWidth: 820
        viewHeight: 720
        onAboutToShow: app.choosers.prepareScaleTable()
        view: ScaleTableView { model: app.choosers.scaleTable }
    }
    // The key chooser is the frame's: no screen flag of its own.
    ChooserPopover {
        id: keyChooserPopover
        objectName: "keyChooserPopover"
        name: "KeyChooser"
        showing: app.choosers !== null && app.choosers.keyChooserShowing
        title: qsTr("Key")
        helpTopic: "scale-table"
        viewWidth: 420
        viewHeight: 300
        onClosed: if (app.choosers) app.choosers.keyChooserClosed()
        view: KeyChooserView { model: app.choosers.keyChooser }
    }
}
