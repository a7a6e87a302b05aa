#pragma once

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

#include <cstdint>
#include <string>

namespace Engine {

class Behaviour;

/// One routine or delayed call by name, owned by a behaviour.
struct RoutineTask {
    uint64_t id = 0;
    Behaviour* owner = nullptr;
    ObjectId ownerId;
    Routine::Handle handle;        // empty for a delayed call by name
    RoutineWait wait;
    double due = 0.0;              // game or real time at which a timed wait or a call is due
    double interval = 0.0;         // repeating calls
    uint64_t frame = 0;            // frame in which the wait began
    RoutineTask* parent = nullptr; // a routine awaiting this one
    RoutineTask* child = nullptr;  // the routine this one awaits
    std::string method;            // delayed calls by name
    bool isCall = false;
    bool repeating = false;
    bool done = false;
    bool dead = false;
    bool running = false;
};

} // namespace Engine
