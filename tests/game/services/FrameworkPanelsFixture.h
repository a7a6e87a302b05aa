#pragma once

#include "game/services/FrameworkFixture.h"

#include "game/services/GdprManager.h"
#include "game/services/I18nManager.h"
#include "game/services/MmpManager.h"
#include "game/services/NoInternetManager.h"
#include "game/services/PushNotificationManager.h"
#include "game/services/RateManager.h"
#include "game/services/SettingManager.h"

#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/scene/Transform.h"
#include "engine/input/Input.h"
#include "engine/platform/os/Device.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ServicesTesting {

/// The framework's panel templates, as the framework prefab places them.
inline const std::vector<std::string>& PanelTemplates()
{
    static const std::vector<std::string> paths = {
        "Prefabs/Framework/SettingPanel",
        "Prefabs/Framework/ConsentPanel",
        "Prefabs/Framework/RatePopup",
        "Prefabs/Framework/NoInternet",
    };
    return paths;
}

/// The framework of BuildFramework plus the language manager, the attribution and push services and every
/// panel template. They are built in the same construction but come to life after the manager's own creation
/// step, as children of a framework prefab do; the manager then looks for its sub-managers again. `extra`
/// may add more (the ads manager) to the framework's root.
inline Quorvel::GameUtils::QVManager* BuildFrameworkWithPanels(
    std::shared_ptr<Quorvel::GameUtils::QVConfig> config = std::make_shared<Quorvel::GameUtils::QVConfig>(),
    const std::function<void(Engine::GameObject& root)>& extra = nullptr)
{
    using namespace Quorvel::GameUtils;
    Engine::GameObject* services = nullptr;
    QVManager* manager = BuildFramework(std::move(config), [&](Engine::GameObject& root) {
        services = Engine::GameObject::Create("Services", &root.GetTransform());
        services->SetActive(false);
        Engine::Transform& parent = services->GetTransform();
        Engine::GameObject::Create("I18nManager", &parent)->AddComponent<I18nManager>();
        Engine::GameObject::Create("MmpManager", &parent)->AddComponent<MmpManager>();
        Engine::GameObject::Create("PushNotificationManager", &parent)->AddComponent<PushNotificationManager>();
        for (const std::string& path : PanelTemplates()) {
            std::string error;
            std::shared_ptr<Engine::Template> panel = Engine::Template::LoadChecked(path, error);
            EXPECT_TRUE(panel) << error;
            if (panel)
                panel->Instantiate(&parent);
        }
        if (extra)
            extra(root);
    });
    if (!manager || !services)
        return nullptr;
    services->SetActive(true);
    manager->FindSubManagers();
    return manager;
}

/// Pretends the network is up or down for one test.
class ReachabilityOverride {
public:
    explicit ReachabilityOverride(Engine::NetworkReachability reachability) { Set(reachability); }
    ~ReachabilityOverride() { Engine::Device::ForceReachability(std::nullopt); }
    ReachabilityOverride(const ReachabilityOverride&) = delete;
    ReachabilityOverride& operator=(const ReachabilityOverride&) = delete;
    void Set(Engine::NetworkReachability reachability) { Engine::Device::ForceReachability(reachability); }
};

/// Records the web addresses the consent panel (and the settings panel without ads) would open.
class OpenedUrls {
public:
    OpenedUrls()
    {
        Urls().clear();
        Quorvel::GameUtils::GdprManager::SetUrlOpener([](const std::string& url) {
            Urls().push_back(url);
            return true;
        });
    }
    ~OpenedUrls() { Quorvel::GameUtils::GdprManager::SetUrlOpener(nullptr); }
    OpenedUrls(const OpenedUrls&) = delete;
    OpenedUrls& operator=(const OpenedUrls&) = delete;

    static std::vector<std::string>& Urls()
    {
        static std::vector<std::string> urls;
        return urls;
    }
};

/// A resource folder of its own for one test: the shipped configuration, framework templates and fonts, plus the
/// text catalogues a test adds (a second language, a damaged one). The usual folder comes back afterwards.
class ResourceSandbox {
public:
    ResourceSandbox() : _previous(Engine::Resources::Root())
    {
        namespace fs = std::filesystem;
        _folder = fs::temp_directory_path() / ("framework-resources-" + std::to_string(::getpid()) + "-" +
                                               std::to_string(++Counter()));
        std::error_code ec;
        fs::remove_all(_folder, ec);
        fs::create_directories(_folder / "Prefabs");
        const fs::path shipped(_previous);
        fs::copy(shipped / "Config", _folder / "Config", fs::copy_options::recursive);
        fs::copy(shipped / "Prefabs" / "Framework", _folder / "Prefabs" / "Framework", fs::copy_options::recursive);
        if (fs::exists(shipped / "Fonts"))
            fs::copy(shipped / "Fonts", _folder / "Fonts", fs::copy_options::recursive);
        Engine::Resources::SetRoot(_folder.string());
    }
    ~ResourceSandbox()
    {
        Engine::Resources::SetRoot(_previous);
        std::error_code ec;
        std::filesystem::remove_all(_folder, ec);
    }
    ResourceSandbox(const ResourceSandbox&) = delete;
    ResourceSandbox& operator=(const ResourceSandbox&) = delete;

    /// Writes (or replaces) a file below the sandbox, "Config/Texts_FR.json" for instance.
    void Write(const std::string& relativePath, const std::string& text)
    {
        const std::filesystem::path path = _folder / relativePath;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

private:
    static int& Counter()
    {
        static int counter = 0;
        return counter;
    }
    std::string _previous;
    std::filesystem::path _folder;
};

/// A second language for the tests: French, with a flag of three stripes and a few of the texts.
inline constexpr const char* FRENCH_CATALOGUE = R"({
    "code": "FR",
    "name": "Fran\u00e7ais",
    "icon": {"stripes": ["#0055A4", "#FFFFFF", "#EF4135"]},
    "texts": {"SETTINGS_TITLE": "R\u00e9glages", "SETTINGS_SOUND": "Son"}
})";

/// Presses a button the way a finger does: a tap at the centre of its rectangle on screen, which the input
/// system routes to the topmost button there at the next frame.
inline void TapOn(const Engine::Button& button)
{
    const auto* rect = button.GetComponent<Engine::RectTransform>();
    ASSERT_NE(rect, nullptr) << button.GetGameObject().Name() << " has no rectangle";
    Engine::Input::SimulateTap(rect->ScreenRect().Center());
}

} // namespace ServicesTesting
