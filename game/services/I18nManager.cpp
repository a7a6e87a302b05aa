/*
 * Loads one text catalogue per language from the resources and answers text, icon and language
 * queries from them. EnsureLoaded lists the catalogue files once and passes each to
 * ParseCatalogue, which checks it and builds a Language; a file that fails is logged and left out.
 * Queries go through Languages, so they work even before OnCreate. The language in use is worked
 * out on each call from the stored choice, with fallbacks, and onLanguageChanged tells listeners
 * to read their texts again.
 */
#include "game/services/I18nManager.h"

#include "game/services/QVDataManager.h"
#include "game/services/QVManager.h"

#include "engine/assets/FieldCodec.h"
#include "engine/assets/JsonDocument.h"
#include "engine/assets/Resources.h"
#include "engine/assets/TextAsset.h"
#include "engine/assets/TypeDescription.h"
#include "engine/base/Log.h"
#include "engine/render/Texture.h"

#include <algorithm>

namespace Quorvel::GameUtils {
namespace {

/// The "icon" entry of a catalogue: a texture by resource path, or stripes of colour.
struct IconEntry {
    std::string sprite;
    std::vector<Engine::Color> stripes;
    bool vertical = true; // stripes side by side (true) or stacked from the top (false)

    static void Describe(Engine::RecordDescription<IconEntry>& d)
    {
        d.Field("sprite", &IconEntry::sprite).Field("stripes", &IconEntry::stripes).Field("vertical", &IconEntry::vertical);
    }
};

/// The "texts" entry: key to text, every value a string.
struct TextTable {
    // Wrapped in a type of its own so that the FieldCodec below applies to this table alone and
    // not to every string map.
    std::map<std::string, std::string> entries;
};

} // namespace
} // namespace Quorvel::GameUtils

namespace Engine {

// Has to stand before CatalogueFile::Describe, which makes use of this codec: a specialisation
// must be declared before its first use. That is why the namespaces are closed and reopened around
// it.
template <>
struct FieldCodec<Quorvel::GameUtils::TextTable> {
    static const char* Kind() { return "table of texts"; }
    static bool Read(const nlohmann::json& j, Quorvel::GameUtils::TextTable& out, FieldReader& reader)
    {
        if (!j.is_object()) {
            reader.Error("expected an object of texts by key");
            return false;
        }
        out.entries.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldLocation at(reader, it.key());
            // Numbers, null and nested objects are not converted; a single one makes the read of
            // the whole table fail.
            if (!it.value().is_string()) {
                reader.Error("expected a string");
                return false;
            }
            out.entries[it.key()] = it.value().get<std::string>();
        }
        return true;
    }
};

} // namespace Engine

namespace Quorvel::GameUtils {
namespace {

// The catalogue as written in the file, before the checks; ParseCatalogue turns it into a Language
// only once they pass.
struct CatalogueFile {
    std::string code;
    std::string name;
    IconEntry icon;
    TextTable texts;

