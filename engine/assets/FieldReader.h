#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class GameObject;
class Object;
class TypeInfo;

/// The state of reading one content file: where we are (for error messages), the first error met,
/// and the object references to resolve once every object of the file exists.
class FieldReader {
public:
    explicit FieldReader(std::string file) : _file(std::move(file)) {}

    const std::string& File() const { return _file; }
    /// JSON location of the value being read, as a JSON pointer ("/objects/2/components/0/speed").
    const std::string& Location() const { return _location; }
    /// Descends into an object key or array index; keys are escaped as JSON pointers want
    /// ("Body/Head" becomes "Body~1Head").
    void PushLocation(std::string_view part);
    void PopLocation()
    {
        _location.resize(_stack.back());
        _stack.pop_back();
    }
    /// Continues from a location recorded earlier (a JSON pointer, "" for the top).
    void PushRawLocation(std::string_view pointer)
    {
        _stack.push_back(_location.size());
        _location += pointer;
    }

    /// Records an error at the current location; only the first one is kept (the file is refused anyway).
    void Error(const std::string& message);
    /// Records an error at a location recorded earlier.
    void ErrorAt(const std::string& location, const std::string& message);
    bool HasError() const { return !_error.empty(); }
    /// "file: at /location: message".
    const std::string& ErrorMessage() const { return _error; }

    /// An object reference by path inside the file being read ("" is the file's root, "Body/Head" a descendant).
    /// `assign` receives the object and answers whether it fits (a component reference needs that component);
    /// it is never called when the path is dangling (which is an error).
    /// A component reference also says which components can take it, so that a file can be checked without
    /// building it: `fits` answers for one component of the target, by its registered type (null for the
    /// object's transform), and the reference takes the `index`-th that fits. Without `fits` any object will do.
    void DeferObjectReference(const std::string& path, std::function<bool(GameObject&)> assign,
                              std::function<bool(const TypeInfo*)> fits = {}, size_t index = 0);

    struct PendingReference {
        std::string path;
        std::string location;
        std::function<bool(GameObject&)> assign;
        std::function<bool(const TypeInfo*)> fits;
        size_t index = 0;
    };
    std::vector<PendingReference>& PendingReferences() { return _pending; }

private:
    std::string _file;
    std::string _location;
    std::vector<size_t> _stack;
    std::string _error;
    std::vector<PendingReference> _pending;
};

/// Scoped location push.
class FieldLocation {
public:
    FieldLocation(FieldReader& reader, std::string_view part) : _reader(reader) { _reader.PushLocation(part); }
    ~FieldLocation() { _reader.PopLocation(); }
    FieldLocation(const FieldLocation&) = delete;
    FieldLocation& operator=(const FieldLocation&) = delete;

private:
    FieldReader& _reader;
};

} // namespace Engine
