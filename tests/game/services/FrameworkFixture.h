#pragma once

#include "support/TestScene.h"

#include "game/services/ABTestingManager.h"
#include "game/services/QVConfig.h"
#include "game/services/QVDataManager.h"
#include "game/services/QVManager.h"
#include "game/services/SoundManager.h"
#include "game/services/VibrationManager.h"

#include "engine/assets/AssetRef.h"
#include "engine/assets/Resources.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Haptics.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/RecordingHapticsBackend.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/platform/os/PreferenceStore.h"
#include "engine/platform/os/FileSystem.h"
#include "engine/platform/os/WallClock.h"
#include "engine/scene/Lifecycle.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>

namespace ServicesTesting {

/// A preference store on disk in a folder of its own, so a test can also play "the next launch" by reading
/// the file back. The folders live under one temporary folder removed when the test program ends; after each
/// test the store is emptied, so later tests start clean.
class PrefsSandbox {
public:
    PrefsSandbox() : _folder(Root() + "/case-" + std::to_string(++Counter()))
    {
        if (!Engine::PreferenceStore::Instance().Open(_folder))
            ADD_FAILURE() << "cannot use the preference folder " << _folder;
        Engine::PreferenceStore::Instance().DeleteAll();
    }
    ~PrefsSandbox()
    {
        Engine::PreferenceStore& store = Engine::PreferenceStore::Instance();
        store.DeleteAll();
        // A test may leave the disk refusing writes on purpose; the folder goes with the temporary root anyway.
        (void)store.Save();
    }
    PrefsSandbox(const PrefsSandbox&) = delete;
    PrefsSandbox& operator=(const PrefsSandbox&) = delete;

    /// Writes the store and loads it again from its file, as the next launch of the game would find it.
    void Relaunch()
    {
        Engine::PreferenceStore& store = Engine::PreferenceStore::Instance();
        ASSERT_TRUE(store.Save() || !store.IsDirty());
        ASSERT_TRUE(store.Open(_folder));
    }
    const std::string& Folder() const { return _folder; }

private:
    struct RootFolder {
        std::string path;
        RootFolder()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "services-prefs-XXXXXX").string();
            if (::mkdtemp(pattern.data()))
                path = pattern;
        }
        ~RootFolder()
        {
            std::error_code ec;
            if (!path.empty())
                std::filesystem::remove_all(path, ec);
        }
    };
    static const std::string& Root()
    {
        static RootFolder root;
        return root.path;
    }
    static int& Counter()
    {
        static int counter = 0;
        return counter;
    }
    std::string _folder;
};

/// The framework as the first scene has it: a QVManager root with the data store, the A/B test, sound and
/// vibration managers on children, built in one go like a template so the manager's creation step sees its
/// children. `config` replaces the configuration file; `extra` may add objects or components before the
/// creation steps run (an inactive child, a component of a colleague's sub-manager).
inline Quorvel::GameUtils::QVManager* BuildFramework(
    std::shared_ptr<Quorvel::GameUtils::QVConfig> config = std::make_shared<Quorvel::GameUtils::QVConfig>(),
    const std::function<void(Engine::GameObject& root)>& extra = nullptr)
{
    using namespace Quorvel::GameUtils;
    Engine::Lifecycle& lifecycle = Engine::Lifecycle::Instance();
    lifecycle.BeginConstruction();
    Engine::GameObject* root = Engine::GameObject::Create("QVManager");
    auto* manager = root->AddComponent<QVManager>();
    if (config)
        manager->qvConfig = Engine::AssetRef<QVConfig>(std::move(config), "test configuration");
    auto child = [&](const char* name) { return Engine::GameObject::Create(name, &root->GetTransform()); };
    child("QVDataManager")->AddComponent<QVDataManager>();
    child("ABTestingManager")->AddComponent<ABTestingManager>();
    child("SoundManager")->AddComponent<SoundManager>();
    child("VibrationManager")->AddComponent<VibrationManager>();
    if (extra)
        extra(*root);
    lifecycle.EndConstruction();
    const Engine::ObjectId id = manager->Id();
    lifecycle.ActivateTree(*root);
    return Engine::ObjectTable::IsAlive(id) ? manager : nullptr;
}

/// Lists a folder for the resource system where the platform layer cannot yet (the sound library loads
/// whole folders). Does nothing once the platform has its own listing.
class FolderListing {
public:
    FolderListing()
    {
        if constexpr (!HasPlatformListing<Engine::FileSystem>) {
            Engine::Resources::SetFolderLister([](const std::string& folder, std::vector<std::string>& files,
                                                  std::vector<std::string>& folders) {
                std::error_code ec;
                for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
                    (entry.is_directory() ? folders : files).push_back(entry.path().filename().string());
                return !ec;
            });
            _installed = true;
        }
    }
    ~FolderListing()
    {
        if (_installed)
            Engine::Resources::SetFolderLister(nullptr);
    }

private:
    template <class FS>
    static constexpr bool HasPlatformListing = requires(std::string s, std::vector<std::string> v) {
        FS::ListFolder(s, v, v);
    };
    bool _installed = false;
};

/// A fresh engine with recording audio and haptics, a sandboxed preference store and a pinned wall clock.
class ServicesTest : public ::testing::Test {
protected:
    static constexpr int64_t FIRST_RUN_MS = 1'700'000'000'000;

    ServicesTest()
    {
        Engine::AudioSystem::Instance().UseBackend(std::make_unique<Engine::RecordingAudioBackend>());
        Engine::Haptics::Instance().UseBackend(std::make_unique<Engine::RecordingHapticsBackend>());
        Engine::WallClock::ForceUnixTimeMilliseconds(FIRST_RUN_MS);
    }
    ~ServicesTest() override { Engine::WallClock::ForceUnixTimeMilliseconds(std::nullopt); }

    Engine::RecordingAudioBackend& Audio() { return *Engine::AudioSystem::Instance().Recorder(); }
    Engine::RecordingHapticsBackend& HapticsRecorder() { return *Engine::Haptics::Instance().Recorder(); }
    Engine::PreferenceStore& Store() { return Engine::PreferenceStore::Instance(); }

    Engine::LogCapture log;
    FolderListing listing;
    TestScene scene;
    PrefsSandbox prefs;
};

} // namespace ServicesTesting
