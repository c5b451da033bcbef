/*
 * One process-wide state, built on first use, holds the sink, the minimum level and the keys
 * logOnce has seen, all behind one mutex. A line below the minimum is dropped. Any other line goes
 * to the installed sink or, when none is set, to standard error.
 */
#include "platform/log.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

namespace doveded {

namespace {

struct LogState {
    std::mutex mutex;
    LogSink sink;
    std::set<std::string, std::less<>> onceKeys;
    // DOVEDED_LOG is read once, when the state is first built; any value other than debug or quiet
    // keeps Info.
    LogLevel minimum = [] {
        const char* env = std::getenv("DOVEDED_LOG");
        if (env && std::strcmp(env, "debug") == 0) return LogLevel::Debug;
        if (env && std::strcmp(env, "quiet") == 0) return LogLevel::Error;
        return LogLevel::Info;
    }();
};

LogState& state() {
    static LogState s;
    return s;
}

const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "";
}

}  // namespace

void log(LogLevel level, std::string_view line) {
    auto& s = state();
    LogSink sink;
    {
        std::lock_guard lock(s.mutex);
        if (level < s.minimum) return;
        // The sink is copied and called after the lock is released, so a sink that logs or
        // replaces the sink does not deadlock.
        sink = s.sink;
    }
    if (sink) {
        sink(level, line);
        return;
    }
    std::fprintf(stderr, "doveded [%s] %.*s\n", levelName(level), static_cast<int>(line.size()),
                 line.data());
}

void logOnce(std::string_view key, LogLevel level, std::string_view line) {
    {
        auto& s = state();
        std::lock_guard lock(s.mutex);
        if (!s.onceKeys.emplace(key).second) return;
    }
    log(level, line);
}

LogSink setLogSink(LogSink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.sink, std::move(sink));
}

void setLogLevel(LogLevel level) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.minimum = level;
}

}  // namespace doveded
