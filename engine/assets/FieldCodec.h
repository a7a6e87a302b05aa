#pragma once

#include "engine/assets/AssetRef.h"
#include "engine/assets/FieldReader.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TypeDescriptionFwd.h"
#include "engine/base/AnimationCurve.h"
#include "engine/base/Color.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Math.h"
#include "engine/base/TypeInfo.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

#include <nlohmann/json.hpp>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Engine {

// EnumNames and the FieldCodec template are declared in TypeDescriptionFwd.h, so headers can specialise them.

template <>
struct FieldCodec<bool> {
    static const char* Kind() { return "bool"; }
    static bool Read(const nlohmann::json& j, bool& out, FieldReader& reader)
    {
        if (!j.is_boolean()) {
            reader.Error("expected a bool");
            return false;
        }
        out = j.get<bool>();
        return true;
    }
};

template <>
struct FieldCodec<int> {
    static const char* Kind() { return "int"; }
    static bool Read(const nlohmann::json& j, int& out, FieldReader& reader)
    {
        if (!j.is_number_integer() || j.get<long long>() < INT32_MIN || j.get<long long>() > INT32_MAX) {
            reader.Error("expected a 32-bit integer");
            return false;
        }
        out = j.get<int>();
        return true;
    }
};

template <>
struct FieldCodec<float> {
    static const char* Kind() { return "float"; }
    static bool Read(const nlohmann::json& j, float& out, FieldReader& reader)
    {
        if (!j.is_number()) {
            reader.Error("expected a number");
            return false;
        }
        out = j.get<float>();
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static const char* Kind() { return "string"; }
    static bool Read(const nlohmann::json& j, std::string& out, FieldReader& reader)
    {
        if (!j.is_string()) {
            reader.Error("expected a string");
            return false;
        }
        out = j.get<std::string>();
        return true;
    }
};

namespace detail {
template <size_t N>
bool ReadFloats(const nlohmann::json& j, float* out, FieldReader& reader, const char* kind)
{
    if (!j.is_array() || j.size() != N) {
        reader.Error(std::string("expected ") + kind + " as an array of " + std::to_string(N) + " numbers");
        return false;
    }
    for (size_t i = 0; i < N; ++i) {
        if (!j[i].is_number()) {
            reader.Error(std::string("expected ") + kind + " as an array of " + std::to_string(N) + " numbers");
            return false;
        }
        out[i] = j[i].get<float>();
    }
    return true;
}
/// Takes a trailing "[n]" off a component reference's path; false when the brackets hold no number.
inline bool SplitComponentIndex(std::string& path, size_t& index)
{
    index = 0;
    if (path.empty() || path.back() != ']')
        return true;
    const size_t open = path.rfind('[');
    if (open == std::string::npos)
        return false;
    const std::string digits = path.substr(open + 1, path.size() - open - 2);
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    index = static_cast<size_t>(std::stoul(digits));
    path.resize(open);
    return true;
}

/// Whether a component reference to a T can take one component of an object, known by its registered type
/// (null: the object's transform), as dynamic_cast<T*> would answer for the built component.
template <class T>
bool ComponentFits(const TypeInfo* type)
{
    if (!type)
        return std::is_base_of_v<T, Transform>;
    if constexpr (std::is_same_v<T, Behaviour>) {
        return type->behaviour;
    } else if constexpr (std::is_base_of_v<T, Behaviour>) {
        return true; // Component or Object: any component
    } else if constexpr (requires { T::TYPE_NAME; }) {
        // A class that only inherits its base's name is not what that name registers.
        const TypeInfo* wanted = TypeRegistry::Find(T::TYPE_NAME);
        return wanted && wanted->cppType && *wanted->cppType == typeid(T) && type->IsA(*wanted);
    } else {
        return false; // not a type that content can add
    }
}
} // namespace detail

/// Curves in content files (read in CurveCodec.cpp), written inline:
///   2.5                                   a constant
///   [[t, v], [t, v], ...]                 keys joined by straight lines
///   [[t, v, inTangent, outTangent], ...]  keys with their slopes ("inf" / "-inf" for a step)
///   {"keys": [...]}                       the same lists inside an object
/// Keys are objects ({"time", "value", "inTangent", "outTangent"}) or arrays; times must not decrease.
template <>
struct FieldCodec<AnimationCurve> {
    static const char* Kind() { return "curve"; }
    static bool Read(const nlohmann::json& j, AnimationCurve& out, FieldReader& reader);
};

template <>
struct FieldCodec<Vector2> {
    static const char* Kind() { return "vector2"; }
    static bool Read(const nlohmann::json& j, Vector2& out, FieldReader& reader)
    {
        return detail::ReadFloats<2>(j, &out.x, reader, Kind());
    }
};

template <>
struct FieldCodec<Vector3> {
    static const char* Kind() { return "vector3"; }
    static bool Read(const nlohmann::json& j, Vector3& out, FieldReader& reader)
    {
        return detail::ReadFloats<3>(j, &out.x, reader, Kind());
    }
};

template <>
struct FieldCodec<Vector4> {
    static const char* Kind() { return "vector4"; }
    static bool Read(const nlohmann::json& j, Vector4& out, FieldReader& reader)
    {
        return detail::ReadFloats<4>(j, &out.x, reader, Kind());
    }
};

/// Rotations are written as Euler angles in degrees: [x, y, z].
template <>
struct FieldCodec<Quaternion> {
    static const char* Kind() { return "euler angles"; }
    static bool Read(const nlohmann::json& j, Quaternion& out, FieldReader& reader)
    {
        Vector3 euler;
        if (!detail::ReadFloats<3>(j, &euler.x, reader, Kind()))
            return false;
        out = Math::Euler(euler);
        return true;
    }
};

/// Colours are [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldCodec<Color> {
    static const char* Kind() { return "colour"; }
    static bool Read(const nlohmann::json& j, Color& out, FieldReader& reader);
};

