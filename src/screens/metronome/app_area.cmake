# The metronome window and popover in the application: the adapter its views bind to, and the
# views. Included by src/app; the views are served at qrc:/ beside Main.qml.
set(DOVEDED_APP_METRONOME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/metronome_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/metronome_screen.h)
set(DOVEDED_APP_METRONOME_QML ${CMAKE_CURRENT_LIST_DIR}/MetronomeView.qml
    ${CMAKE_CURRENT_LIST_DIR}/MetronomeWindow.qml)
doveded_app_views_at_root(${DOVEDED_APP_METRONOME_QML})
set(DOVEDED_APP_METRONOME_LIBS doveded_metronome_screen)
