#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Engine {

class Object;

/// Identity of a live engine object: a slot index plus the generation the slot had when the object took it.
/// A slot's generation moves on when its object is removed, so old ids stop matching in O(1).
struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const ObjectId&) const = default;
};

/// The slot table behind every `Ref<T>`.
class ObjectTable {
public:
    static ObjectId Acquire(Object* object);
    static void Release(ObjectId id);
    static bool IsAlive(ObjectId id)
    {
        return id.index != 0 && id.index < _slots.size() && _slots[id.index].generation == id.generation;
    }
    static Object* Resolve(ObjectId id) { return IsAlive(id) ? _slots[id.index].object : nullptr; }
    static size_t LiveCount() { return _live; }

private:
    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 1;
    };
    static std::vector<Slot> _slots;
    static std::vector<uint32_t> _free;
    static size_t _live;
};

/// Base of game objects and components: something that lives in the scene and can be destroyed.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId Id() const { return _id; }
    /// False once the object has been removed from the scene (or is being torn down).
    bool IsAlive() const { return ObjectTable::IsAlive(_id); }
    /// True from the call to Destroy until removal.
    bool IsDestroyRequested() const { return _destroyRequested; }

    /// Removes the object at the next destruction flush of the frame (before rendering).
    static void Destroy(Object* object);
    /// Removes the object before returning.
    static void DestroyImmediate(Object* object);

protected:
    friend class Lifecycle;
    friend class GameObject;
    /// Called by the destruction machinery; the id stops resolving from here on.
    void ReleaseId();
    bool _destroyRequested = false;

private:
    ObjectId _id;
};

} // namespace Engine
