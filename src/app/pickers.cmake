# The small choosers: instrument, visible instruments, string tuning, key, and the scale table.
add_library(doveded_app_pickers STATIC
  pickers/instrument_chooser_screen.cpp pickers/instrument_list_screen.cpp
  pickers/string_tuner_screen.cpp pickers/key_chooser_screen.cpp pickers/scale_table_screen.cpp
  pickers/user_type_editor_screen.cpp)
target_include_directories(doveded_app_pickers PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(doveded_app_pickers
  PUBLIC doveded_choosers doveded_store doveded_theory doveded_sound Qt6::Core Qt6::Qml
  PRIVATE doveded_warnings)

set(DOVEDED_APP_PICKERS_SOURCES)
set(DOVEDED_APP_PICKERS_QML
  qml/InstrumentChooserView.qml qml/InstrumentChooserIcon.qml qml/InstrumentChooserKnob.qml
  qml/InstrumentChooserWood.qml qml/InstrumentListView.qml qml/StringTunerView.qml
  qml/KeyChooserView.qml qml/ScaleTableView.qml qml/UserTypesView.qml)
set(DOVEDED_APP_PICKERS_LIBS doveded_app_pickers)
