/*
 * Keeps the JSON pointer of the value being read as one growing string, stamps it on errors, and
 * queues object references together with it until their targets can be looked up.
 */
#include "engine/assets/FieldReader.h"

namespace Engine {

void FieldReader::PushLocation(std::string_view part)
{
    // The length before the part is saved, so that PopLocation can cut it off whatever its escaped
    // length.
    _stack.push_back(_location.size());
    _location += '/';
    for (char c : part) {
        if (c == '~')
            _location += "~0";
        else if (c == '/')
            _location += "~1";
        else
            _location += c;
    }
}

void FieldReader::Error(const std::string& message) { ErrorAt(_location, message); }

void FieldReader::ErrorAt(const std::string& location, const std::string& message)
{
    if (!_error.empty())
        return;
    _error = _file + ": at " + (location.empty() ? std::string("/") : location) + ": " + message;
}

void FieldReader::DeferObjectReference(const std::string& path, std::function<bool(GameObject&)> assign,
                                       std::function<bool(const TypeInfo*)> fits, size_t index)
{
    // The location is copied, since _location will have moved on by the time the reference is
    // resolved.
    _pending.push_back({path, _location, std::move(assign), std::move(fits), index});
}

} // namespace Engine
