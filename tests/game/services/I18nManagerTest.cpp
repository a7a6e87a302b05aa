/*
 * These tests drive I18nManager through the whole framework built with its panels, and once
 * through ParseCatalogue directly. Catalogues are JSON files named Config/Texts_<code>.json, which
 * the manager reads while the framework is built, so a test lays out its files and stored values
 * first and builds second. The sandbox stands in for the resource folder, and the preference store
 * carries the chosen language across a simulated relaunch. What the tests pin down is the chain of
 * fallbacks: from a language to English, from a missing text to its key, and from no catalogue to
 * the texts the panels were built with.
 */
#include "game/services/FrameworkPanelsFixture.h"

#include "game/services/ui/LocalizedText.h"

#include "engine/render/Texture.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace Quorvel::GameUtils;
using ServicesTesting::BuildFrameworkWithPanels;
using ServicesTesting::ResourceSandbox;
using ServicesTesting::ServicesTest;

namespace {

using I18nManagerTest = ServicesTest;

TEST_F(I18nManagerTest, TheShippedEnglishCatalogueHasEveryTextThePanelsAskFor)
{
    // No sandbox is set up here, so the catalogue under test is the shipped one, and adding a
    // second shipped language means changing the count below.
    QVManager* manager = BuildFrameworkWithPanels();
    I18nManager& languages = *manager->i18nManager;
    ASSERT_EQ(languages.LanguageCount(), 1);
    EXPECT_EQ(languages.CurrentLanguage(), "EN");
    EXPECT_EQ(languages.Languages()[0].name, "English");
    EXPECT_FALSE(manager->dataManager->HasLanguage()) << "reading the language stores nothing";

    // Every key a panel label names is in the catalogue, so no label falls back to its authored text.
    int labels = 0;
    for (const LocalizedText* label : manager->GetGameObject().GetComponentsInChildren<LocalizedText>(true)) {
        std::string text;
        EXPECT_TRUE(languages.TryGetText(label->key, text)) << label->key;
        ++labels;
    }
    // The loop above passes trivially when it finds no labels; this floor makes sure that real
    // panels were walked.
    EXPECT_GT(labels, 15);
    EXPECT_EQ(languages.GetText("SETTINGS_TITLE"), "Settings");
    EXPECT_EQ(languages.GetText("NO_SUCH_TEXT"), "NO_SUCH_TEXT") << "a missing text shows its key";

    // The flag: five stacked stripes, drawn with hard edges.
    const std::shared_ptr<Engine::Texture> flag = languages.GetCurrentStrite();
    // Stops the test here on null, because the lines below dereference the flag.
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->Width(), 1);
    EXPECT_EQ(flag->Height(), 5);
    EXPECT_EQ(flag->Filter(), Engine::FilterMode::Point);
    // Rows run from 0 to 4 and row 4 is read as the top stripe. It has to be strongly red with
    // little blue, while the middle row, 2, must carry visible blue. Loose bounds leave room for
    // small changes of shade.
    const Engine::Color top = flag->GetPixel(0, 4);
    EXPECT_GT(top.r, 0.7f);
    EXPECT_LT(top.b, 0.3f);
    EXPECT_GT(flag->GetPixel(0, 2).b, 0.3f);
}

TEST_F(I18nManagerTest, LanguagesCycleInFileOrderAndTheChoiceSurvivesARelaunch)
{
    ResourceSandbox resources;
    // Written before the framework is built, since the catalogues are picked up during the build.
    // French goes in first and German second, which shows that the order checked below does not
    // come from the order of writing.
    resources.Write("Config/Texts_FR.json", ServicesTesting::FRENCH_CATALOGUE);
    resources.Write("Config/Texts_DE.json",
                    R"({"code": "DE", "name": "Deutsch", "texts": {"SETTINGS_TITLE": "Einstellungen"}})");
    QVManager* manager = BuildFrameworkWithPanels();
    I18nManager& languages = *manager->i18nManager;
    ASSERT_EQ(languages.LanguageCount(), 3);
    EXPECT_EQ(languages.Languages()[0].code, "DE");
    EXPECT_EQ(languages.CurrentLanguage(), "EN") << "English until the player picks";
    EXPECT_EQ(languages.Languages()[0].icon, nullptr) << "a catalogue without an icon has none";

    int changes = 0;
    // Declared after the counter it captures by reference, so the connection is destroyed before
    // the counter is.
    Engine::Connection listening = languages.onLanguageChanged.Subscribe([&changes] { ++changes; });
    std::vector<std::string> seen;
    // The list is DE, EN, FR and the start is EN at index 1, so three steps go to index 2 (FR),
    // wrap to 0 (DE) and return to 1 (EN), with one notification per step.
    for (int i = 0; i < 3; ++i) {
        languages.NextLanguages();
        seen.push_back(languages.CurrentLanguage());
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"FR", "DE", "EN"}));
    EXPECT_EQ(changes, 3);
    // No IT catalogue was written, so the request is refused.
    EXPECT_FALSE(languages.SetLanguage("IT"));
    EXPECT_TRUE(languages.SetLanguage("FR"));
    EXPECT_EQ(languages.GetText("SETTINGS_SOUND"), "Son");
    EXPECT_EQ(languages.GetText("SETTINGS_MUSIC"), "Music") << "left out in French: English stands in";

    // The engine is reset before the preferences are relaunched, and only then is a new framework
    // built. The languages reference belongs to the old manager and must not be used past this
    // point; manager is assigned anew.
    Engine::Application::Instance().ResetEngine();
    prefs.Relaunch();
    manager = BuildFrameworkWithPanels();
    EXPECT_EQ(manager->i18nManager->CurrentLanguage(), "FR");
    EXPECT_EQ(Store().GetString("LANGUAGE1", ""), "FR");
}

