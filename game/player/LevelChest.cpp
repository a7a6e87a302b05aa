/*
 * Forwards finding and opening the chest to one stored pair of functions; while none is
 * registered, Find gives null and Open does nothing.
 */
#include "game/player/LevelChest.h"

#include "engine/scene/Behaviour.h"

namespace Quorvel {

namespace {

// Built on first use, so a registration during static initialisation never meets an unconstructed
// binding.
LevelChest::Binding& Current()
{
    static LevelChest::Binding binding;
    return binding;
}

} // namespace

bool LevelChest::Register(Binding binding)
{
    Current() = binding;
    return true;
}

LevelChest::Binding LevelChest::Registered()
{
    return Current();
}

Engine::Behaviour* LevelChest::Find()
{
    return Current().find ? Current().find() : nullptr;
}

void LevelChest::Open(Engine::Behaviour& chest)
{
    if (Current().open)
        Current().open(chest);
}

} // namespace Quorvel
