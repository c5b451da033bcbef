# The tuner window and popover in the application: the adapter its views bind to, and the
# views. Included by src/app; the views are served at qrc:/ beside Main.qml.
set(DOVEDED_APP_TUNER_SOURCES ${CMAKE_CURRENT_LIST_DIR}/tuner_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tuner_screen.h)
set(DOVEDED_APP_TUNER_QML ${CMAKE_CURRENT_LIST_DIR}/TunerView.qml
    ${CMAKE_CURRENT_LIST_DIR}/TunerWindow.qml)
foreach(view IN LISTS DOVEDED_APP_TUNER_QML)
  get_filename_component(alias ${view} NAME)
  set_source_files_properties(${view} PROPERTIES QT_RESOURCE_ALIAS ${alias})
endforeach()
set(DOVEDED_APP_TUNER_LIBS doveded_tuner_screen)
