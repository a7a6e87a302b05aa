#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace Engine {

/// Parses content files. Comments (// and /* */) are allowed, since maps are written by hand; a key written
/// twice in one object is an error rather than a silent loss of the first value.
class JsonDocument {
public:
    /// The parsed document, or null with `error` set to "file: parse error at line L, column C: ..." (or
    /// "file: at /pointer: duplicate key ...").
    static std::shared_ptr<const nlohmann::json> Parse(const std::string& text, const std::string& file,
                                                       std::string& error);
};

} // namespace Engine
