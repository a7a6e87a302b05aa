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
    /// Parses `text` now for a later Parse of the same file with the same text, which then takes this document
    /// instead of parsing again: a large file can be parsed in one frame and built in another. Each prepared
    /// document is taken once; the last few are kept. False when the text does not parse (Parse reports it).
    static bool Prepare(const std::string& text, const std::string& file);
    /// Forgets the prepared documents that nothing took.
    static void ForgetPrepared();
};

} // namespace Engine
