# The virtual light-up guitar window: its model, over the link's virtual guitar feed, and its
# views.
add_library(doveded_app_vguitar STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/vguitar/virtual_guitar_screen.cpp)
target_include_directories(doveded_app_vguitar PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_link_libraries(doveded_app_vguitar
  PUBLIC doveded_store doveded_fretlight Qt6::Core
  PRIVATE doveded_warnings)

set(DOVEDED_APP_VGUITAR_SOURCES)
set(DOVEDED_APP_VGUITAR_QML qml/VirtualGuitarView.qml qml/VirtualGuitarWindow.qml)
set(DOVEDED_APP_VGUITAR_LIBS doveded_app_vguitar)
