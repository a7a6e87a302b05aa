#include "engine/assets/FieldReader.h"

namespace Engine {

void FieldReader::Error(const std::string& message)
{
    if (!_error.empty())
        return;
    _error = _file + ": at " + (_location.empty() ? std::string("/") : _location) + ": " + message;
}

void FieldReader::DeferObjectReference(const std::string& path, std::function<bool(GameObject&)> assign)
{
    _pending.push_back({path, _location, std::move(assign)});
}

} // namespace Engine
