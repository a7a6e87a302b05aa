#pragma once

#include "engine/base/Assert.h"
#include "engine/scene/Object.h"

#include <type_traits>

namespace Engine {

/// A weak handle to an engine object or component. It reads as unset once its target has been removed
/// (checked in O(1) against the slot table), so holders never see a dangling pointer.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) { Reset(target); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    Ref& operator=(T* target)
    {
        Reset(target);
        return *this;
    }
    Ref& operator=(std::nullptr_t)
    {
        Reset(nullptr);
        return *this;
    }

    void Reset(T* target)
    {
        _target = target;
        _id = target ? static_cast<const Object*>(target)->Id() : ObjectId{};
    }

    /// The target, or nullptr once it has been removed.
    T* Get() const { return ObjectTable::IsAlive(_id) ? _target : nullptr; }
    bool IsSet() const { return ObjectTable::IsAlive(_id); }
    explicit operator bool() const { return IsSet(); }

    T* operator->() const
    {
        QV_ASSERT_MSG(IsSet(), "use of an unset reference");
        return _target;
    }
    T& operator*() const
    {
        QV_ASSERT_MSG(IsSet(), "use of an unset reference");
        return *_target;
    }

    /// Compares like the engine's object references: two unset references are equal, and an unset one equals null.
    template <class U>
    bool operator==(const Ref<U>& other) const
    {
        return static_cast<const void*>(Get()) == static_cast<const void*>(other.Get());
    }
    bool operator==(std::nullptr_t) const { return !IsSet(); }
    bool operator==(const T* other) const { return Get() == other; }

    /// The id the handle was made with, whether or not the target still lives.
    ObjectId Id() const { return _id; }

private:
    T* _target = nullptr;
    ObjectId _id;
};

} // namespace Engine
