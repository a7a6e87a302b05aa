/*
 * Turns JSON text into a shared document through a SAX handler that feeds the library's DOM
 * builder and tracks its own path for duplicate-key messages. Prepare parses ahead and puts the
 * result in a small static list; Parse takes a document out of it when file name and text both
 * match, and otherwise parses afresh. Both go through ParseText, so the outcome is the same either
 * way. The list is shared without a lock, so calls must not overlap between threads.
 */
#include "engine/assets/JsonDocument.h"

#include <nlohmann/json.hpp>
#include <set>
#include <vector>

namespace Engine {

namespace {

using Json = nlohmann::json;
using DomParser = nlohmann::detail::json_sax_dom_parser<Json>;

std::string EscapePointerPart(const std::string& part)
{
    std::string out;
    for (char c : part) {
        if (c == '~')
            out += "~0";
        else if (c == '/')
            out += "~1";
        else
            out += c;
    }
    return out;
}

/// The library's document builder, plus duplicate-key detection and an error message instead of a throw
/// (the web build has no exceptions).
class Handler : public DomParser {
public:
    explicit Handler(Json& document) : DomParser(document, false) {}

    std::string message;

    bool null() { return Scalar() && DomParser::null(); }
    bool boolean(bool value) { return Scalar() && DomParser::boolean(value); }
    bool number_integer(Json::number_integer_t value) { return Scalar() && DomParser::number_integer(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Scalar() && DomParser::number_unsigned(value); }
    bool number_float(Json::number_float_t value, const Json::string_t& text)
    {
        return Scalar() && DomParser::number_float(value, text);
    }
    bool string(Json::string_t& value) { return Scalar() && DomParser::string(value); }
    bool binary(Json::binary_t& value) { return Scalar() && DomParser::binary(value); }

    bool start_object(std::size_t size)
    {
        // Pushed before anything inside the object arrives, so that key and Scalar find their own
        // container at the back.
        _frames.push_back({true, {}, {}, 0});
        return DomParser::start_object(size);
    }
    bool end_object()
    {
        _frames.pop_back();
        // The closed object is itself a value of its parent, so the parent array's index moves on
        // only after the pop.
        Scalar();
        return DomParser::end_object();
    }
    bool start_array(std::size_t size)
    {
        _frames.push_back({false, {}, {}, 0});
        return DomParser::start_array(size);
    }
    bool end_array()
    {
        _frames.pop_back();
        Scalar();
        return DomParser::end_array();
    }
    bool key(Json::string_t& value)
    {
        Frame& frame = _frames.back();
        // Stored before the check, so that Pointer ends in the duplicate itself: a second "speed"
        // in the third element of "objects" is reported at /objects/2/speed.
        frame.key = value;
        if (!frame.keys.insert(value).second) {
            message = "at " + Pointer() + ": duplicate key \"" + value + "\"";
            // False stops the parser, so the message set above is the one ParseText reports.
            return false;
        }
        return DomParser::key(value);
    }

    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex)
    {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the library's tag.
        std::string what = ex.what();
        const size_t tagEnd = what.find("] ");
        message = tagEnd == std::string::npos ? what : what.substr(tagEnd + 2);
        return false;
    }

private:
    // One open container. An object uses `keys` for the names seen so far and `key` for the
    // current one; an array uses only `index`.
    struct Frame {
        bool object;
        std::set<std::string> keys;
        std::string key;
        size_t index;
    };

    // A value ended: in an array, the next one has the next index.
    bool Scalar()
    {
        if (!_frames.empty() && !_frames.back().object)
            ++_frames.back().index;
        // True in both cases, so that the value methods can chain this before the builder's call
        // with &&.
        return true;
    }

    std::string Pointer() const
    {
        std::string out;
        for (const Frame& frame : _frames) {
            out += '/';
            out += frame.object ? EscapePointerPart(frame.key) : std::to_string(frame.index);
        }
        return out;
    }

    std::vector<Frame> _frames;
};

struct Prepared {
    std::string file;
    std::string text;
    std::shared_ptr<const Json> document;
};

constexpr size_t MAX_PREPARED = 4;

std::vector<Prepared>& PreparedDocuments()
{
    static std::vector<Prepared> prepared;
    return prepared;
}

std::shared_ptr<const Json> ParseText(const std::string& text, const std::string& file, std::string& error)
{
    auto document = std::make_shared<Json>();
    Handler handler(*document);
    // The last two arguments refuse text after the end of the document and skip comments.
    const bool ok = Json::sax_parse(text, &handler, Json::input_format_t::json, true, true);
    if (!ok || handler.is_errored()) {
        error = file + ": " + (handler.message.empty() ? std::string("not valid JSON") : handler.message);
        return nullptr;
    }
    return document;
}

} // namespace

std::shared_ptr<const nlohmann::json> JsonDocument::Parse(const std::string& text, const std::string& file,
                                                          std::string& error)
{
    // Only the very text that was prepared: a file changed since gives a new document.
    std::vector<Prepared>& prepared = PreparedDocuments();
    for (auto it = prepared.begin(); it != prepared.end(); ++it)
        if (it->file == file && it->text == text) {
            // Taken out before the erase, which destroys the entry and invalidates `it`.
            std::shared_ptr<const Json> document = std::move(it->document);
            prepared.erase(it);
            return document;
        }
    return ParseText(text, file, error);
}

bool JsonDocument::Prepare(const std::string& text, const std::string& file)
{
    std::string error;
    std::shared_ptr<const Json> document = ParseText(text, file, error);
    // A text that does not parse leaves the list untouched, including an older entry of the same
    // file.
    if (!document)
        return false;
    std::vector<Prepared>& prepared = PreparedDocuments();
    // Keeps one entry per file: a newer text replaces the older one and frees its slot before the
    // limit is checked.
    std::erase_if(prepared, [&](const Prepared& p) { return p.file == file; });
    // New entries go to the end, so a fifth file pushes out the one prepared longest ago.
    if (prepared.size() >= MAX_PREPARED)
        prepared.erase(prepared.begin());
    prepared.push_back({file, text, std::move(document)});
    return true;
}

void JsonDocument::ForgetPrepared() { PreparedDocuments().clear(); }

} // namespace Engine