    static void Describe(Engine::RecordDescription<CatalogueFile>& d)
    {
        d.Field("code", &CatalogueFile::code)
            .Field("name", &CatalogueFile::name)
            .Field("icon", &CatalogueFile::icon)
            .Field("texts", &CatalogueFile::texts);
    }
};

} // namespace

QV_REGISTER_COMPONENT(I18nManager)
QV_REGISTER_SUB_MANAGER(I18nManager, i18nManager)

namespace {

QVDataManager* Data()
{
    QVManager* manager = BaseManager::QVMANAGER ? BaseManager::QVMANAGER.Get() : QVManager::instance.Get();
    return manager ? manager->dataManager.Get() : nullptr;
}

// Draws one pixel per stripe. Three vertical stripes give a 3x1 texture filled from left to right;
// three stacked ones give a 1x3 texture where stripe 0 goes to row 2, the top. The caller makes
// sure there is at least one stripe.
std::shared_ptr<Engine::Texture> StripesTexture(const IconEntry& icon, const std::string& code)
{
    const int count = static_cast<int>(icon.stripes.size());
    auto texture = std::make_shared<Engine::Texture>(icon.vertical ? count : 1, icon.vertical ? 1 : count);
    for (int i = 0; i < count; ++i) {
        // Rows are stored bottom first; stacked stripes are listed from the top.
        if (icon.vertical)
            texture->SetPixel(i, 0, icon.stripes[i]);
        else
            texture->SetPixel(0, count - 1 - i, icon.stripes[i]);
    }
    // Hard edges between the stripes however large the icon is drawn.
    texture->SetFilter(Engine::FilterMode::Point);
    texture->SetWrap(Engine::WrapMode::Clamp);
    // Smaller mipmap levels would blend neighbouring stripes into one colour.
    texture->SetMipmaps(false);
    texture->SetName("Flag_" + code);
    return texture;
}

} // namespace

void I18nManager::Describe(Engine::TypeDescription<I18nManager>&) {}

void I18nManager::OnCreate()
{
    BaseManager::OnCreate();
    EnsureLoaded();
}

// Fills out only on success; on failure it stays as it was and error says what is wrong.
bool I18nManager::ParseCatalogue(const std::string& text, const std::string& file, const std::string& expectedCode,
                                 Language& out, std::string& error)
{
    std::shared_ptr<const nlohmann::json> json = Engine::JsonDocument::Parse(text, file, error);
    if (!json)
        return false;
    CatalogueFile catalogue;
    Engine::FieldReader reader(file);
    if (!Engine::FieldCodec<CatalogueFile>::Read(*json, catalogue, reader)) {
        error = reader.ErrorMessage();
        return false;
    }
    // Ties the code to the file name, so two catalogues cannot claim the same code and Find has
    // one answer.
    if (catalogue.code != expectedCode) {
        error = file + ": at /code: the language code must be \"" + expectedCode + "\", as in the file's name";
        return false;
    }
    if (catalogue.name.empty()) {
        error = file + ": at /name: the language needs a name to show";
        return false;
    }
    // Having neither is accepted and leaves the language without an icon.
    if (!catalogue.icon.sprite.empty() && !catalogue.icon.stripes.empty()) {
        error = file + ": at /icon: give either a sprite or stripes, not both";
        return false;
    }
    Language language;
    language.code = catalogue.code;
    language.name = catalogue.name;
    language.texts = std::move(catalogue.texts.entries);
    if (!catalogue.icon.sprite.empty()) {
        std::string textureError;
        language.icon = Engine::Resources::LoadChecked<Engine::Texture>(catalogue.icon.sprite, textureError);
        if (!language.icon) {
            error = file + ": at /icon/sprite: " + textureError;
            return false;
        }
    } else if (!catalogue.icon.stripes.empty()) {
        language.icon = StripesTexture(catalogue.icon, catalogue.code);
    }
    out = std::move(language);
    return true;
}

void I18nManager::EnsureLoaded() const
{
    if (_loaded)
        return;
    // Set before the work, so that a load that finds nothing is not repeated, with its log lines,
    // at every query; only Reload tries again.
    _loaded = true;
    _languages.clear();
    const std::string prefix = std::string(TEXTS_FOLDER) + "/" + TEXTS_PREFIX;
    for (const std::string& path : Engine::Resources::List<Engine::TextAsset>(TEXTS_FOLDER)) {
        // Keeps paths that start with the prefix and have no further slash. With a folder "F" and
        // a prefix "p_", for example, "F/p_en" is kept and yields the code "en", while "F/p_en/x"
        // is skipped.
        if (path.rfind(prefix, 0) != 0 || path.find('/', prefix.size()) != std::string::npos)
            continue;
        const std::string code = path.substr(prefix.size());
        const std::string file = path + ".json";
        std::string error;
        std::shared_ptr<Engine::TextAsset> asset = Engine::Resources::LoadChecked<Engine::TextAsset>(path, error);
        Language language;
        // The order of the test matters: without an asset the parse is skipped and error keeps the
        // loader's message.
        if (!asset || !ParseCatalogue(asset->Text(), file, code, language, error)) {
            Engine::Log::Error("[I18n] " + error + "; the language is left out");
            continue;
        }
        _languages.push_back(std::move(language));
    }
    if (_languages.empty())
        Engine::Log::Error(std::string("[I18n] no text catalogue under ") + TEXTS_FOLDER + "/" + TEXTS_PREFIX +
                           "*; the panels keep their built-in texts");
}

void I18nManager::Reload()
{
    // Clears and refills the list, so Language pointers obtained earlier from Find or Current must
    // not be used afterwards. Listeners are told even if the language stays the same, since its
    // texts may differ.
    _loaded = false;
    EnsureLoaded();
    onLanguageChanged.Raise();
}

const std::vector<I18nManager::Language>& I18nManager::Languages() const
{
    EnsureLoaded();
    return _languages;
}

const I18nManager::Language* I18nManager::Find(const std::string& code) const
{
    for (const Language& language : Languages())
        if (language.code == code)
            return &language;
    return nullptr;
}

bool I18nManager::HasLanguage(const std::string& code) const
{
    return Find(code) != nullptr;
}

const I18nManager::Language* I18nManager::Current() const
{
    const QVDataManager* data = Data();
    // The data manager's choice wins; _current counts only while there is no data manager.
    const std::string chosen = data ? data->GetLanguage() : (_current.empty() ? DEFAULT_LANGUAGE : _current);
    if (const Language* language = Find(chosen))
        return language;
    // A stored language whose catalogue is gone: fall back without forgetting the player's choice.
    if (const Language* language = Find(DEFAULT_LANGUAGE))
        return language;
    // The last resort is the first catalogue loaded, so the result is null only when none was.
    return Languages().empty() ? nullptr : &Languages().front();
}

std::string I18nManager::CurrentLanguage() const
{
    const Language* language = Current();
    return language ? language->code : std::string();
}

bool I18nManager::SetLanguage(const std::string& code)
{
    if (!Find(code))
        return false;
    // Compared with the language in effect, not the stored one, and before either is overwritten.
    // If "fr" is stored but its catalogue is gone, the default is showing; choosing that default
    // replaces the stored "fr" but raises no event, as nothing on screen changes.
    const bool changed = CurrentLanguage() != code;
    _current = code;
    if (QVDataManager* data = Data())
        data->SetLanguage(code);
    // Raised after the choice is stored, so listeners that ask for texts get the new language.
    if (changed)
        onLanguageChanged.Raise();
    return true;
}

void I18nManager::NextLanguages()
{
    const std::vector<Language>& languages = Languages();
    if (languages.size() < 2)
        return;
    const Language* current = Current();
    // Current points into this same vector and is not null with two or more languages, so the
    // subtraction gives its index. With three languages, index 2 leads to (2 + 1) % 3 = 0, back to
    // the first.
    const size_t index = static_cast<size_t>(current - languages.data());
    SetLanguage(languages[(index + 1) % languages.size()].code);
}

std::shared_ptr<Engine::Texture> I18nManager::GetCurrentStrite() const
{
    const Language* language = Current();
    return language ? language->icon : nullptr;
}

bool I18nManager::TryGetText(const std::string& key, std::string& text) const
{
    // A key missing from the current language is looked up in the default one; text is left
    // untouched when both lack it.
    for (const Language* language : {Current(), Find(DEFAULT_LANGUAGE)}) {
        if (!language)
            continue;
        if (auto it = language->texts.find(key); it != language->texts.end()) {
            text = it->second;
            return true;
        }
    }
    return false;
}

std::string I18nManager::GetText(const std::string& key) const
{
    std::string text;
    // A missing text shows up as its key instead of an empty label.
    return TryGetText(key, text) ? text : key;
}

} // namespace Quorvel::GameUtils
