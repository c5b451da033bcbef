#pragma once

namespace doveded {

// Starts the application: the hub over the Qt main loop, then the main window. Returns the
// process's exit status.
int runApplication(int argc, char** argv);

}  // namespace doveded
