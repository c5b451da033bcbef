# The Chords screen: its model for the views, its view, and the fretboard it draws on.
set(DOVEDED_APP_CHORDS_SOURCES)
set(DOVEDED_APP_CHORDS_QML)
set(DOVEDED_APP_CHORDS_LIBS)
