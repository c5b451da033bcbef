# The tuner window and popover in the application: the adapter its views bind to, and the
# views. Included by src/app; the views are served at qrc:/ beside Main.qml.
set(DOVEDED_APP_TUNER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tuner_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tuner_screen.h)
set(DOVEDED_APP_TUNER_QML ${CMAKE_CURRENT_LIST_DIR}/TunerView.qml
    ${CMAKE_CURRENT_LIST_DIR}/TunerWindow.qml)
doveded_app_views_at_root(${DOVEDED_APP_TUNER_QML})
set(DOVEDED_APP_TUNER_LIBS doveded_tuner_screen)
