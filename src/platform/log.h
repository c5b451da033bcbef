#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace doveded {

enum class LogLevel { Debug, Info, Warning, Error };

// One plain line per call. The sink defaults to standard error; tests may capture it.
void log(LogLevel level, std::string_view line);
inline void logInfo(std::string_view line) {
    log(LogLevel::Info, line);
}
inline void logWarning(std::string_view line) {
    log(LogLevel::Warning, line);
}
inline void logError(std::string_view line) {
    log(LogLevel::Error, line);
}

// Logs the line only the first time this key is seen in the process.
void logOnce(std::string_view key, LogLevel level, std::string_view line);

using LogSink = std::function<void(LogLevel, std::string_view)>;
// Replaces the sink; returns the previous one. An empty sink restores standard error.
LogSink setLogSink(LogSink sink);
// Lines below this level are dropped (Info by default; DOVEDED_LOG=debug lowers it).
void setLogLevel(LogLevel level);

}  // namespace doveded