template <class E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static const char* Kind() { return "enum"; }
    static bool Read(const nlohmann::json& j, E& out, FieldReader& reader)
    {
        if (!j.is_string()) {
            reader.Error("expected the name of an enum value");
            return false;
        }
        const std::string name = j.get<std::string>();
        std::string known;
        for (const auto& [valueName, value] : EnumNames<E>::values) {
            if (name == valueName) {
                out = value;
                return true;
            }
            known += known.empty() ? valueName : std::string(", ") + valueName;
        }
        reader.Error("unknown value \"" + name + "\" (expected one of: " + known + ")");
        return false;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static const char* Kind() { return "list"; }
    static bool Read(const nlohmann::json& j, std::vector<T>& out, FieldReader& reader)
    {
        if (!j.is_array()) {
            reader.Error(std::string("expected a list of ") + FieldCodec<T>::Kind());
            return false;
        }
        out.clear();
        // Size first: deferred references point into the elements, which must not move afterwards.
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            FieldLocation at(reader, std::to_string(i));
            if (!FieldCodec<T>::Read(j[i], out[i], reader))
                return false;
        }
        return true;
    }
};

/// References to objects and components inside the same file are paths from the file's root object
/// ("" or "." is the root itself, "Body/Head" a descendant by names). A component reference takes the first
/// component of that type on the object, or the n-th with a trailing "[n]" ("Powers[1]" is the second one on
/// the object Powers). null leaves the reference unset.
template <class T>
struct FieldCodec<Ref<T>> {
    static const char* Kind() { return "reference"; }
    static bool Read(const nlohmann::json& j, Ref<T>& out, FieldReader& reader)
    {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) {
            reader.Error("expected a reference: a path to an object inside this file, or null");
            return false;
        }
        std::string path = j.get<std::string>();
        if constexpr (std::is_same_v<T, GameObject>) {
            reader.DeferObjectReference(path, [&out](GameObject& object) {
                out = &object;
                return true;
            });
        } else {
            size_t index = 0;
            if (!detail::SplitComponentIndex(path, index)) {
                reader.Error("expected a component index as \"path[n]\" in \"" + path + "\"");
                return false;
            }
            reader.DeferObjectReference(
                path,
                [&out, index](GameObject& object) {
                    size_t seen = 0;
                    for (const auto& component : object.Components())
                        if (auto* typed = dynamic_cast<T*>(component.get());
                            typed && typed->IsAlive() && seen++ == index) {
                            out = typed;
                            return true;
                        }
                    return false;
                },
                &detail::ComponentFits<T>, index);
        }
        return true;
    }
};

/// A resource path, or null for none.
template <class T>
struct FieldCodec<AssetRef<T>> {
    static const char* Kind() { return "resource path"; }
    static bool Read(const nlohmann::json& j, AssetRef<T>& out, FieldReader& reader)
    {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) {
            reader.Error("expected the path of a resource (\"Folder/Name\", without the extension) or null");
            return false;
        }
        const std::string path = j.get<std::string>();
        std::string error;
        std::shared_ptr<T> asset = Resources::LoadChecked<T>(path, error);
        if (!asset) {
            reader.Error("cannot load \"" + path + "\": " + error);
            return false;
        }
        out = AssetRef<T>(std::move(asset), path);
        return true;
    }
};

/// Plain records: a struct with `static void Describe(RecordDescription<S>&)` reads as a JSON object.
template <class S>
class RecordDescription;

template <class S>
struct FieldCodec<S, std::void_t<decltype(&S::Describe), std::enable_if_t<std::is_class_v<S>>,
                                 std::enable_if_t<std::is_invocable_v<decltype(&S::Describe), RecordDescription<S>&>>>> {
    static const char* Kind() { return "record"; }
    static bool Read(const nlohmann::json& j, S& out, FieldReader& reader);
};

/// Field rows of a plain record.
template <class S>
class RecordDescription {
public:
    template <class F>
    RecordDescription& Field(const char* name, F S::*member)
    {
        _fields.push_back({name, [member](S& record, const nlohmann::json& j, FieldReader& reader) {
                               return FieldCodec<F>::Read(j, record.*member, reader);
                           }});
        return *this;
    }

    struct Row {
        const char* name;
        std::function<bool(S&, const nlohmann::json&, FieldReader&)> read;
    };
    const std::vector<Row>& Rows() const { return _fields; }

private:
    std::vector<Row> _fields;
};

template <class S>
bool FieldCodec<S, std::void_t<decltype(&S::Describe), std::enable_if_t<std::is_class_v<S>>,
                               std::enable_if_t<std::is_invocable_v<decltype(&S::Describe), RecordDescription<S>&>>>>::
    Read(const nlohmann::json& j, S& out, FieldReader& reader)
{
    if (!j.is_object()) {
        reader.Error("expected an object");
        return false;
    }
    static const RecordDescription<S> description = [] {
        RecordDescription<S> d;
        S::Describe(d);
        return d;
    }();
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldLocation at(reader, it.key());
        const typename RecordDescription<S>::Row* row = nullptr;
        for (const auto& candidate : description.Rows())
            if (it.key() == candidate.name)
                row = &candidate;
        if (!row) {
            reader.Error("unknown field \"" + it.key() + "\"");
            return false;
        }
        if (!row->read(out, it.value(), reader))
            return false;
    }
    return true;
}

} // namespace Engine
