#pragma once

#include "game/services/BaseManager.h"

#include "engine/scene/Event.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {
class Texture;
}

namespace Quorvel::GameUtils {

/// The framework's languages: one text catalogue per language, "Config/Texts_<CODE>" (for instance
/// Src/Resources/Config/Texts_EN.json), found by listing the folder, so a language is added by adding its
/// file. The player's choice is kept in the framework's data store ("LANGUAGE"); until the player picks one,
/// English is used when it is there, else the first catalogue.
///
/// A catalogue is a JSON object:
///     {"code": "EN", "name": "English",
///      "icon": {"stripes": ["#0A3D91", "#FFFFFF", "#D62839"], "vertical": false},
///      "texts": {"SETTINGS_TITLE": "Settings", ...}}
/// "code" must match the file's name. The icon is either stripes of colour (a flag drawn in code) or
/// {"sprite": "<texture resource path>"}. A damaged catalogue is reported with its file and place and left out;
/// the others still load.
class I18nManager final : public BaseManager {
    QV_COMPONENT(I18nManager, BaseManager)
public:
    static constexpr const char* TEXTS_FOLDER = "Config";
    static constexpr const char* TEXTS_PREFIX = "Texts_";
    static constexpr const char* DEFAULT_LANGUAGE = "EN";

    struct Language {
        std::string code;
        std::string name;
        std::shared_ptr<Engine::Texture> icon; // null when the catalogue gives none
        std::map<std::string, std::string> texts;
    };

    /// Every language whose catalogue loaded, in file order.
    const std::vector<Language>& Languages() const;
    int LanguageCount() const { return static_cast<int>(Languages().size()); }
    bool HasLanguage(const std::string& code) const;
    /// The code of the language in use; empty when no catalogue loaded at all.
    std::string CurrentLanguage() const;

    /// Switches to the next language (after the last, the first again), stores the choice and tells the
    /// labels. Nothing happens with fewer than two languages.
    void NextLanguages();
    /// Switches to a language by code; false (nothing changed) when there is no such catalogue.
    bool SetLanguage(const std::string& code);
    /// The current language's icon, or null.
    std::shared_ptr<Engine::Texture> GetCurrentStrite() const;

    /// The current language's text for `key`, else English's; false when neither has it.
    bool TryGetText(const std::string& key, std::string& text) const;
    /// As TryGetText, giving the key itself when no catalogue has it (a missing text shows, it does not hide).
    std::string GetText(const std::string& key) const;

    /// Raised after the language changed.
    Engine::Event<> onLanguageChanged;

    /// Reads the catalogues again (a content reload); the stored choice stays.
    void Reload();
    /// Parses one catalogue's text; false with `error` naming `file` and the place when it is refused.
    static bool ParseCatalogue(const std::string& text, const std::string& file, const std::string& expectedCode,
                               Language& out, std::string& error);

    static void Describe(Engine::TypeDescription<I18nManager>& d);

protected:
    void OnCreate() override;

private:
    // Catalogues load on first use: a label may ask before this manager's own creation step has run.
    void EnsureLoaded() const;
    const Language* Find(const std::string& code) const;
    const Language* Current() const;

    mutable bool _loaded = false;
    mutable std::vector<Language> _languages;
    std::string _current; // chosen in this run; empty: read the stored choice
};

} // namespace Quorvel::GameUtils
