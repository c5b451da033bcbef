# The metronome window and popover in the application: the adapter its views bind to, and the
# views. Included by src/app; the views are served at qrc:/ beside Main.qml.
set(DOVEDED_APP_METRONOME_SOURCES ${CMAKE_CURRENT_LIST_DIR}/metronome_screen.cpp
    ${CMAKE_CURRENT_LIST_DIR}/metronome_screen.h)
set(DOVEDED_APP_METRONOME_QML ${CMAKE_CURRENT_LIST_DIR}/MetronomeView.qml
    ${CMAKE_CURRENT_LIST_DIR}/MetronomeWindow.qml)
foreach(view IN LISTS DOVEDED_APP_METRONOME_QML)
  get_filename_component(alias ${view} NAME)
  set_source_files_properties(${view} PROPERTIES QT_RESOURCE_ALIAS ${alias})
endforeach()
set(DOVEDED_APP_METRONOME_LIBS doveded_metronome_screen)
