# The small choosers: instrument, visible instruments, string tuning, key, and the scale table.
set(DOVEDED_APP_PICKERS_SOURCES)
set(DOVEDED_APP_PICKERS_QML)
set(DOVEDED_APP_PICKERS_LIBS)
