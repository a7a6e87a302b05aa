/*
 * Keeps one description per type name and answers lookups on it. Register creates the entry on
 * first use of a name, and the searches walk from a type through its base links until a match or
 * the end.
 */
#include "engine/base/TypeInfo.h"

namespace Engine {

const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const
{
    // The derived type is searched first, so its field hides a base field of the same name.
    for (const TypeInfo* type = this; type; type = type->base)
        for (const FieldInfo& field : type->fields)
            if (field.name == fieldName)
                return &field;
    return nullptr;
}

const MethodInfo* TypeInfo::FindMethod(std::string_view methodName) const
{
    for (const TypeInfo* type = this; type; type = type->base)
        for (const MethodInfo& method : type->methods)
            if (method.name == methodName)
                return &method;
    return nullptr;
}

bool TypeInfo::IsA(const TypeInfo& other) const
{
    for (const TypeInfo* type = this; type; type = type->base)
        if (type == &other)
            return true;
    return false;
}

std::unordered_map<std::string, std::unique_ptr<TypeInfo>>& TypeRegistry::Types()
{
    static std::unordered_map<std::string, std::unique_ptr<TypeInfo>> types;
    return types;
}

TypeInfo& TypeRegistry::Register(const std::string& name)
{
    auto& slot = Types()[name];
    if (!slot) {
        // The map holds pointers, so references handed out earlier stay valid when it grows.
        slot = std::make_unique<TypeInfo>();
        slot->name = name;
    }
    return *slot;
}

const TypeInfo* TypeRegistry::Find(std::string_view name)
{
    auto it = Types().find(std::string(name));
    return it == Types().end() ? nullptr : it->second.get();
}

std::vector<const TypeInfo*> TypeRegistry::All()
{
    std::vector<const TypeInfo*> all;
    // The map is unordered, so callers must not rely on the order of the result.
    for (auto& [name, type] : Types())
        all.push_back(type.get());
    return all;
}

} // namespace Engine
