#pragma once

#include "game/core/AResourcesManager.h"

#include "engine/assets/Template.h"

#include <string>
#include <vector>

namespace Quorvel {

/// The catalogue of level maps and playable characters, both templates loaded by resource path:
/// "Maps/Map" + index (root carries Map) and "Skins/Skin" + index (root carries the shop entry, SkinManager,
/// and the Character). It turns the saved level into the map to place, keeps returning that map until a win
/// clears `mapLast` (so a lost level is replayed on the same map), draws maps at random past the last authored
/// one, and supports the alternative map order of the "custom_maps_order" test.
///
///   | saved level L (i = L - 1) | slot                                                  |
///   |---------------------------|-------------------------------------------------------|
///   | i < N                     | i                                                     |
///   | i = N                     | 0: the first map once more                            |
///   | i > N                     | random in [ignoreFirstMapRandom, N), drawn once per win |
class ResourcesManager final : public AResourcesManager {
    QV_COMPONENT(ResourcesManager, AResourcesManager)
public:
    static constexpr const char* MAPS_PATH = "Maps/Map";
    static constexpr const char* SKINS_PATH = "Skins/Skin";

    /// What the catalogue reads of a character template: the shop entry's label and price.
    struct CharacterEntry {
        std::string label;
        int cost = 0;
    };
    /// How the catalogue recognises a character template and reads its entry; false when the template's root
    /// has no entry. The shop's entry class registers one with QV_REGISTER_CHARACTER_ENTRY. Until one is
    /// registered every template at the path counts, with an empty label and price 0.
    using CharacterEntryReader = bool (*)(const Engine::Template& character, CharacterEntry& out);
    struct CharacterEntryType {
        const char* typeName = "SkinManager"; // for the load line
        CharacterEntryReader read = nullptr;
    };
    static bool RegisterCharacterEntry(CharacterEntryType type);
    /// The entry type of a component class with public `label` and `cost` fields, read off the template root.
    template <class Entry>
    static CharacterEntryType EntryTypeOf(const char* typeName)
    {
        return {typeName, [](const Engine::Template& character, CharacterEntry& out) {
                    const Entry* entry = character.Peek<Entry>();
                    if (!entry)
                        return false;
                    out.label = entry->label;
                    out.cost = entry->cost;
                    return true;
                }};
    }
    /// The registered entry type, so a test can put its own in and restore it after.
    static CharacterEntryType RegisteredCharacterEntry();
    /// The entry of a character template (empty label and price 0 when it has none).
    static CharacterEntry ReadCharacter(const Engine::Template& character);

    /// The character templates, in index order, loaded at creation.
    std::vector<Engine::TemplateRef> characters;
    /// Smallest map index a random draw may return (scene value).
    int ignoreFirstMapRandom = 0;
    /// The template the last GetMap returned; the game clears it on a win.
    Engine::TemplateRef mapLast;

    /// Map slots: slot i holds map template i once loaded.
    const std::vector<Engine::TemplateRef>& Maps() const { return _useCustomOrder ? _customMapsOrder : _maps; }
    int NumberMaps() const { return _numberMaps; }

    /// The map template for the current attempt; none when its resource is missing.
    Engine::TemplateRef GetMap();
    /// Reads the file of the map the level after the saved one will place, ahead of the win; PreloadNextMap
    /// then builds its template, in a later frame, so that the home screen after the win only instantiates it.
    /// Past the authored maps that one is drawn at its reset: there is nothing to do.
    void PrepareNextMap();
    void PreloadNextMap();
    /// When, into an attempt, the next map's file is read, and how much later its template is built (game
    /// seconds): frames of their own, after the start and apart from each other.
    static constexpr float PRELOAD_DELAY = 1.0f;
    static constexpr float PRELOAD_STEP = 0.1f;
    /// The authored map that the level `next` levels after the saved one uses; none past the last map.
    Engine::TemplateRef GetNextMap(int next);
    /// The authored map of the level `next` levels before the saved one; the first map is never returned.
    Engine::TemplateRef GetLastMap(int next);

    /// The character whose label is the saved one, or the first character when none has it.
    Engine::TemplateRef GetCharacter() const;
    /// A random character that is not unlocked yet, or none.
    Engine::TemplateRef GetCharacterRandomLock() const;
    /// The first character, in catalogue order, with price 0 that is not unlocked yet, or none.
    Engine::TemplateRef GetCharacterFirstLock() const;
    /// The label of the first character ("" with an empty catalogue).
    std::string FirstCharacterLabel() const;

    static void Describe(Engine::TypeDescription<ResourcesManager>& d);

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    std::vector<Engine::TemplateRef>& MapSlots() { return _useCustomOrder ? _customMapsOrder : _maps; }
    /// The slot GetMap will take after a win, or -1 when it is drawn then.
    int NextMapSlot() const;
    /// Slot `index`, loading "Maps/Map" + index into it when it is empty; none outside the slots.
    Engine::TemplateRef SlotAt(int index);
    std::vector<Engine::TemplateRef> LoadCharacters() const;

    /// Number of authored maps (scene value).
    int _numberMaps = 0;
    /// Map templates in the order of the "custom_maps_order" test; empty entries are loaded by index.
    std::vector<Engine::TemplateRef> _customMapsOrder;
    std::vector<Engine::TemplateRef> _maps;
    bool _useCustomOrder = false;
};

} // namespace Quorvel

/// Makes a character template's shop entry readable by the catalogue: put it in the entry class's .cpp inside
/// namespace Quorvel. The class needs public `label` (string) and `cost` (int) fields.
#define QV_REGISTER_CHARACTER_ENTRY(Class)                                                                     \
    static const bool g_registerCharacterEntry##Class =                                                        \
        ::Quorvel::ResourcesManager::RegisterCharacterEntry(::Quorvel::ResourcesManager::EntryTypeOf<Class>(#Class));
