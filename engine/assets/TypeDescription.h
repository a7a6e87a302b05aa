#pragma once

#include "engine/assets/FieldCodec.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Component.h"
#include "engine/base/TypeInfo.h"

#include <memory>
#include <type_traits>

namespace Engine {

/// The builder a component's `static void Describe(TypeDescription<T>&)` fills: one row per serialised field
/// (the JSON key is the field's name) and the methods that delayed calls and animation events reach by name.
template <class T>
class TypeDescription {
public:
    explicit TypeDescription(TypeInfo& info) : _info(info) {}

    template <class F>
    TypeDescription& Field(const char* name, F T::*member)
    {
        _info.fields.push_back({name, FieldCodec<F>::Kind(),
                                [member](Component& component, const nlohmann::json& j, FieldReader& reader) {
                                    FieldCodec<F>::Read(j, static_cast<T&>(component).*member, reader);
                                },
                                &CheckValue<F>});
        return *this;
    }

    /// A field read through a setter, for values whose assignment has side effects.
    template <class F>
    TypeDescription& Property(const char* name, void (T::*setter)(F))
    {
        using Value = std::remove_cvref_t<F>;
        _info.fields.push_back({name, FieldCodec<Value>::Kind(),
                                [setter](Component& component, const nlohmann::json& j, FieldReader& reader) {
                                    auto& pending = reader.PendingReferences();
                                    const size_t before = pending.size();
                                    auto value = std::make_shared<Value>();
                                    if (!FieldCodec<Value>::Read(j, *value, reader))
                                        return;
                                    if (pending.size() == before) {
                                        (static_cast<T&>(component).*setter)(*value);
                                        return;
                                    }
                                    // The value holds object references: call the setter once the last of
                                    // them is resolved (the value stays alive with the pending references).
                                    auto remaining = std::make_shared<size_t>(pending.size() - before);
                                    T* target = &static_cast<T&>(component);
                                    for (size_t i = before; i < pending.size(); ++i)
                                        pending[i].assign = [assign = std::move(pending[i].assign), value, remaining,
                                                             target, setter](GameObject& object) {
                                            if (!assign(object))
                                                return false;
                                            if (--*remaining == 0)
                                                (target->*setter)(*value);
                                            return true;
                                        };
                                },
                                &CheckValue<Value>});
        return *this;
    }

    template <class R>
    TypeDescription& Method(const char* name, R (T::*method)())
    {
        _info.methods.push_back({name, [method](Component& component) { (static_cast<T&>(component).*method)(); }});
        return *this;
    }

private:
    // The check reads into a value of its own; the references it records point into it and are never assigned.
    template <class F>
    static void CheckValue(const nlohmann::json& j, FieldReader& reader)
    {
        F value{};
        FieldCodec<F>::Read(j, value, reader);
    }

    TypeInfo& _info;
};

namespace detail {
template <class T, class = void>
struct HasDescribe : std::false_type {};
template <class T>
struct HasDescribe<T, std::void_t<decltype(T::Describe(std::declval<TypeDescription<T>&>()))>> : std::true_type {};

/// The registered description of T and, up the chain, of each base that has a name of its own, linked, so
/// that TypeInfo::IsA answers as C++ inheritance does even for bases that are never registered themselves.
template <class T>
TypeInfo& RegisterChain()
{
    TypeInfo& info = TypeRegistry::Register(T::TYPE_NAME);
    // A class without a name of its own answers with its base's: that base's description is not ours to fill.
    if constexpr (!std::is_same_v<decltype(&T::TypeName), const char* (T::*)() const>)
        return info;
    info.behaviour = std::is_base_of_v<Behaviour, T>;
    if (info.cppType && *info.cppType != typeid(T)) {
        info.sharedName = true;
        info.cppType = nullptr;
        info.isInstance = nullptr;
    } else if (!info.sharedName) {
        info.cppType = &typeid(T);
        info.isInstance = [](const Component& component) { return dynamic_cast<const T*>(&component) != nullptr; };
    }
    using Base = typename T::Super;
    if constexpr (requires { Base::TYPE_NAME; })
        info.base = &RegisterChain<Base>();
    return info;
}

template <class T>
struct ComponentRegistrar {
    ComponentRegistrar()
    {
        TypeInfo& info = RegisterChain<T>();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.create = [] { return std::unique_ptr<Component>(new T()); };
        // A class without a Describe of its own finds none here (its base's takes the base's builder).
        if constexpr (HasDescribe<T>::value) {
            TypeDescription<T> description(info);
            T::Describe(description);
        }
    }
};
} // namespace detail

} // namespace Engine

/// Registers a component type under its class name: put it in the class's .cpp file, inside its namespace.
#define QV_REGISTER_COMPONENT(Class) static const ::Engine::detail::ComponentRegistrar<Class> g_register##Class;
