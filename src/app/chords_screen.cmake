# The Chords screen: its model for the views, its view, and the fretboard it draws on.
set(DOVEDED_APP_CHORDS_SOURCES chords_screen.cpp chords_screen.h)
set(DOVEDED_APP_CHORDS_QML qml/ChordsView.qml qml/ChordsFingeringWheel.qml
    qml/ChordsDiagram.qml)
set(DOVEDED_APP_CHORDS_LIBS doveded_chords doveded_fretboard_qt doveded_fretboard_qtplugin)
