/*
 * Turns the saved level number into a map template and the saved label into a character template.
 * Creation sizes the map slots and loads the characters at once, while a map is loaded when SlotAt
 * first meets its empty slot. Entering the Playing state schedules two callbacks that fill the
 * slot of the next level during the attempt, so a later GetMap can find it loaded. Labels and
 * prices come through a registered reader function, kept in a function-local static.
 */
#include "game/core/ResourcesManager.h"

#include "game/core/DataManager.h"
#include "game/core/Game.h"
#include "game/core/Map.h"
#include "game/services/QvArrayExtensions.h"

#include "engine/assets/Resources.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace Quorvel {

QV_REGISTER_COMPONENT(ResourcesManager)

namespace {
// The static is built on first use, so a registration made while another source file initialises
// its own statics works in whatever order the files are initialised.
ResourcesManager::CharacterEntryType& EntryTypeSlot()
{
    static ResourcesManager::CharacterEntryType type;
    return type;
}
} // namespace

// The last registration replaces the one before. The constant result gives the registering macro
// something to initialise its static bool with.
bool ResourcesManager::RegisterCharacterEntry(CharacterEntryType type)
{
    EntryTypeSlot() = type;
    return true;
}

ResourcesManager::CharacterEntryType ResourcesManager::RegisteredCharacterEntry()
{
    return EntryTypeSlot();
}

ResourcesManager::CharacterEntry ResourcesManager::ReadCharacter(const Engine::Template& character)
{
    CharacterEntry entry;
    // A reader that refuses may already have written to the entry, so a fresh one is returned
    // instead.
    if (CharacterEntryReader read = EntryTypeSlot().read; read && !read(character, entry))
        return {};
    return entry;
}

void ResourcesManager::Describe(Engine::TypeDescription<ResourcesManager>& d)
{
    d.Field("_numberMaps", &ResourcesManager::_numberMaps)
        .Field("ignoreFirstMapRandom", &ResourcesManager::ignoreFirstMapRandom)
        .Field("_customMapsOrder", &ResourcesManager::_customMapsOrder);
}

void ResourcesManager::OnCreate()
{
    QVBehaviour::OnCreate();
    // A negative scene value would turn into a huge size_t; clamped to 0 it gives no slots.
    _maps.assign(static_cast<size_t>(std::max(_numberMaps, 0)), Engine::TemplateRef());
    characters = LoadCharacters();
    // The A/B service must be ready here: the question is asked while the catalogue is created.
    if (GAME->AB_CustomMapsOrder()) {
        _useCustomOrder = true;
        if (_customMapsOrder.size() < _maps.size()) {
            Engine::Log::Error("ResourcesManager: the custom map order lists " +
                               std::to_string(_customMapsOrder.size()) + " maps for " +
                               std::to_string(_numberMaps) + " authored ones; the missing ones load by index");
            // The added entries are empty, so SlotAt fills them by index: with 5 maps and 3
            // listed, slots 3 and 4 load "Maps/Map3" and "Maps/Map4".
            _customMapsOrder.resize(_maps.size());
        }
    }
}

std::vector<Engine::TemplateRef> ResourcesManager::LoadCharacters() const
{
    std::vector<Engine::TemplateRef> out;
    const CharacterEntryType type = EntryTypeSlot();
    LoadSequence(SKINS_PATH, 0, type.typeName, [&out, &type](const std::string& path) {
        std::shared_ptr<Engine::Template> character = Load<Engine::Template>(path);
        if (!character)
            return false;
        CharacterEntry entry;
        // A failed load and a template without an entry both report false and stay out of the
        // list, so its entries can be dereferenced without a check.
        if (type.read && !type.read(*character, entry))
            return false;
        out.emplace_back(std::move(character), path);
        return true;
    });
    return out;
}

void ResourcesManager::OnStart()
{
    // Loading a map reads and checks a whole file: done during the attempt, in two steps, the change of level
    // is lighter. (A catalogue without a game, as some tests make, has no attempts.)
    if (!GAME)
        return;
    GAME->onStateChange.Subscribe(this, [this](Game::States state) {
        if (state != Game::States::Playing)
            return;
        // A replayed attempt schedules both steps again; once the slot is filled they load
        // nothing.
        InvokeCallback(PRELOAD_DELAY, [this] { PrepareNextMap(); }, false);
        InvokeCallback(PRELOAD_DELAY + PRELOAD_STEP, [this] { PreloadNextMap(); }, false);
    });
}

