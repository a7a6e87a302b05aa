/*
 * Turns a resource path into a disk path and reads the JSON found there, reporting failure through
 * a return value and a message. Valid text is parsed once; only broken text goes through a second,
 * event-based parse, whose handler captures the parser's own explanation.
 */
#include "engine/anim/detail/AnimationFile.h"

#include "engine/assets/Resources.h"
#include "engine/platform/os/FileSystem.h"

#include <nlohmann/json.hpp>

namespace Engine {

namespace {

/// Accepts every parse event and keeps the parser's description of the first syntax error.
struct ParseErrorFinder {
    using json = nlohmann::json;
    std::string message;

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return true; }
    bool key(json::string_t&) { return true; }
    bool end_object() { return true; }
    bool start_array(std::size_t) { return true; }
    bool end_array() { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e)
    {
        message = e.what();
        // False stops the parse, so the message stays that of the first error.
        return false;
    }
};

} // namespace

std::string AnimationFile::DefaultRoot() { return Resources::Root(); }

std::string AnimationFile::FullPath(const std::string& root, const std::string& path)
{
    // Callers pass the path without its extension: root "data" and path "Animations/Fox" give
    // "data/Animations/Fox.json".
    return (root.empty() ? DefaultRoot() : root) + "/" + path + ".json";
}

bool AnimationFile::ReadJson(const std::string& fullPath, const std::string& fileNameForErrors, nlohmann::json& out,
                             std::string& error)
{
    std::string text;
    if (!FileSystem::ReadFile(fullPath, text)) {
        error = fileNameForErrors + ": the file cannot be read";
        return false;
    }
    // The false argument turns exceptions off: a syntax error yields a discarded value, which is
    // also what `out` holds after such a failure. When the file cannot be read, `out` is left
    // untouched.
    out = nlohmann::json::parse(text, nullptr, false);
    if (!out.is_discarded())
        return true;
    // A second pass over the broken text only to learn where it breaks; no exceptions (the web build has none).
    ParseErrorFinder finder;
    nlohmann::json::sax_parse(text, &finder);
    error = fileNameForErrors + ": not valid JSON" + (finder.message.empty() ? std::string() : ": " + finder.message);
    return false;
}

} // namespace Engine