TEST_F(I18nManagerTest, AStoredLanguageWithoutItsCatalogueFallsBackToEnglishAndIsKept)
{
    // Stored before the build, because the manager picks its starting language from this value. PT
    // has no catalogue, so EN is used for the session, yet the stored choice stays and would apply
    // again once a PT catalogue exists.
    Store().SetString("LANGUAGE1", "PT");
    QVManager* manager = BuildFrameworkWithPanels();
    EXPECT_EQ(manager->i18nManager->CurrentLanguage(), "EN");
    EXPECT_EQ(manager->i18nManager->GetText("SETTINGS_TITLE"), "Settings");
    EXPECT_EQ(Store().GetString("LANGUAGE1", ""), "PT");
}

// One broken catalogue: a label for the trace, the file's content, and the part of the error that
// names the place or the reason.
struct DamagedCase {
    const char* name;
    const char* text;
    const char* message; // part of the error
};

// The sandbox part of the test below takes its file from index 2 by position, so a row inserted
// above that one breaks it.
const DamagedCase DAMAGED[] = {
    {"malformed", R"({"code": "XX", "name": )", "Texts_XX.json: parse error"},
    {"unknown key", R"({"code": "XX", "name": "X", "textes": {}})", "unknown field \"textes\""},
    {"text not a string", R"({"code": "XX", "name": "X", "texts": {"SETTINGS_TITLE": 3}})",
     "at /texts/SETTINGS_TITLE: expected a string"},
    {"code unlike the file", R"({"code": "YY", "name": "X", "texts": {}})", "at /code: the language code must be \"XX\""},
    {"no name", R"({"code": "XX", "texts": {}})", "at /name:"},
    {"bad colour", R"({"code": "XX", "name": "X", "icon": {"stripes": ["#12"]}, "texts": {}})", "at /icon/stripes/0"},
    {"sprite and stripes", R"({"code": "XX", "name": "X", "icon": {"sprite": "A", "stripes": ["#FFFFFF"]}})",
     "either a sprite or stripes"},
    {"missing sprite", R"({"code": "XX", "name": "X", "icon": {"sprite": "Flags/Nope"}})", "at /icon/sprite:"},
};

TEST_F(I18nManagerTest, ADamagedCatalogueIsReportedWithItsPlaceAndLeftOutWhileTheOthersLoad)
{
    for (const DamagedCase& damaged : DAMAGED) {
        SCOPED_TRACE(damaged.name);
        I18nManager::Language language;
        std::string error;
        // The third argument is the code expected from the file name. That is why the row with
        // code YY is refused although its JSON is well formed.
        EXPECT_FALSE(I18nManager::ParseCatalogue(damaged.text, "Config/Texts_XX.json", "XX", language, error));
        EXPECT_NE(error.find("Config/Texts_XX.json"), std::string::npos) << error;
        EXPECT_NE(error.find(damaged.message), std::string::npos) << error;
    }

    ResourceSandbox resources;
    // The same damage now goes through the real loading path: the broken XX file is left out and
    // reported once, and EN still loads beside it.
    resources.Write("Config/Texts_XX.json", DAMAGED[2].text);
    QVManager* manager = BuildFrameworkWithPanels();
    I18nManager& languages = *manager->i18nManager;
    EXPECT_EQ(languages.LanguageCount(), 1);
    EXPECT_TRUE(languages.HasLanguage("EN"));
    EXPECT_FALSE(languages.HasLanguage("XX"));
    EXPECT_EQ(log.Count("[I18n] Config/Texts_XX.json: at /texts/SETTINGS_TITLE: expected a string; the language is "
                        "left out"),
              1);
}

TEST_F(I18nManagerTest, WithoutAnyCatalogueThePanelsKeepTheirBuiltInTexts)
{
    ResourceSandbox resources;
    // The sandbox has to exist before this line, since the file is deleted under whatever folder
    // Resources::Root() names at this moment.
    std::filesystem::remove(std::filesystem::path(Engine::Resources::Root()) / "Config" / "Texts_EN.json");
    QVManager* manager = BuildFrameworkWithPanels();
    I18nManager& languages = *manager->i18nManager;
    EXPECT_EQ(languages.LanguageCount(), 0);
    EXPECT_EQ(languages.CurrentLanguage(), "");
    EXPECT_EQ(languages.GetCurrentStrite(), nullptr);
    // Stepping through an empty list has no next entry to pick and must simply return.
    languages.NextLanguages();
    EXPECT_EQ(log.Count("[I18n] no text catalogue"), 1);

    manager->settingManager->Show();
    // Runs one frame after showing the panel, so that the label is read as the player would see
    // it.
    scene.Step();
    const auto* title = manager->settingManager->GetGameObject().GetComponentInChildren<LocalizedText>(true);
    EXPECT_EQ(title->GetComponent<Engine::Text>()->text, "Settings");
}

} // namespace
