/*
 * Gives scene objects their identities and passes destroy requests on to Lifecycle. Constructing
 * an object takes a table slot, and releasing it raises the slot's generation, so ids made earlier
 * stop matching even when the slot is reused.
 */
#include "engine/scene/Object.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Lifecycle.h"

namespace Engine {

// Slot 0 exists from the start and is never handed out, because IsAlive treats index 0 as no
// object.
std::vector<ObjectTable::Slot> ObjectTable::_slots(1);
std::vector<uint32_t> ObjectTable::_free;
size_t ObjectTable::_live = 0;

ObjectId ObjectTable::Acquire(Object* object)
{
    uint32_t index;
    if (!_free.empty()) {
        index = _free.back();
        _free.pop_back();
    } else {
        index = static_cast<uint32_t>(_slots.size());
        _slots.emplace_back();
    }
    _slots[index].object = object;
    ++_live;
    return {index, _slots[index].generation};
}

void ObjectTable::Release(ObjectId id)
{
    // After ReleaseId the destructor releases the same id again; stopping here keeps the slot from
    // entering _free twice.
    if (!IsAlive(id))
        return;
    Slot& slot = _slots[id.index];
    slot.object = nullptr;
    // Generation 0 is never handed out, so a default ObjectId never matches.
    if (++slot.generation == 0)
        slot.generation = 1;
    _free.push_back(id.index);
    --_live;
}

Object::Object() : _id(ObjectTable::Acquire(this)) {}

Object::~Object() { ObjectTable::Release(_id); }

void Object::ReleaseId() { ObjectTable::Release(_id); }

void Object::Destroy(Object* object)
{
    if (!object || !object->IsAlive() || object->_destroyRequested)
        return;
    object->_destroyRequested = true;
    Lifecycle::Instance().QueueDestroy(object);
}

void Object::DestroyImmediate(Object* object)
{
    if (!object || !object->IsAlive())
        return;
    object->_destroyRequested = true;
    Lifecycle::Instance().DestroyNow(object);
}

} // namespace Engine
