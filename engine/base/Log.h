#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

enum class LogLevel { Debug, Info, Warning, Error };

/// Engine-wide logging with replaceable sinks, so tests can capture what the game says.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view message);
    static void Debug(std::string_view message) { Write(LogLevel::Debug, message); }
    static void Info(std::string_view message) { Write(LogLevel::Info, message); }
    static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
    static void Error(std::string_view message) { Write(LogLevel::Error, message); }

    /// Adds a sink; returns an id for RemoveSink. The console sink is there from the start.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    /// Messages below this level reach no sink.
    static void SetMinimumLevel(LogLevel level);
    static LogLevel MinimumLevel();
    /// Turns the built-in console sink (stderr) on or off.
    static void SetConsoleEnabled(bool enabled);
};

/// Captures every log line while it lives; tests use it as a witness.
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    explicit LogCapture(bool silenceConsole = true);
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<Line>& Lines() const { return _lines; }
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    /// The captured lines of one level, each followed by a newline ("" when there are none).
    std::string TextOf(LogLevel level) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<Line> _lines;
    int _sinkId = -1;
    bool _consoleWas = true;
};

} // namespace Engine
