#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeinfo>
#include <unordered_map>
#include <vector>

namespace Engine {

class Component;
class FieldReader;

/// One serialised field of a component type, as its Describe block lists it.
struct FieldInfo {
    std::string name;
    std::string kind;                                                       // for error messages and docs
    std::function<void(Component&, const nlohmann::json&, FieldReader&)> read; // reports problems to the reader
    /// Reads the value as `read` does, into a value of its own: the load-time check of a file, which builds
    /// no component. References are only recorded in the reader, with what their target must hold.
    std::function<void(const nlohmann::json&, FieldReader&)> check;
};

/// A method that delayed calls by name and animation events can reach.
struct MethodInfo {
    std::string name;
    std::function<void(Component&)> call;
};

/// Run-time description of a component type: its name, base, factory, fields and named methods.
class TypeInfo {
public:
    std::string name;
    const TypeInfo* base = nullptr;
    std::function<std::unique_ptr<Component>()> create; // empty for abstract types
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    bool behaviour = false;                    // its instances are behaviours (they have an enabled flag)
    // The class registered under this name, and whether a component is one of it (or derives from it); both
    // null when several classes go by the name (the instances of a class template).
    const std::type_info* cppType = nullptr;
    bool (*isInstance)(const Component&) = nullptr;
    bool sharedName = false;

    /// Searches this type, then its bases.
    const FieldInfo* FindField(std::string_view fieldName) const;
    const MethodInfo* FindMethod(std::string_view methodName) const;
    bool IsA(const TypeInfo& other) const;
};

/// Every registered component type, by name.
class TypeRegistry {
public:
    static TypeInfo& Register(const std::string& name);
    static const TypeInfo* Find(std::string_view name);
    static std::vector<const TypeInfo*> All();

private:
    static std::unordered_map<std::string, std::unique_ptr<TypeInfo>>& Types();
};

} // namespace Engine
