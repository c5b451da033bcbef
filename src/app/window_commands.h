#pragma once

#include <string_view>
#include <vector>

namespace doveded {

// The window menu's commands with their keyboard shortcuts: the one table the menu bar, the
// command runner and the help pages' shortcut check read.
struct WindowCommand {
    std::string_view command;   // what AppController::runCommand takes
    std::string_view title;     // the menu text, with its & mnemonic
    std::string_view shortcut;  // in QKeySequence's portable text form
};

inline const std::vector<WindowCommand>& windowCommands() {
    static const std::vector<WindowCommand> commands = {
        {"tuner", "&Tuner", "Ctrl+Shift+T"},
        {"metronome", "&Metronome", "Ctrl+Shift+M"},
        {"fretlight", "&Fretlight Guitar…", "Ctrl+Shift+L"},
        {"instruments", "&Instrument Selection", "Ctrl+Shift+I"},
        {"virtualGuitar", "&Virtual Guitar", "Ctrl+Shift+G"},
        {"userTypes", "Your &Chords and Scales…", "Ctrl+Shift+U"},
        {"settings", "&Settings…", "Ctrl+,"},
        {"dark", "&Dark Colours", "Ctrl+Shift+D"},
        {"help", "Doveded &Help", "F1"},
        {"quit", "&Quit", "Ctrl+Q"},
    };
    return commands;
}

}  // namespace doveded
