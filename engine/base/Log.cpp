/*
 * Sends each log message to stderr and to the registered sinks, all through one shared LogState.
 * Write drops messages below the minimum level before either output sees them. LogCapture is a
 * scoped sink that collects lines for later queries and puts the console setting back when
 * destroyed.
 */
#include "engine/base/Log.h"

#include <cstdio>
#include <map>

namespace Engine {
namespace {

struct LogState {
    std::map<int, Log::Sink> sinks;
    int nextId = 1;
    LogLevel minimum = LogLevel::Info;
    bool console = true;
};

LogState& State()
{
    // Built on first use, so logging also works from the constructors of other static objects.
    static LogState state;
    return state;
}

const char* Prefix(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return "[debug] ";
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "[warning] ";
    case LogLevel::Error: return "[error] ";
    }
    return "";
}

} // namespace

void Log::Write(LogLevel level, std::string_view message)
{
    LogState& state = State();
    if (level < state.minimum)
        return;
    // The length is passed explicitly because a string_view need not end in a null character.
    if (state.console)
        std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()), message.data());
    // A sink may remove itself while being called: iterate over a copy of the ids.
    std::vector<int> ids;
    ids.reserve(state.sinks.size());
    for (auto& [id, sink] : state.sinks)
        ids.push_back(id);
    for (int id : ids) {
        // Looked up again because an earlier sink may have removed this one. A sink added during
        // the loop first hears the next message.
        auto it = state.sinks.find(id);
        if (it != state.sinks.end())
            it->second(level, message);
    }
}

int Log::AddSink(Sink sink)
{
    LogState& state = State();
    int id = state.nextId++;
    state.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) { State().sinks.erase(id); }
void Log::SetMinimumLevel(LogLevel level) { State().minimum = level; }
LogLevel Log::MinimumLevel() { return State().minimum; }
void Log::SetConsoleEnabled(bool enabled) { State().console = enabled; }

LogCapture::LogCapture(bool silenceConsole)
{
    _consoleWas = State().console;
    if (silenceConsole)
        Log::SetConsoleEnabled(false);
    // The sink holds this, so the destructor must remove it before _lines goes away.
    _sinkId = Log::AddSink([this](LogLevel level, std::string_view text) { _lines.push_back({level, std::string(text)}); });
}

LogCapture::~LogCapture()
{
    Log::RemoveSink(_sinkId);
    // Restores the setting found at construction, so nested captures must end in reverse order.
    Log::SetConsoleEnabled(_consoleWas);
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

// Counts matching lines, not occurrences: a line holding the text twice adds one.
int LogCapture::Count(std::string_view text) const
{
    int n = 0;
    for (const Line& line : _lines)
        if (line.text.find(text) != std::string::npos)
            ++n;
    return n;
}

std::string LogCapture::TextOf(LogLevel level) const
{
    std::string out;
    for (const Line& line : _lines)
        if (line.level == level)
            out += line.text + "\n";
    return out;
}

} // namespace Engine