int ResourcesManager::NextMapSlot() const
{
    // The level after a win is the saved one plus one: GetMap's i is then the saved level itself.
    const int i = DATAMANAGER->GetLevel();
    // With 10 maps, saved level 4 gives slot 4, level 10 gives slot 0, and level 11 gives -1
    // because GetMap will draw at random. Testing for no maps first avoids a modulo by zero.
    return _numberMaps > 0 && i <= _numberMaps ? i % _numberMaps : -1;
}

void ResourcesManager::PrepareNextMap()
{
    const int slot = NextMapSlot();
    // The path must match the one SlotAt builds, or the prepared file is not the one loaded later.
    if (slot >= 0 && static_cast<size_t>(slot) < Maps().size() && !Maps()[static_cast<size_t>(slot)])
        Engine::Resources::Prepare<Engine::Template>(MAPS_PATH + std::to_string(slot));
}

void ResourcesManager::PreloadNextMap()
{
    if (const int slot = NextMapSlot(); slot >= 0)
        SlotAt(slot);
}

Engine::TemplateRef ResourcesManager::SlotAt(int index)
{
    std::vector<Engine::TemplateRef>& slots = MapSlots();
    // Both limits matter: a custom order may hold more entries than _numberMaps, and _numberMaps
    // may exceed the slots before creation has sized them.
    if (index < 0 || index >= _numberMaps || static_cast<size_t>(index) >= slots.size())
        return {};
    // A reference, so the loaded template stays in the catalogue. If the load gives nothing, the
    // slot stays empty and the next call tries again.
    Engine::TemplateRef& slot = slots[static_cast<size_t>(index)];
    if (!slot)
        slot = Load<Map>(MAPS_PATH + std::to_string(index));
    return slot;
}

Engine::TemplateRef ResourcesManager::GetMap()
{
    // Returning early keeps a random draw stable over retries; without it each attempt could get
    // another map.
    if (mapLast)
        return mapLast;
    const int i = DATAMANAGER->GetLevel() - 1;
    int slot = 0;
    if (i > _numberMaps)
        slot = Engine::Random::Range(ignoreFirstMapRandom, _numberMaps);
    else if (_numberMaps > 0)
        // i = N gives slot 0: the level right after the last map replays the first one.
        slot = i % _numberMaps;
    else
        slot = -1;
    mapLast = SlotAt(slot);
    return mapLast;
}

Engine::TemplateRef ResourcesManager::GetNextMap(int next)
{
    // There is no wrap to the first map here, unlike in GetMap: with 10 maps and saved level 9,
    // next = 1 gives slot 9 and next = 2 gives none. SlotAt turns away a negative index.
    const int i = DATAMANAGER->GetLevel() - 1 + next;
    if (i >= _numberMaps)
        return {};
    return SlotAt(i);
}

Engine::TemplateRef ResourcesManager::GetLastMap(int next)
{
    // Saved level 3 with next = 1 gives slot 1; saved level 2 gives index 0, which is refused.
    const int i = DATAMANAGER->GetLevel() - 1 - next;
    if (i < 1 || i >= _numberMaps)
        return {};
    return SlotAt(i);
}

Engine::TemplateRef ResourcesManager::GetCharacter() const
{
    if (characters.empty())
        return {};
    const std::string saved = DATAMANAGER->GetCharacter();
    for (const Engine::TemplateRef& character : characters)
        if (ReadCharacter(*character).label == saved)
            return character;
    return characters.front();
}

Engine::TemplateRef ResourcesManager::GetCharacterRandomLock() const
{
    for (const Engine::TemplateRef& character : GameUtils::QvArrayExtensions::Random(characters))
        if (!DATAMANAGER->IsUnlockCharacter(ReadCharacter(*character).label))
            return character;
    return {};
}

Engine::TemplateRef ResourcesManager::GetCharacterFirstLock() const
{
    for (const Engine::TemplateRef& character : characters) {
        const CharacterEntry entry = ReadCharacter(*character);
        // With no reader registered, each entry has price 0 and an empty label, so the unlock test
        // alone decides.
        if (entry.cost == 0 && !DATAMANAGER->IsUnlockCharacter(entry.label))
            return character;
    }
    return {};
}

std::string ResourcesManager::FirstCharacterLabel() const
{
    return characters.empty() ? std::string() : ReadCharacter(*characters.front()).label;
}

} // namespace Quorvel
