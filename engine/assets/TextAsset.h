#pragma once

#include <memory>
#include <string>

namespace Engine {

/// A text file under the resource folder (".txt" or ".json"), loaded as it is: configuration, catalogues.
class TextAsset {
public:
    explicit TextAsset(std::string text) : _text(std::move(text)) {}
    const std::string& Text() const { return _text; }

private:
    std::string _text;
};

} // namespace Engine
